#pragma once

// The scripted editing session that journal_child journals and
// test_kill_journal checks against: a base text and a fixed sequence of
// edits (typing, deletions, replacements, line breaks, now and then a large
// paste taken out again, which also makes the journal compact itself).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>

struct ScriptEdit {
    qsizetype start = 0;
    qsizetype end = 0;
    QByteArray text; // replaces [start, end)
};

class JournalScript {
public:
    static constexpr int kEdits = 3000;
    static constexpr qsizetype kPaste = 200 * 1024;

    static QByteArray base()
    {
        return QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю.\r\n").toUtf8().repeated(1000);
    }

    // The next edit of the text as it now is; call in order.
    ScriptEdit next(const QByteArray &text)
    {
        ++m_count;
        ScriptEdit edit;
        if (m_count % 100 == 50) {
            // a large paste ...
            edit.start = edit.end = boundary(text, random() % quint32(text.size() + 1));
            edit.text = QByteArray(kPaste, 'P');
            m_pasteAt = edit.start;
            return edit;
        }
        if (m_count % 100 == 51) {
            // ... taken out again
            edit.start = m_pasteAt;
            edit.end = m_pasteAt + kPaste;
            return edit;
        }
        static const QStringList pieces = {QStringLiteral("ж"), QStringLiteral("ё"), QStringLiteral("a"),
                                           QStringLiteral(" "), QStringLiteral("\r\n"), QStringLiteral("№"),
                                           QStringLiteral("слово ")};
        edit.start = boundary(text, random() % quint32(text.size() + 1));
        edit.end = edit.start;
        const quint32 kind = random() % 4;
        if (kind != 0) {
            for (int n = int(random() % 6) + 1; n > 0; --n)
                edit.text += pieces.at(int(random() % quint32(pieces.size()))).toUtf8();
        }
        if (kind != 1)
            edit.end = boundary(text, std::min<qsizetype>(text.size(), edit.start + qsizetype(random() % 12)));
        return edit;
    }

private:
    quint32 random()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return m_state >> 8;
    }
    // The start of the character at or after at, and never between CR and LF.
    static qsizetype boundary(const QByteArray &text, qsizetype at)
    {
        while (at < text.size() && ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || (at > 0 && text[at] == '\n')))
            ++at;
        return at;
    }

    quint32 m_state = 20261213;
    int m_count = 0;
    qsizetype m_pasteAt = 0;
};
