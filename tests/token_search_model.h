#pragma once

// The search that Find and Replace's literal search, and a regular
// expression of the same letters, are held against: a text and a pattern
// made of tokens (a letter, a digit, a sign or a CR LF pair), a match being a
// run of the text's tokens equal to the pattern's as the options fold them.
// Shared by the search's test and its fuzz target.

#include "text_search.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TokenSearchModel {
public:
    struct Matches {
        QList<SearchMatch> all;   // from the text's start, each after the last one's end
        QList<SearchMatch> first; // the first one within the range, or none
        QList<SearchMatch> last;  // the last one starting within the range, or none
        // The last of those a search from the range's start takes one after
        // another, each after the last one's end (a regular expression's
        // upward search), or none.
        QList<SearchMatch> lastInOrder;
    };

    TokenSearchModel(const QStringList &text, const QStringList &pattern, const SearchOptions &options)
        : m_text(text), m_pattern(pattern), m_options(options)
    {
        m_offsets << 0;
        for (const QString &token : text) {
            m_bytes += token.toUtf8();
            m_offsets << m_bytes.size();
        }
    }

    // The text in UTF-8, and where its token starts (or, for the token
    // count, where the text ends).
    const QByteArray &bytes() const { return m_bytes; }
    qint64 offset(qsizetype token) const { return m_offsets[token]; }

    // The matches, the range being the tokens from fromToken up to toToken.
    Matches matches(qsizetype fromToken, qsizetype toToken) const
    {
        Matches found;
        const qsizetype n = m_text.size();
        const qsizetype m = m_pattern.size();
        for (qsizetype i = 0; i + m <= n;) {
            if (matchesAt(i)) {
                found.all << matchAt(i);
                i += m;
            } else {
                ++i;
            }
        }
        for (qsizetype i = fromToken; i + m <= toToken; ++i) {
            if (matchesAt(i)) {
                if (found.first.isEmpty())
                    found.first << matchAt(i);
                found.last = {matchAt(i)};
            }
        }
        for (qsizetype i = fromToken; i + m <= toToken;) {
            if (matchesAt(i)) {
                found.lastInOrder = {matchAt(i)};
                i += m;
            } else {
                ++i;
            }
        }
        return found;
    }

    // The pattern as a regular expression that matches the same: its signs
    // escaped, its letters as they are.
    QString regexPattern() const
    {
        QString out;
        for (const QString &token : m_pattern)
            out += token == QStringLiteral(".") || token == QStringLiteral(" ") ? QStringLiteral("\\") + token : token;
        return out;
    }

private:
    QString canonical(const QString &token) const
    {
        QString folded = m_options.matchCase ? token : token.toCaseFolded();
        if (m_options.yoAsYe)
            folded.replace(QChar(0x0451), QChar(0x0435)).replace(QChar(0x0401), QChar(0x0415));
        return folded;
    }
    static bool isWordToken(const QString &token)
    {
        return token.size() == 1 && (token[0].isLetterOrNumber() || token[0] == u'_');
    }
    bool matchesAt(qsizetype i) const
    {
        const qsizetype n = m_text.size();
        const qsizetype m = m_pattern.size();
        if (i + m > n)
            return false;
        for (qsizetype k = 0; k < m; ++k)
            if (canonical(m_text[i + k]) != canonical(m_pattern[k]))
                return false;
        return !m_options.wholeWord
            || ((i == 0 || !isWordToken(m_text[i - 1])) && (i + m == n || !isWordToken(m_text[i + m])));
    }
    SearchMatch matchAt(qsizetype i) const
    {
        SearchMatch match;
        match.start = m_offsets[i];
        match.end = m_offsets[i + m_pattern.size()];
        return match;
    }

    QStringList m_text;
    QStringList m_pattern;
    SearchOptions m_options;
    QByteArray m_bytes;
    QList<qint64> m_offsets; // of each token, and of the end
};
