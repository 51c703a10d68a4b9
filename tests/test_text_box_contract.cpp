// The rules every text box keeps (see TextBox in document.h), run on the
// in-memory box the logic tests use and on the editor's own, row for row:
// the logic is tested against the first and runs against the second, so a
// rule the two keep differently is a fault of the stand-in.

#include "fake_toolkit.h"
#include "sci_editor.h"
#include "sci_text_box.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// A fresh box of either kind, its text loaded as a file's is.
class Subject {
public:
    // A real subject builds the editor and a SciTextBox on it; otherwise an in-memory box. Either
    // way the text goes in through a load, which the rules say leaves no undo history and tells no
    // hook.
    Subject(bool real, QByteArrayView text)
    {
        if (real) {
            m_editor = std::make_unique<SciEditor>();
            m_box = std::make_unique<SciTextBox>(*m_editor);
        } else {
            m_box = std::make_unique<MemoryTextBox>();
        }
        m_box->beginLoad(text.size());
        m_box->appendLoaded(text);
        m_box->endLoad();
    }
    ~Subject()
    {
        // The text box listens to the editor, so it goes first.
        m_box.reset();
        // The editor goes after the box, in line with the comment above.
        m_editor.reset();
    }
    Subject(const Subject &) = delete;
    Subject &operator=(const Subject &) = delete;

    TextBox &box() { return *m_box; }

private:
    std::unique_ptr<SciEditor> m_editor;
    std::unique_ptr<TextBox> m_box;
};

// CR and LF are written as \r and \n, so a failure message shows line breaks and stays on one
// line.
QString shown(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1Char('\r'), QLatin1String("\\r")).replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// An edit as the hook was told it: "position -removed" or "position +inserted".
QString told(qint64 position, qint64 removed, QByteArrayView inserted)
{
    // A replacement is heard as a removal and an insertion, as "3 -4" then "3 +X". A removed count
    // of 0 and an empty insertion are both left out.
    QString edit = QString::number(position);
    if (removed > 0)
        edit += QStringLiteral(" -%1").arg(removed);
    if (!inserted.isEmpty())
        edit += QStringLiteral(" +") + shown(inserted);
    return edit;
}

QString selection(const TextBox &box)
{
    return QStringLiteral("%1..%2").arg(box.selectionStart()).arg(box.selectionEnd());
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// What a row does to the box; what it answers (a call's result), if anything.
using Act = std::function<QString(TextBox &)>;

// "abc" to "X-bY" in three edits, in a step that holds another.
void nestedSteps(TextBox &box)
{
    // "abc" becomes "Xbc", then "XbY", then "X-bY". Both steps end at the closing braces of their
    // scopes, and the outer step holds all three edits, so one undo takes them all back.
    UndoStep outer(box);
    box.replaceRange(0, 1, "X");
    {
        UndoStep inner(box);
        box.replaceRange(2, 3, "Y");
    }
    box.replaceRange(1, 1, "-");
}

bool isCharacterStart(QByteArrayView piece)
{
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so a piece starts at a character
    // unless its first byte has those top bits; an empty piece counts as a start.
    return piece.isEmpty() || (uchar(piece.front()) & 0xC0) != 0x80;
}

} // namespace

// Registers Act so it can be a column of the data table.
Q_DECLARE_METATYPE(Act)

class TestTextBoxContract : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rules_data();
    void rules();
    void piecesAreTheText_data();
    void piecesAreTheText();
};

