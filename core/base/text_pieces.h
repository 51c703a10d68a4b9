#pragma once

// Text read in place where the editor keeps it: its buffer has a gap, so a
// range of the text lies in one piece or in two that follow one another
// (before and after the gap). Offsets count from the start of the first
// piece. Nothing is copied unless asked for; the views must outlive the
// value, as any QByteArrayView's bytes must.

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <array>

class TextPieces {
public:
    constexpr TextPieces() = default;
    constexpr TextPieces(QByteArrayView whole) { add(whole); }
    constexpr TextPieces(QByteArrayView first, QByteArrayView second)
    {
        add(first);
        add(second);
    }

    qsizetype size() const { return m_pieces[0].size() + m_pieces[1].size(); }
    bool isEmpty() const { return m_count == 0; }
    // How many pieces hold bytes: 0, 1 or 2 (an empty view counts for none).
    int count() const { return m_count; }

    // The pieces that hold bytes, in order: for (QByteArrayView piece : pieces).
    const QByteArrayView *begin() const { return m_pieces.data(); }
    const QByteArrayView *end() const { return m_pieces.data() + m_count; }

    // The byte at i, 0 <= i < size(). Inline and without a loop: the search
    // reads a hundred megabytes a byte at a time through it.
    char at(qsizetype i) const
    {
        const qsizetype firstSize = m_pieces[0].size();
        return i < firstSize ? m_pieces[0].data()[i] : m_pieces[1].data()[i - firstSize];
    }

    // The bytes from `from` to `to` (0 <= from <= to <= size()), still in place.
    TextPieces slice(qsizetype from, qsizetype to) const
    {
        Q_ASSERT(0 <= from && from <= to && to <= size());
        const qsizetype firstSize = m_pieces[0].size();
        if (to <= firstSize)
            return TextPieces(m_pieces[0].sliced(from, to - from));
        if (from >= firstSize)
            return TextPieces(m_pieces[1].sliced(from - firstSize, to - from));
        return TextPieces(m_pieces[0].sliced(from), m_pieces[1].first(to - firstSize));
    }

    // Appends the bytes from `from` to `to`, wherever they lie, to `out`.
    void appendTo(QByteArray &out, qsizetype from, qsizetype to) const
    {
        for (const QByteArrayView piece : slice(from, to))
            out.append(piece);
    }
    QByteArray toByteArray() const
    {
        QByteArray bytes;
        bytes.reserve(size());
        appendTo(bytes, 0, size());
        return bytes;
    }

    // The bytes from `from` to `to` as one view: in place when one piece
    // holds them, else copied into `buffer` (whatever it held is replaced).
    QByteArrayView view(qsizetype from, qsizetype to, QByteArray &buffer) const
    {
        const TextPieces part = slice(from, to);
        if (part.m_count < 2)
            return part.m_pieces[0];
        buffer.resize(0);
        part.appendTo(buffer, 0, part.size());
        return buffer;
    }

private:
    constexpr void add(QByteArrayView piece)
    {
        if (!piece.isEmpty())
            m_pieces[m_count++] = piece;
    }

    // The unused places hold empty views, so that size() needs no test.
    std::array<QByteArrayView, 2> m_pieces{};
    int m_count = 0;
};
