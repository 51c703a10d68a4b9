// What a screen reader gets from a document's text box through Qt's
// accessibility interfaces: text, offsets in UTF-16 units, caret, selection,
// lines, and the events of each edit, compared with QString's own counting
// and Qt's own boundary rules on the same text.

#include "document_form.h"
#include "sci_accessible.h"
#include "sci_editor.h"
#include "sci_text_box.h"
#include "string_text_interface.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using Sci = QsciScintillaBase;

namespace {

// What one event told the screen reader.
struct Heard {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QObject *object = nullptr;
    int position = -1; // where the text changed, or the caret
    QString inserted;
    QString removed;
    int selectionStart = -1;
    int selectionEnd = -1;
};

QList<Heard> g_heard;

void hear(QAccessibleEvent *event)
{
    Heard heard;
    heard.type = event->type();
    heard.object = event->object();
    switch (event->type()) {
    case QAccessible::TextInserted: {
        const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
        heard.position = e->changePosition();
        heard.inserted = e->textInserted();
        break;
    }
    case QAccessible::TextRemoved: {
        const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
        heard.position = e->changePosition();
        heard.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextUpdated: {
        const auto *e = static_cast<QAccessibleTextUpdateEvent *>(event);
        heard.position = e->changePosition();
        heard.inserted = e->textInserted();
        heard.removed = e->textRemoved();
        break;
    }
    case QAccessible::TextCaretMoved:
        heard.position = static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition();
        break;
    case QAccessible::TextSelectionChanged: {
        const auto *e = static_cast<QAccessibleTextSelectionEvent *>(event);
        heard.selectionStart = e->selectionStart();
        heard.selectionEnd = e->selectionEnd();
        break;
    }
    default:
        break;
    }
    g_heard << heard;
}

// The events that change text, as "+offset:text", "-offset:text" or "changed".
QStringList textEvents()
{
    QStringList out;
    for (const Heard &h : std::as_const(g_heard)) {
        if (h.type == QAccessible::TextInserted)
            out << QStringLiteral("+%1:%2").arg(h.position).arg(h.inserted);
        else if (h.type == QAccessible::TextRemoved)
            out << QStringLiteral("-%1:%2").arg(h.position).arg(h.removed);
        else if (h.type == QAccessible::TextUpdated)
            out << QStringLiteral("changed");
    }
    return out;
}

int lastCaretEvent()
{
    for (qsizetype i = g_heard.size() - 1; i >= 0; --i)
        if (g_heard[i].type == QAccessible::TextCaretMoved)
            return g_heard[i].position;
    return -1;
}

// Cyrillic, Latin, CR LF, an empty line, and characters outside the BMP.
const QString kText = QStringLiteral("Съешь же ещё этих булок, да выпей чаю.\r\n"
                                     "The quick 😀 fox jumps over the lazy dog.\r\n"
                                     "\r\n"
                                     "Ёлка № 5 — «да» 𝄞 end");

// An editor in a document window, shown offscreen, with its text loaded the
// way files are.
struct Doc {
    std::unique_ptr<DocumentForm> form;
    SciEditor *editor = nullptr;
    std::unique_ptr<SciTextBox> box;

    explicit Doc(const QString &text = kText) : Doc(text.toUtf8()) {}
    explicit Doc(const QByteArray &utf8)
    {
        form = std::make_unique<DocumentForm>(DocumentKind::Text, DocumentForm::MayClose());
        form->setCaption(QStringLiteral("Текстовой документ 1"));
        editor = form->editor();
        box = std::make_unique<SciTextBox>(*editor);
        form->resize(640, 400);
        form->show();
        box->setText(utf8);
        settle();
        g_heard.clear();
    }

    QAccessibleInterface *iface() const { return QAccessible::queryAccessibleInterface(editor); }
    QAccessibleTextInterface *text() const { return iface()->textInterface(); }
    long modEventMask() const { return editor->SendScintilla(Sci::SCI_GETMODEVENTMASK); }
    QString content() const { return QString::fromUtf8(box->textView()); }
    // The byte position of a UTF-16 offset of the current text.
    qint64 position(int offset) const { return content().left(offset).toUtf8().size(); }
    // Lets the queued events go out.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
};

void typeText(QWidget *widget, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QApplication::sendEvent(widget, &release);
}

// Offsets that fall between the two halves of a surrogate pair.
bool insidePair(const QString &text, int offset)
{
    return offset > 0 && offset < text.size() && text.at(offset).isLowSurrogate();
}

// The nearest character boundary at or before the offset, never inside a
// pair or between CR and LF.
int boundary(const QString &text, int offset)
{
    offset = std::clamp(offset, 0, int(text.size()));
    while (offset > 0
           && (insidePair(text, offset)
               || (offset < text.size() && text.at(offset - 1) == QLatin1Char('\r') && text.at(offset) == QLatin1Char('\n'))))
        --offset;
    return offset;
}

} // namespace

class TestAccessible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SciAccessible::setEventSink(hear);
        QAccessible::setActive(true);
    }

    void cleanupTestCase()
    {
        QAccessible::setActive(false);
        SciAccessible::setEventSink(nullptr);
    }

    void roleNameAndState()
    {
        Doc doc;
        QAccessibleInterface *iface = doc.iface();
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::EditableText);
        QVERIFY(iface->textInterface());
        QVERIFY(iface->editableTextInterface());
        // Named after its document window.
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Текстовой документ 1"));
        QVERIFY(iface->state().editable);
        QVERIFY(iface->state().multiLine);
        QVERIFY(!iface->state().readOnly);
        doc.editor->setReadOnly(true);
        QVERIFY(iface->state().readOnly);
        QVERIFY(!iface->state().editable);
    }

    void textAndCharacterCount()
    {
        Doc doc;
        QAccessibleTextInterface *text = doc.text();
        QCOMPARE(text->characterCount(), int(kText.size()));
        for (int start = 0; start <= kText.size(); ++start)
            for (int end = start; end <= kText.size(); ++end)
                QCOMPARE(text->text(start, end), kText.mid(start, end - start));
        // The end past the text, or -1, means the end of the text.
        QCOMPARE(text->text(3, -1), kText.mid(3));
        QCOMPARE(text->text(3, int(kText.size()) + 10), kText.mid(3));
        QCOMPARE(text->text(-5, 4), kText.left(4));
        QCOMPARE(text->text(9, 4), QString());
    }

    void caretBothWays()
    {
        Doc doc;
        QAccessibleTextInterface *text = doc.text();
        for (int offset = 0; offset <= kText.size(); ++offset) {
            if (insidePair(kText, offset))
                continue;
            doc.editor->goToPosition(doc.position(offset));
            QCOMPARE(text->cursorPosition(), offset);
        }
        for (int offset = 0; offset <= kText.size(); ++offset) {
            text->setCursorPosition(offset);
            // Never between the halves of a pair: the caret goes to its start.
            const int expected = insidePair(kText, offset) ? offset - 1 : offset;
            QCOMPARE(doc.editor->currentPosition(), doc.position(expected));
        }
        // Moving the caret is heard, at its offset.
        g_heard.clear();
        const int fox = int(kText.indexOf(QStringLiteral("fox")));
        doc.editor->goToPosition(doc.position(fox));
        doc.editor->viewport()->repaint();
        Doc::settle();
        QCOMPARE(lastCaretEvent(), fox);
        QCOMPARE(g_heard.last().object, doc.editor);
    }

    void selection_data()
    {
        QTest::addColumn<QString>("anchorAt");
        QTest::addColumn<QString>("caretAt");
        QTest::addColumn<int>("count");
        // Selected from the first text to the second, in either direction.
        QTest::newRow("none") << QStringLiteral("fox") << QStringLiteral("fox") << 0;
        QTest::newRow("cyrillic forward") << QStringLiteral("ещё") << QStringLiteral("этих") << 1;
        QTest::newRow("backward over CR LF") << QStringLiteral("The") << QStringLiteral("чаю") << 1;
        QTest::newRow("over a pair") << QStringLiteral("😀") << QStringLiteral(" fox") << 1;
        QTest::newRow("to the end") << QStringLiteral("𝄞") << QString() << 1;
    }

    void selection()
    {
        QFETCH(QString, anchorAt);
        QFETCH(QString, caretAt);
        QFETCH(int, count);
        Doc doc;
        QAccessibleTextInterface *text = doc.text();
        const int anchor = int(kText.indexOf(anchorAt));
        const int caret = caretAt.isEmpty() ? int(kText.size()) : int(kText.indexOf(caretAt));
        doc.editor->setSelectionRange(doc.position(anchor), doc.position(caret));
        QCOMPARE(text->selectionCount(), count);
        int start = -1;
        int end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(start, count ? std::min(anchor, caret) : 0);
        QCOMPARE(end, count ? std::max(anchor, caret) : 0);
        QCOMPARE(text->cursorPosition(), caret);
        if (count) {
            doc.editor->viewport()->repaint();
            Doc::settle();
            QVERIFY(!g_heard.isEmpty());
            const Heard &last = *std::find_if(g_heard.rbegin(), g_heard.rend(), [](const Heard &h) {
                return h.type == QAccessible::TextSelectionChanged;
            });
            QCOMPARE(last.selectionStart, std::min(anchor, caret));
            QCOMPARE(last.selectionEnd, std::max(anchor, caret));
        }

        // Selecting through the interface: the anchor at the start offset.
        text->removeSelection(0);
        QCOMPARE(text->selectionCount(), 0);
        text->setSelection(0, caret, anchor);
        QCOMPARE(doc.editor->anchorPosition(), doc.position(caret));
        QCOMPARE(doc.editor->currentPosition(), doc.position(anchor));
        QCOMPARE(text->selectionCount(), count);
    }

    // Lines, words and characters as Qt's own rules find them in the whole
    // text, before, at and after every offset.
    void boundariesAsQtFindsThem_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::newRow("line") << int(QAccessible::LineBoundary);
        QTest::newRow("paragraph") << int(QAccessible::ParagraphBoundary);
        QTest::newRow("word") << int(QAccessible::WordBoundary);
        QTest::newRow("character") << int(QAccessible::CharBoundary);
    }

    void boundariesAsQtFindsThem()
    {
        QFETCH(int, boundary);
        const auto type = QAccessible::TextBoundaryType(boundary);
        Doc doc;
        QAccessibleTextInterface *text = doc.text();
        // Qt's own answers for the whole text: the reference.
        const StringTextInterface whole(kText);
        const int count = int(kText.size());
        const auto reference = [&](int which, int offset, int *s, int *e) {
            // Qt answers paragraphs as it answers lines only for the whole text.
            const auto asked = type == QAccessible::ParagraphBoundary ? QAccessible::LineBoundary : type;
            // Qt's rules never return for the word at the very end (Qt 6.4):
            // the last word is the answer there.
            if (which == 0 && asked == QAccessible::WordBoundary && offset == count)
                offset = count - 1;
            return which < 0 ? whole.textBeforeOffset(offset, asked, s, e)
                 : which > 0 ? whole.textAfterOffset(offset, asked, s, e)
                             : whole.textAtOffset(offset, asked, s, e);
        };
        if (type == QAccessible::WordBoundary) {
            int s = -1;
            int e = -1;
            QCOMPARE(text->textAtOffset(count, type, &s, &e), QStringLiteral("end"));
            QCOMPARE(s, count - 3);
            QCOMPARE(e, count);
            QCOMPARE(text->textAtOffset(count, QAccessible::SentenceBoundary, &s, &e), QStringLiteral("Ёлка № 5 — «да» 𝄞 end"));
        }
        for (int offset = 0; offset <= count; ++offset) {
            for (const int which : {-1, 0, 1}) {
                int expectedStart = -1;
                int expectedEnd = -1;
                const QString expected = reference(which, offset, &expectedStart, &expectedEnd);
                int start = -1;
                int end = -1;
                const QString got = which < 0 ? text->textBeforeOffset(offset, type, &start, &end)
                                  : which > 0 ? text->textAfterOffset(offset, type, &start, &end)
                                              : text->textAtOffset(offset, type, &start, &end);
                const QByteArray where = QStringLiteral("offset %1, %2").arg(offset).arg(which).toUtf8();
                QVERIFY2(got == expected, where.constData());
                QVERIFY2(start == expectedStart, where.constData());
                QVERIFY2(end == expectedEnd, where.constData());
            }
        }
    }

    // A line longer than the piece the answers are cut to: the pieces follow
    // one another without gaps or overlaps and hold the offset asked about.
    void veryLongLineInPieces()
    {
        QString line;
        for (int i = 0; line.size() < 450 * 1024; ++i)
            line += QStringLiteral("слово%1 😀 ").arg(i);
        const QString all = QStringLiteral("first\r\n") + line + QStringLiteral("\r\nlast");
        Doc doc(all);
        QAccessibleTextInterface *text = doc.text();
        QCOMPARE(text->characterCount(), int(all.size()));
        QString joined;
        int start = -1;
        int end = -1;
        QString piece = text->textAtOffset(7, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(start, 7);
        int pieces = 0;
        while (start < int(all.size()) - 4) {
            QCOMPARE(piece, all.mid(start, end - start));
            QVERIFY(piece.size() < 300 * 1024);
            QCOMPARE(start, 7 + int(joined.size()));
            joined += piece;
            ++pieces;
            // Any offset inside a piece gives that piece.
            int s = -1;
            int e = -1;
            const int inside = (start + end) / 2;
            QCOMPARE(text->textAtOffset(inside, QAccessible::LineBoundary, &s, &e), piece);
            QCOMPARE(s, start);
            piece = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
        }
        QVERIFY(pieces > 2);
        QCOMPARE(joined, line + QStringLiteral("\r\n"));
        QCOMPARE(piece, QStringLiteral("last"));
    }

    // Each edit is heard as the text it inserted or removed, at its offset,
    // and the caret where it ends up.
    void editsAreHeard_data()
    {
        QTest::addColumn<QString>("caretBefore"); // the caret goes before this text
        QTest::addColumn<int>("selectLength");    // and selects this many characters
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("heard");
        QTest::addColumn<QString>("caretAfter"); // the caret ends before this text

        const auto at = [](const QString &s) { return int(kText.indexOf(s)); };
        QTest::newRow("cyrillic letter") << QStringLiteral("же") << 0 << QStringLiteral("type ж")
                                         << QStringList{QStringLiteral("+%1:ж").arg(at(QStringLiteral("же")))}
                                         << QStringLiteral("же");
        QTest::newRow("after a pair") << QStringLiteral(" fox") << 0 << QStringLiteral("type x")
                                      << QStringList{QStringLiteral("+%1:x").arg(at(QStringLiteral(" fox")))}
                                      << QStringLiteral(" fox");
        QTest::newRow("backspace over a pair") << QStringLiteral(" fox") << 0 << QStringLiteral("backspace")
                                               << QStringList{QStringLiteral("-%1:😀").arg(at(QStringLiteral("😀")))}
                                               << QStringLiteral(" fox");
        QTest::newRow("backspace over CR LF") << QStringLiteral("The") << 0 << QStringLiteral("backspace")
                                              << QStringList{QStringLiteral("-%1:\r\n").arg(at(QStringLiteral("The")) - 2)}
                                              << QStringLiteral("The");
        QTest::newRow("enter") << QStringLiteral("fox") << 0 << QStringLiteral("enter")
                               << QStringList{QStringLiteral("+%1:\r\n").arg(at(QStringLiteral("fox")))}
                               << QStringLiteral("fox");
        QTest::newRow("delete forward") << QStringLiteral("Ёлка") << 0 << QStringLiteral("delete")
                                        << QStringList{QStringLiteral("-%1:Ё").arg(at(QStringLiteral("Ёлка")))}
                                        << QStringLiteral("лка");
        QTest::newRow("typing over a selection") << QStringLiteral("ещё") << 3 << QStringLiteral("type Ж")
                                                 << QStringList{QStringLiteral("-%1:ещё").arg(at(QStringLiteral("ещё"))),
                                                                QStringLiteral("+%1:Ж").arg(at(QStringLiteral("ещё")))}
                                                 << QStringLiteral(" этих");
        QTest::newRow("replace, LF made CR LF") << QStringLiteral("ещё") << 3 << QStringLiteral("replace")
                                                << QStringList{QStringLiteral("-%1:ещё").arg(at(QStringLiteral("ещё"))),
                                                               QStringLiteral("+%1:да\r\nнет").arg(at(QStringLiteral("ещё")))}
                                                << QStringLiteral(" этих");
        QTest::newRow("undo of typing") << QStringLiteral("fox") << 0 << QStringLiteral("type q, undo")
                                        << QStringList{QStringLiteral("+%1:q").arg(at(QStringLiteral("fox"))),
                                                       QStringLiteral("-%1:q").arg(at(QStringLiteral("fox")))}
                                        << QStringLiteral("fox");
        QTest::newRow("cut") << QStringLiteral("𝄞") << 2 << QStringLiteral("cut")
                             << QStringList{QStringLiteral("-%1:𝄞").arg(at(QStringLiteral("𝄞")))}
                             << QStringLiteral(" end");
        QTest::newRow("insert through the interface")
            << QStringLiteral("end") << 0 << QStringLiteral("insertText")
            << QStringList{QStringLiteral("+%1:a\r\nб").arg(at(QStringLiteral("end")))} << QStringLiteral("a\r\nбend");
        QTest::newRow("delete through the interface")
            << QStringLiteral("quick") << 0 << QStringLiteral("deleteText")
            << QStringList{QStringLiteral("-%1:quick 😀").arg(at(QStringLiteral("quick")))} << QStringLiteral(" fox");
    }

    void editsAreHeard()
    {
        QFETCH(QString, caretBefore);
        QFETCH(int, selectLength);
        QFETCH(QString, action);
        QFETCH(QStringList, heard);
        QFETCH(QString, caretAfter);
        Doc doc;
        doc.editor->setFocus();
        const int at = int(kText.indexOf(caretBefore));
        doc.editor->setSelectionRange(doc.position(at), doc.position(at + selectLength));
        Doc::settle();
        g_heard.clear();
        QVERIFY(!doc.form->modified());

        if (action.startsWith(QLatin1String("type "))) {
            typeText(doc.editor, action.mid(5, 1));
            if (action.endsWith(QLatin1String("undo")))
                doc.editor->undo();
        } else if (action == QLatin1String("backspace")) {
            QTest::keyClick(doc.editor, Qt::Key_Backspace);
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(doc.editor, Qt::Key_Return);
        } else if (action == QLatin1String("delete")) {
            QTest::keyClick(doc.editor, Qt::Key_Delete);
        } else if (action == QLatin1String("replace")) {
            doc.box->replaceSelection("да\nнет");
        } else if (action == QLatin1String("cut")) {
            doc.editor->cut();
        } else if (action == QLatin1String("insertText")) {
            doc.iface()->editableTextInterface()->insertText(at, QStringLiteral("a\nб"));
        } else if (action == QLatin1String("deleteText")) {
            doc.iface()->editableTextInterface()->deleteText(at, at + 8);
        } else {
            QFAIL("unknown action");
        }
        // The document window counts the edit as a change, whoever made it.
        QVERIFY(doc.form->modified());
        Doc::settle();
        QCOMPARE(textEvents(), heard);
        const QString now = doc.content();
        const int caretNow = int(now.indexOf(caretAfter, std::max(0, at - 4)));
        QCOMPARE(doc.text()->cursorPosition(), caretNow);
        // The caret is heard when its offset changed, and only then.
        QCOMPARE(lastCaretEvent(), caretNow == at + selectLength ? -1 : caretNow);
        for (const Heard &h : std::as_const(g_heard))
            QCOMPARE(h.object, doc.editor);
        QCOMPARE(doc.text()->characterCount(), int(now.size()));
    }

    // Loading sends one "text changed" and no text, however many pieces the
    // file came in and however small, over whatever text was there; and the
    // caret, so that the reader reads from it.
    void loadingIsOneTextChanged_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("piece");
        QTest::newRow("3 MB in 1 MiB pieces") << 3 * 1024 * 1024 << 1024 * 1024;
        QTest::newRow("30 KB in 10 KB pieces") << 30 * 1024 << 10 * 1024;
        QTest::newRow("one small piece") << 200 << 1024;
    }

    void loadingIsOneTextChanged()
    {
        QFETCH(int, size);
        QFETCH(int, piece);
        Doc doc;
        const QByteArray line = QStringLiteral("Строка документа, line of the document 😀\r\n").toUtf8();
        QByteArray file;
        while (file.size() < size)
            file += line;
        for (int round = 0; round < 2; ++round) {
            g_heard.clear();
            doc.box->beginLoad(file.size());
            for (qsizetype at = 0; at < file.size(); at += piece)
                doc.box->appendLoaded(QByteArrayView(file).sliced(at, std::min<qsizetype>(piece, file.size() - at)));
            doc.box->endLoad();
            Doc::settle();
            QCOMPARE(textEvents(), QStringList{QStringLiteral("changed")});
            for (const Heard &h : std::as_const(g_heard))
                QVERIFY(h.inserted.isEmpty() && h.removed.isEmpty());
            QCOMPARE(lastCaretEvent(), 0);
            QCOMPARE(doc.text()->characterCount(), int(QString::fromUtf8(file).size()));
        }
    }

    // A key in the middle of a 10 MB document is heard as that key alone, at
    // the offset QString counts.
    void keyInTenMegabytes()
    {
        QByteArray line = QStringLiteral("Съешь же ещё этих мягких французских булок, the quick fox 😀 №\r\n").toUtf8();
        QByteArray big;
        big.reserve(10 * 1024 * 1024 + line.size());
        while (big.size() < 10 * 1024 * 1024)
            big += line;
        Doc doc(big);
        const qint64 middle = doc.editor->positionFromLine(doc.editor->lineFromPosition(big.size() / 2));
        const int offset = int(QString::fromUtf8(big.left(middle)).size());
        doc.editor->goToPosition(middle);
        Doc::settle();
        g_heard.clear();
        typeText(doc.editor, QStringLiteral("ж"));
        Doc::settle();
        QCOMPARE(textEvents(), QStringList{QStringLiteral("+%1:ж").arg(offset)});
        QCOMPARE(lastCaretEvent(), offset + 1);
        QCOMPARE(doc.text()->characterCount(), int(QString::fromUtf8(big).size()) + 1);
    }

    // Many edits of every size, at random places in a text of several index
    // blocks: the offsets agree with QString's after each one, and replaying
    // the events heard on a copy of the text gives the editor's text.
    void indexFollowsEdits()
    {
        QString start;
        for (int i = 0; start.size() < 200 * 1024; ++i)
            start += QStringLiteral("%1 Ёж 😀 ёлка fox № %2\r\n").arg(i).arg(QString(i % 7, QLatin1Char('x')));
        Doc doc(start);
        QAccessibleTextInterface *text = doc.text();
        QString replay = start;
        QRandomGenerator random(20240611);
        const QStringList pieces = {QStringLiteral("ж"), QStringLiteral("𝄞"), QStringLiteral("\r\n"), QStringLiteral("abc"),
                                    QStringLiteral("Ёлка 😀\r\nновая")};
        // Larger than an index block, so that the block it lands in outgrows twice its size.
        QString paste;
        while (paste.size() < 80 * 1024)
            paste += QStringLiteral("вставка 😀 paste\r\n");
        const QByteArray pasteUtf8 = paste.toUtf8();
        for (int step = 0; step < 120; ++step) {
            const QString before = doc.content();
            const int from = boundary(before, int(random.bounded(quint32(before.size() + 1))));
            const quint32 kind = random.bounded(10u);
            if (kind < 4) {
                doc.editor->goToPosition(doc.position(from));
                doc.box->replaceSelection(pieces[int(random.bounded(quint32(pieces.size())))].toUtf8());
            } else if (kind < 7) {
                // up to 100 KB: across blocks, some past the limit of heard text
                const int length = int(random.bounded(kind == 6 ? 100000u : 40u));
                const int to = boundary(before, from + length);
                doc.editor->setSelectionRange(doc.position(from), doc.position(to));
                doc.box->replaceSelection("");
            } else if (kind < 8) {
                doc.editor->goToPosition(doc.position(from));
                doc.box->replaceSelection(pasteUtf8);
            } else if (kind < 9) {
                doc.editor->undo();
            } else {
                doc.editor->redo();
            }
            Doc::settle();
            const QString now = doc.content();
            for (const Heard &h : std::as_const(g_heard)) {
                if (h.type == QAccessible::TextInserted) {
                    replay.insert(h.position, h.inserted);
                } else if (h.type == QAccessible::TextRemoved) {
                    QCOMPARE(replay.mid(h.position, h.removed.size()), h.removed);
                    replay.remove(h.position, h.removed.size());
                } else if (h.type == QAccessible::TextUpdated) {
                    // too large to be heard as text: the reader reads it again
                    replay = now;
                }
            }
            g_heard.clear();
            QVERIFY2(replay == now, qPrintable(QStringLiteral("step %1").arg(step)));
            QCOMPARE(text->characterCount(), int(now.size()));
            for (int probe = 0; probe < 2; ++probe) {
                const int offset = boundary(now, int(random.bounded(quint32(now.size() + 1))));
                const qint64 position = now.left(offset).toUtf8().size();
                doc.editor->goToPosition(position);
                QCOMPARE(text->cursorPosition(), offset);
                text->setCursorPosition(offset);
                QCOMPARE(doc.editor->currentPosition(), position);
                QCOMPARE(text->text(offset, offset + 3), now.mid(offset, 3));
            }
        }
    }

    // Accessibility off: no event goes out (the editor still tells its
    // changes, to the journal of unsaved edits and the document window).
    // On again: tracking resumes, over whatever changed meanwhile. The editor
    // alone sets its notification mask, to exactly the two notifications
    // sent before a change; the tracker never touches it.
    void onlyWhileActive()
    {
        const long qscintillaHook = Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_PERFORMED_USER
            | Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO;
        const long before = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;
        QCOMPARE(SciEditor::kChangeEvents, before);
        Doc doc;
        QCOMPARE(doc.modEventMask(), before);
        QCOMPARE(doc.modEventMask() & qscintillaHook, 0L);

        QAccessible::setActive(false);
        QCOMPARE(doc.modEventMask(), before);
        typeText(doc.editor, QStringLiteral("ж"));
        Doc::settle();
        QVERIFY(g_heard.isEmpty());
        // Questions are still answered, counted afresh.
        QCOMPARE(doc.text()->characterCount(), int(doc.content().size()));

        // An editor made while accessibility is on tracks from the start.
        QAccessible::setActive(true);
        Doc later(QStringLiteral("ёж"));
        QCOMPARE(later.modEventMask(), before);
        typeText(later.editor, QStringLiteral("Я"));
        Doc::settle();
        QCOMPARE(textEvents(), QStringList{QStringLiteral("+0:Я")});

        g_heard.clear();
        typeText(doc.editor, QStringLiteral("ы"));
        Doc::settle();
        QCOMPARE(textEvents().size(), 1);
        QCOMPARE(doc.text()->characterCount(), int(doc.content().size()));

        // With the mask cleared by hand, turning tracking off and on again
        // leaves it cleared: nothing but the editor's set-up sets it.
        doc.editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, 0);
        QAccessible::setActive(false);
        QAccessible::setActive(true);
        doc.text()->characterCount();
        QCOMPARE(doc.modEventMask(), 0L);
        doc.editor->SendScintilla(Sci::SCI_SETMODEVENTMASK, before);
    }

    // Each change reaches every listener of the editor once and in order: the
    // text box's hook as soon as it is made, before the event loop runs, and
    // the screen reader in the events that follow.
    void oneFeedForEveryListener()
    {
        Doc doc(QStringLiteral("Ёлка 😀 fox"));
        QByteArray copy = doc.box->text();
        doc.box->setEditHook([&copy](qint64 position, qint64 removed, QByteArrayView inserted) {
            copy.replace(position, removed, inserted.toByteArray());
        });
        doc.editor->setFocus();
        doc.editor->setSelectionRange(0, QStringLiteral("Ёлка").toUtf8().size());
        typeText(doc.editor, QStringLiteral("Ж"));
        QCOMPARE(QString::fromUtf8(copy), doc.content());
        doc.editor->undo();
        QCOMPARE(QString::fromUtf8(copy), doc.content());
        doc.editor->redo();
        QCOMPARE(QString::fromUtf8(copy), doc.content());
        Doc::settle();
        QCOMPARE(QString::fromUtf8(copy), doc.content());
        QCOMPARE(textEvents(), (QStringList{QStringLiteral("-0:Ёлка"), QStringLiteral("+0:Ж"), QStringLiteral("-0:Ж"),
                                            QStringLiteral("+0:Ёлка"), QStringLiteral("-0:Ёлка"), QStringLiteral("+0:Ж")}));
        doc.box->setEditHook({});
    }

    // Bytes that are not UTF-8 (the editor never makes them, but a buffer can
    // hold them) still give one consistent count: every offset splits the text
    // into two parts that add up to it.
    void malformedBytesStayConsistent_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("stray continuation") << QByteArray("a\x80\x80" "b");
        QTest::newRow("cut two-byte") << QByteArray("\xD0" "a\xD0\x96");
        QTest::newRow("cut four-byte") << QByteArray("\xF0\x9F\x98" "x");
        QTest::newRow("overlong") << QByteArray("\xC0\xAF\xE0\x80\xAF" "z");
        QTest::newRow("surrogate encoded") << QByteArray("\xED\xA0\x80" "q");
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80\xF8\x88\x80\x80\x80");
    }

    void malformedBytesStayConsistent()
    {
        QFETCH(QByteArray, bytes);
        Doc doc(QByteArray("ok "));
        doc.editor->appendText(bytes);
        QAccessibleTextInterface *text = doc.text();
        const int count = text->characterCount();
        const QString all = text->text(0, count);
        QCOMPARE(int(all.size()), count);
        QVERIFY(all.startsWith(QLatin1String("ok ")));
        for (int offset = 0; offset <= count; ++offset)
            QCOMPARE(text->text(0, offset) + text->text(offset, count), all);
    }
};

QTEST_MAIN(TestAccessible)
#include "test_accessible.moc"