void TestTextBoxContract::rules_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<Act>("act");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("selection"); // start..end, or empty where no rule says
    QTest::addColumn<bool>("canUndo");
    QTest::addColumn<bool>("canRedo");
    QTest::addColumn<QStringList>("hook");

    // Mirrors the columns, so the rows can be written once as braced lists and added for both
    // kinds of box.
    struct Row {
        const char *name;
        QByteArray start;
        Act act;
        QByteArray text;
        QString answer;
        QString selection;
        bool canUndo;
        bool canRedo;
        QStringList hook;
    };
    // An edit before the row's own calls, to show what they do to the undo history.
    const auto afterAnEdit = [](Act act) {
        return Act([act](TextBox &box) {
            box.replaceRange(0, 0, "z");
            return act(box);
        });
    };
    // The replay rows run on "zabc": replaying 2, 1, "XY" gives "zaXYc". An accepted replay
    // returns true and leaves no undo history; a refused one returns false and leaves the text and
    // history as they were.
    const QList<Row> rows = {
        // Inserted text: lone CR or LF become CR LF, the caret after it.
        {"replaceSelection at the caret, lone LF and CR", "ab",
         [](TextBox &box) {
             box.select(1, 1);
             // "x\ny\rz" becomes 7 bytes of "x\r\ny\r\nz" inserted at 1, so the caret ends at 8.
             box.replaceSelection("x\ny\rz");
             return QString();
         },
         "ax\r\ny\r\nzb", {}, "8..8", true, false, {"1 +x\\r\\ny\\r\\nz"}},
        {"replaceSelection keeps CR LF", "",
         [](TextBox &box) {
             box.replaceSelection("a\r\nb");
             return QString();
         },
         "a\r\nb", {}, "4..4", true, false, {"0 +a\\r\\nb"}},
        {"replaceSelection over a Cyrillic selection", "ab ёж cd",
         [](TextBox &box) {
             // ё and ж are two bytes each, so 3..7 is "ёж", and the hook hears 4 bytes removed.
             box.select(3, 7);
             const QString before = QString::fromUtf8(box.selectedText());
             box.replaceSelection("X");
             return before;
         },
         "ab X cd", QStringLiteral("ёж"), "4..4", true, false, {"3 -4", "3 +X"}},
        {"replaceSelection of nothing with nothing", "ab",
         [](TextBox &box) {
             box.select(1, 1);
             // An empty selection replaced with nothing is no edit: no history, no hook call.
             box.replaceSelection("");
             return QString();
         },
         "ab", {}, "1..1", false, false, {}},
        {"replaceSelection is one step of undo", "ab ёж cd",
         [](TextBox &box) {
             box.select(3, 7);
             box.replaceSelection("X\nY");
             box.undo();
             return QString();
         },
         "ab ёж cd", {}, {}, false, true, {"3 -4", "3 +X\\r\\nY", "3 -4", "3 +ёж"}},
        {"replaceRange, lone CR", "abc",
         [](TextBox &box) {
             // The lone CR becomes CR LF even through replaceRange.
             box.replaceRange(1, 2, "\r");
             return QString();
         },
         "a\r\nc", {}, {}, true, false, {"1 -1", "1 +\\r\\n"}},
        {"replaceRange of nothing with nothing", "abc",
         [](TextBox &box) {
             box.replaceRange(1, 1, "");
             return QString();
         },
         "abc", {}, {}, false, false, {}},

        // clearText is an ordinary edit.
        {"clearText", "ab\r\nёж",
         [](TextBox &box) {
             // "ab\r\nёж" is 2 + 2 + 4 = 8 bytes.
             box.clearText();
             return QString();
         },
         "", {}, {}, true, false, {"0 -8"}},
        {"clearText undone", "ab\r\nёж",
         [](TextBox &box) {
             box.clearText();
             box.undo();
             return QString();
         },
         "ab\r\nёж", {}, {}, false, true, {"0 -8", "0 +ab\\r\\nёж"}},
        {"clearText undone and redone", "ab\r\nёж",
         [](TextBox &box) {
             box.clearText();
             box.undo();
             box.redo();
             return QString();
         },
         "", {}, {}, true, false, {"0 -8", "0 +ab\\r\\nёж", "0 -8"}},

        // Steps of undo nest; undo tells the edits that take each one back,
        // last first, and redo tells the step's edits again.
        {"nested steps undone as one", "abc",
         [](TextBox &box) {
             nestedSteps(box);
             return QString();
         },
         "X-bY", {}, {}, true, false, {"0 -1", "0 +X", "2 -1", "2 +Y", "1 +-"}},
        {"nested steps, undo", "abc",
         [](TextBox &box) {
             nestedSteps(box);
             box.undo();
             return QString();
         },
         "abc", {}, {}, false, true,
         {"0 -1", "0 +X", "2 -1", "2 +Y", "1 +-", "1 -1", "2 -1", "2 +c", "0 -1", "0 +a"}},
        {"nested steps, undo then redo", "abc",
         [](TextBox &box) {
             nestedSteps(box);
             box.undo();
             box.redo();
             return QString();
         },
         "X-bY", {}, {}, true, false,
         {"0 -1", "0 +X", "2 -1", "2 +Y", "1 +-", "1 -1", "2 -1", "2 +c", "0 -1", "0 +a", "0 -1", "0 +X", "2 -1",
          "2 +Y", "1 +-"}},
        {"two steps, one undone", "abc",
         [](TextBox &box) {
             box.replaceRange(3, 3, "d");
             box.select(0, 1);
             // ё is two bytes, so undoing this step removes 2 bytes at 0.
             box.replaceSelection("ё");
             box.undo();
             return QString();
         },
         "abcd", {}, {}, true, true, {"3 +d", "0 -1", "0 +ё", "0 -2", "0 +a"}},
        {"an edit after undo drops redo", "ab",
         [](TextBox &box) {
             box.replaceRange(2, 2, "c");
             box.undo();
             // This new edit after the undo drops the redo of "c".
             box.replaceRange(0, 0, "z");
             return QString();
         },
         "zab", {}, {}, true, false, {"2 +c", "2 -1", "0 +z"}},
        {"undo with nothing to undo", "ab",
         [](TextBox &box) {
             box.undo();
             box.redo();
             return QString();
         },
         "ab", {}, {}, false, false, {}},

        // A load and setText: no hook, no undo history, even of what came before.
        {"load after an edit", "ab", afterAnEdit([](TextBox &box) {
             box.beginLoad(9);
             // The load comes in two pieces and replaces the whole text, "z" included, and also
             // clears the undo history.
             box.appendLoaded("новый\r\n");
             box.appendLoaded("x");
             box.endLoad();
             return QString();
         }),
         "новый\r\nx", {}, {}, false, false, {"0 +z"}},
        {"load after undo", "ab", afterAnEdit([](TextBox &box) {
             // The undo is heard, but the load that follows leaves no redo either.
             box.undo();
             box.beginLoad(1);
             box.appendLoaded("x");
             box.endLoad();
             return QString();
         }),
         "x", {}, {}, false, false, {"0 +z", "0 -1"}},
        {"setText after an edit", "ab", afterAnEdit([](TextBox &box) {
             box.setText("ёж\r\n");
             return QString();
         }),
         "ёж\r\n", {}, {}, false, false, {"0 +z"}},

        // replayEdit: an edit as a load makes it, or none at all.
        {"replay in the middle", "abc", afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(2, 1, "XY")); }),
         "zaXYc", "true", {}, false, false, {"0 +z"}},
        {"replay at the end", "abc", afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(4, 0, "d")); }),
         "zabcd", "true", {}, false, false, {"0 +z"}},
        {"replay of the whole text", "abc", afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(0, 4, "")); }),
         "", "true", {}, false, false, {"0 +z"}},
        {"replay past the end refused", "abc", afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(5, 0, "d")); }),
         "zabc", "false", {}, true, false, {"0 +z"}},
        {"replay removing past the end refused", "abc",
         afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(2, 3, "d")); }), "zabc", "false", {}, true, false,
         {"0 +z"}},
        {"replay before the start refused", "abc",
         afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(-1, 0, "d")); }), "zabc", "false", {}, true, false,
         {"0 +z"}},
        {"replay removing less than nothing refused", "abc",
         afterAnEdit([](TextBox &box) { return yesNo(box.replayEdit(1, -1, "d")); }), "zabc", "false", {}, true, false,
         {"0 +z"}},

        // The hook set to nothing hears nothing more.
        {"hook taken away", "ab",
         [](TextBox &box) {
             box.replaceRange(0, 0, "x");
             // After this, neither the edit nor the undo is heard.
             box.setEditHook({});
             box.replaceRange(0, 0, "y");
             box.undo();
             return QString();
         },
         "xab", {}, {}, true, true, {"0 +x"}},

        // Selection and lines.
        {"select with the caret at the start", "abcdef",
         [](TextBox &box) {
             // The third argument puts the caret at the start; the selection is still reported as
             // 1..4.
             box.select(1, 4, true);
             return QString::fromUtf8(box.selectedText());
         },
         "abcdef", "bcd", "1..4", false, false, {}},
        {"nothing selected", "abcdef",
         [](TextBox &box) {
             box.select(2, 2);
             return QString::fromUtf8(box.selectedText());
         },
         "abcdef", {}, "2..2", false, false, {}},
        {"go to a line", "a\r\nbb\r\nccc",
         [](TextBox &box) {
             box.select(0, 2);
             box.goToLine(2);
             return QString::number(box.lineCount());
         },
         "a\r\nbb\r\nccc", "3", "7..7", false, false, {}},
        {"go to the first line", "a\r\nbb\r\nccc",
         [](TextBox &box) {
             box.select(4, 6);
             box.goToLine(0);
             return QString::number(box.lineCount());
         },
         "a\r\nbb\r\nccc", "3", "0..0", false, false, {}},
        {"lines of an empty text", "", [](TextBox &box) { return QString::number(box.lineCount()); }, "", "1", {},
         false, false, {}},
        {"lines of a text ending in a line break", "a\r\n\r\n",
         [](TextBox &box) { return QString::number(box.lineCount()); }, "a\r\n\r\n", "3", {}, false, false, {}},
    };
    // Each row runs on the fake box and then on the real one, named by kind.
    for (const bool real : {false, true}) {
        for (const Row &row : rows) {
            QTest::addRow("%s: %s", real ? "real" : "fake", row.name)
                << real << row.start << row.act << row.text << row.answer << row.selection << row.canUndo << row.canRedo
                << row.hook;
        }
    }
}

