#pragma once

// What the rewriters of a regular expression share (the line breaks taken as
// one, е and ё taken as one letter): the pattern is read as PCRE2 reads it
// and written anew, and each byte written remembers the byte of the user's
// pattern it comes from, so that an error in the rewritten pattern is shown
// where the user typed it.

#include <QByteArray>
#include <QByteArrayView>

#include <utility>
#include <vector>

namespace textsearch {

inline bool isAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The pattern read, the result written, and for each byte of the result the
// byte of the pattern it comes from.
class PatternRewriter {
public:
    explicit PatternRewriter(const QByteArray &pattern)
        : m_p(pattern)
    {
    }

protected:

    QByteArray finish(std::vector<qsizetype> &origin)
    {
        origin = std::move(m_origin);
        return m_out;
    }

    // Just past the \E that ends a quotation starting at `at` (or the end).
    qsizetype quoteEnd(qsizetype at) const
    {
        const qsizetype end = m_p.indexOf("\\E", at);
        return end < 0 ? m_p.size() : end + 2;
    }
    // Just past a \Q…\E quotation or a (?#…) comment that starts at `at`,
    // which the rewriters copy as they stand; -1 when neither starts there.
    qsizetype verbatimEnd(qsizetype at) const
    {
        const QByteArrayView rest = QByteArrayView(m_p).sliced(at);
        if (rest.startsWith("\\Q"))
            return quoteEnd(at + 2);
        if (rest.startsWith("(?#")) {
            const qsizetype end = m_p.indexOf(')', at);
            return end < 0 ? m_p.size() : end + 1;
        }
        return -1;
    }
    void put(QByteArrayView bytes, qsizetype from)
    {
        m_out.append(bytes);
        m_origin.insert(m_origin.end(), size_t(bytes.size()), from);
    }
    void copy(qsizetype from, qsizetype to)
    {
        for (qsizetype i = from; i < to; ++i) {
            m_out.append(m_p[i]);
            m_origin.push_back(i);
        }
    }

    const QByteArray &m_p;
    QByteArray m_out;
    std::vector<qsizetype> m_origin;
};

} // namespace textsearch
