#pragma once

// The benchmarks' documents: Windows-1251 lines of 80 characters and CR LF,
// words of both alphabets in a fixed pseudo-random order, so that every run
// and every program reads the same bytes.

#include "codec.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>

inline constexpr int kLineBytes = 82; // 80 characters and CR LF

// Deterministic text: words of both alphabets, cut to 80 characters a line.
class TextMaker {
public:
    TextMaker()
    {
        const QStringList words = {
            QStringLiteral("Съешь"),    QStringLiteral("же"),        QStringLiteral("ещё"),      QStringLiteral("этих"),
            QStringLiteral("мягких"),   QStringLiteral("французских"), QStringLiteral("булок"),  QStringLiteral("да"),
            QStringLiteral("выпей"),    QStringLiteral("чаю"),       QStringLiteral("документ"), QStringLiteral("страница"),
            QStringLiteral("Ёлка"),     QStringLiteral("№"),         QStringLiteral("«кавычки»"), QStringLiteral("—"),
            QStringLiteral("the"),      QStringLiteral("quick"),     QStringLiteral("brown"),    QStringLiteral("fox"),
            QStringLiteral("jumps"),    QStringLiteral("over"),      QStringLiteral("lazy"),     QStringLiteral("dog"),
            QStringLiteral("<p>"),      QStringLiteral("</p>"),      QStringLiteral("index.html"), QStringLiteral("2024"),
        };
        for (const QString &word : words) {
            QByteArray encoded;
            cp1251::fromQString(word, encoded);
            m_words << encoded;
        }
    }

    // A line of exactly 80 characters followed by CR LF, starting with a word.
    void appendLine(QByteArray &out)
    {
        QByteArray line;
        line.reserve(kLineBytes + 32);
        while (line.size() < kLineBytes - 2) {
            if (!line.isEmpty())
                line += ' ';
            line += m_words[int(next() % quint32(m_words.size()))];
        }
        line.truncate(kLineBytes - 2);
        out += line;
        out += "\r\n";
    }

private:
    quint32 next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }

    QList<QByteArray> m_words;
    quint32 m_state = 12345;
};

// Writes about `bytes` of text in whole lines.
inline bool makeFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    TextMaker maker;
    const qint64 lines = std::max<qint64>(1, bytes / kLineBytes);
    QByteArray piece;
    for (qint64 i = 0; i < lines; ++i) {
        maker.appendLine(piece);
        if (piece.size() >= (1 << 20)) {
            if (file.write(piece) != piece.size())
                return false;
            piece.clear();
        }
    }
    return file.write(piece) == piece.size();
}