void TestTextBoxContract::rules()
{
    QFETCH(bool, real);
    QFETCH(QByteArray, start);
    QFETCH(Act, act);
    QFETCH(QByteArray, text);
    QFETCH(QString, answer);
    QFETCH(QString, selection);
    QFETCH(bool, canUndo);
    QFETCH(bool, canRedo);
    QFETCH(QStringList, hook);

    Subject subject(real, start);
    TextBox &box = subject.box();
    QStringList heard;
    // The hook is set after the load, so only the row's own calls are heard.
    box.setEditHook([&heard](qint64 position, qint64 removed, QByteArrayView inserted) {
        heard << told(position, removed, inserted);
    });

    const QString answered = act(box);
    // Told before the calls return: nothing is let through the event loop here.
    const QStringList heardByNow = heard;

    QCOMPARE(shown(box.textView()), shown(text));
    QCOMPARE(box.textSize(), text.size());
    QCOMPARE(answered, answer);
    // An empty selection column means no rule fixes the selection, so it is not checked.
    if (!selection.isEmpty())
        QCOMPARE(::selection(box), selection);
    QCOMPARE(box.canUndo(), canUndo);
    QCOMPARE(box.canRedo(), canRedo);
    QCOMPARE(heardByNow, hook);
    // heard is destroyed before subject, so the hook that refers to it is taken away first.
    box.setEditHook({});
}

void TestTextBoxContract::piecesAreTheText_data()
{
    QTest::addColumn<bool>("real");
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qint64>("editAt"); // an edit there leaves the editor's gap there; -1 none
    QTest::addColumn<QByteArray>("text");

    for (const bool real : {false, true}) {
        const char *kind = real ? "real" : "fake";
        // "ёж\r\nabc" is 9 bytes; an edit at 6 puts the 3-byte "№" between the line break and
        // "abc".
        QTest::addRow("%s: as loaded", kind) << real << QByteArray("ёж\r\nabc") << qint64(-1) << QByteArray("ёж\r\nabc");
        QTest::addRow("%s: edited in the middle", kind)
            << real << QByteArray("ёж\r\nabc") << qint64(6) << QByteArray("ёж\r\n№abc");
        QTest::addRow("%s: edited at the start", kind)
            << real << QByteArray("ёж\r\nabc") << qint64(0) << QByteArray("№ёж\r\nabc");
        QTest::addRow("%s: empty", kind) << real << QByteArray() << qint64(-1) << QByteArray();
    }
}

// The text read in pieces, whole or any part, is the text; each piece starts
// at a character.
void TestTextBoxContract::piecesAreTheText()
{
    QFETCH(bool, real);
    QFETCH(QByteArray, start);
    QFETCH(qint64, editAt);
    QFETCH(QByteArray, text);

    Subject subject(real, start);
    TextBox &box = subject.box();
    // An insertion with nothing removed, made so that the real editor's gap is left at editAt.
    if (editAt >= 0)
        box.replaceRange(editAt, editAt, "№");

    QList<qint64> starts;
    // The loop runs up to the size, and the empty view at the end counts as a start, so ranges can
    // run to the text's end.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (isCharacterStart(QByteArrayView(text).sliced(i)))
            starts << i;
    }
    // Pieces first: reading them moves nothing, whereas the whole text in
    // one place may close the editor's gap.
    const auto joined = [](const TextPieces &pieces, QString *where) {
        QByteArray all;
        for (const QByteArrayView piece : pieces) {
            if (!isCharacterStart(piece))
                *where = QStringLiteral("a piece starts inside a character");
            all += piece;
        }
        return all;
    };
    QString fault;
    QCOMPARE(shown(joined(box.textPieces(), &fault)), shown(text));
    QCOMPARE(fault, QString());
    // Every pair of character starts is tried, the empty ranges where from equals to included.
    for (const qint64 from : starts) {
        for (const qint64 to : starts) {
            if (to < from)
                continue;
            const QByteArray part = text.mid(from, to - from);
            QCOMPARE(shown(joined(box.textPieces(from, to), &fault)), shown(part));
            QCOMPARE(fault, QString());
        }
    }
    for (const qint64 from : starts) {
        for (const qint64 to : starts) {
            if (to >= from)
                QCOMPARE(shown(box.textRange(from, to)), shown(text.mid(from, to - from)));
        }
    }
    // Checked last, after every piece and range has been read.
    QCOMPARE(shown(box.textView()), shown(text));
    QCOMPARE(box.textSize(), text.size());
}

QTEST_MAIN(TestTextBoxContract)
#include "test_text_box_contract.moc"
