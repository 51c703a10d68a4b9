// The Insert menu's dialogs driven through their real widgets: what each one
// shows, how its controls behave, and the values it hands back when the user
// confirms it. Turning those values into markup is the logic's business and is
// tested with the logic.

#include "div_form.h"
#include "file_links.h"
#include "font_form.h"
#include "img_form.h"
#include "link_form.h"
#include "main_logic.h"
#include "p_form.h"
#include "widget_test.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

// Readable failures when a dialog hands back the wrong values.
char *toString(const FontTagInput &input)
{
    // QTest picks up this overload when a QCOMPARE on two FontTagInput values fails and prints
    // both values through it. QTest::toString copies the QString into a new buffer, which QTest
    // releases after printing.
    return QTest::toString(u"face row %1, colour row %2, size row %3"_s.arg(input.faceRow)
                               .arg(input.colourRow)
                               .arg(input.sizeRow));
}

char *toString(const ParagraphInput &input)
{
    // The text is printed inside quotes so that an empty text and a text of spaces look different
    // in a failure message.
    return QTest::toString(u"align %1, text \"%2\""_s.arg(input.alignmentWord, input.text));
}

char *toString(const DivInput &input)
{
    // Any unit other than DivUnit::Percent prints as px.
    const auto unit = [](DivUnit u) { return u == DivUnit::Percent ? u"%"_s : u"px"_s; };
    return QTest::toString(
        u"width \"%1\" %2, height \"%3\" %4"_s.arg(input.width, unit(input.widthUnit), input.height, unit(input.heightUnit)));
}

using MakeDialog = std::function<QDialog *()>;
// Registering these types lets them be QTest data columns. A column of MakeDialog lets each row
// build its own fresh dialog instead of sharing one across rows.
Q_DECLARE_METATYPE(MakeDialog)
Q_DECLARE_METATYPE(FontTagInput)
Q_DECLARE_METATYPE(ParagraphInput)
Q_DECLARE_METATYPE(DivInput)

namespace {

void click(QWidget &dialog, const QString &buttonName)
{
    // click() emits the button's signals at once, so it works on a dialog that was never shown and
    // needs no focus. The button is found by its object name.
    child<QAbstractButton>(dialog, buttonName)->click();
}

// Selects characters [start, end) of a plain text edit; end before start
// selects backwards.
void selectInText(QPlainTextEdit *edit, int start, int end)
{
    QTextCursor cursor = edit->textCursor();
    // The first setPosition moves both anchor and position, and the second moves only the
    // position. For start 3 and end 1 on "abc", the selection is "bc" with the cursor at 1. The
    // cursor is set back on the edit because textCursor() hands out a copy.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

bool hasCloseBox(const QWidget &dialog)
{
    // Only the window flag is read; how the frame is drawn is not checked.
    return dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

// Stands in for the file dialog behind Browse: each call takes the next
// answer, and an empty answer is a cancelled file dialog.
struct BrowseScript {
    // Answers are handed out front first and removed as they are used.
    QStringList answers;
    // Counted on every call, including calls that return an empty answer, so tests can tell that
    // opening a dialog does not browse.
    int calls = 0;

    Browse browse()
    {
        // The lambda keeps a pointer to this script, so the script must outlive any dialog given
        // the Browse. Every test here declares its script before its dialog.
        return [this] {
            ++calls;
            // Running out of answers acts like an empty answer, so a script with no answers
            // cancels every time.
            return answers.isEmpty() ? QString() : answers.takeFirst();
        };
    }
};

// Shows the dialog as the active window so that focus and keys behave as they
// do for the user. The main window runs the dialogs with exec(), which would
// block the test; shown modal without exec() a dialog would look to the guard
// like one nobody answers, and focus, Tab, Enter and Escape do not depend on
// modality.
[[nodiscard]] bool showActive(QDialog &dialog)
{
    // Modality has to be set before show(), because Qt applies it when the window is shown.
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    // Returns false if the window is not active before the wait times out. Callers wrap the call
    // in QVERIFY, so focus and keys are never tried against a window that is not active.
    return QTest::qWaitForWindowActive(&dialog);
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    // Without the placeholder, a missing focus widget would be dereferenced. With it, a QCOMPARE
    // against an object name fails with a readable value.
    return focus ? focus->objectName() : u"(no focus)"_s;
}

// The image dialog with a picture already chosen, so that Insert accepts.
QDialog *imageWithFile()
{
    // The browse function returns the same path each time. Clicking Command1 fetches that path, so
    // the returned dialog can be accepted by the closes rows. The caller owns the parentless
    // dialog.
    auto *dialog = new ImgForm(CheckImage, [] { return u"/pics/a.png"_s; }, nullptr);
    click(*dialog, u"Command1"_s);
    return dialog;
}

} // namespace

// QTest runs the private slots in declaration order and feeds each slot from the _data slot of the
// same name, one call per row. The guard member lives as long as the test object; only
// imageWithoutFileKeepsDialogOpen gives it an expectation, for the notice that Insert raises
// there.
class TestInsertDialogs : public QObject {
    Q_OBJECT

    ModalGuard guard;

private Q_SLOTS:
    // ---- every dialog
    void closes_data();
    // closes and tabOrder reach every dialog type through a MakeDialog column, so another dialog
    // needs only new rows.
    void closes();
    void tabOrder_data();
    void tabOrder();

    // ---- font dialog
    void fontInput_data();
    void fontInput();
    void fontReopensWithDefaults();

    // ---- paragraph composer
    void paragraphEdits_data();
    void paragraphEdits();
    void paragraphEditReturnsFocusToText();
    void paragraphKeys_data();
    void paragraphKeys();
    void paragraphButtonCaptionsInTheirStyle();
    void paragraphInput_data();
    void paragraphInput();
    void paragraphFontThenInsert();
    void paragraphAlignmentButtonsStayDown();
    void paragraphCancelThenReopen();

    // ---- image dialog
    void imageInput_data();
    void imageInput();
    void imageWithoutFileKeepsDialogOpen();
    void imageBrowseCancelledKeepsName();
    void imageCheckBoxesEnableTheirBoxes();
    void imageReopensWithDefaults();

    // ---- link dialog
    void linkOffersItsText_data();
    void linkOffersItsText();
    void linkKeepsALongTextWhole();
    void linkInput_data();
    void linkInput();
    void linkBrowse();
    void linkReopensWithDefaults();

    // ---- DIV dialog
    void divInput_data();
    void divInput();
    void divUnitGroupsAreIndependent();
    void divCancelThenReopen();
};

// ---- every dialog

void TestInsertDialogs::closes_data()
{
    // Each row carries a factory, and closes calls it, so no dialog is shared between rows.
    QTest::addColumn<MakeDialog>("make");
    QTest::addColumn<QString>("control"); // where the focus is, or the button clicked
    // Keys are stored as int because data columns need registered types; closes casts each key
    // back to Qt::Key.
    QTest::addColumn<int>("key");         // 0: click the control instead
    QTest::addColumn<int>("result");

    const MakeDialog font = [] { return new FontForm(nullptr); };
    const MakeDialog paragraph = [] { return new PForm(nullptr); };
    const MakeDialog link = [] { return new LinkForm(u"Index"_s, {}, nullptr); };
    const MakeDialog div = [] { return new DivForm(nullptr); };
    // Results are kept as int because finished carries an int and result() returns one.
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;

    // Enter presses the Insert (or OK) button wherever the focus is in a box or list.
    QTest::newRow("font, Enter in a list") << font << u"FontN"_s << int(Qt::Key_Return) << accepted;
    QTest::newRow("font, Escape") << font << u"Size"_s << int(Qt::Key_Escape) << rejected;
    QTest::newRow("font, Cancel") << font << u"Command2"_s << 0 << rejected;
    QTest::newRow("paragraph, Enter in a list") << paragraph << u"Color"_s << int(Qt::Key_Return) << accepted;
    QTest::newRow("paragraph, Escape in the text box") << paragraph << u"TextP"_s << int(Qt::Key_Escape) << rejected;
    QTest::newRow("paragraph, Cancel") << paragraph << u"Cancel_bnt"_s << 0 << rejected;
    // The image rows use imageWithFile because Insert with no picture keeps the dialog open behind
    // a notice, as imageWithoutFileKeepsDialogOpen shows. Enter would then not accept.
    QTest::newRow("image, Enter in the border box") << MakeDialog(imageWithFile) << u"BW"_s << int(Qt::Key_Return)
                                                    << accepted;
    QTest::newRow("image, Escape") << MakeDialog(imageWithFile) << u"BW"_s << int(Qt::Key_Escape) << rejected;
    QTest::newRow("image, Cancel") << MakeDialog(imageWithFile) << u"Command3"_s << 0 << rejected;
    QTest::newRow("link, Enter in the text box") << link << u"LT"_s << int(Qt::Key_Return) << accepted;
    // Qt::Key_Enter is the keypad key and Qt::Key_Return the main one. Both must accept, even with
    // the focus on a radio button.
    QTest::newRow("link, keypad Enter on a radio button") << link << u"NewWin"_s << int(Qt::Key_Enter) << accepted;
    QTest::newRow("link, Escape in the bookmark box") << link << u"WaName"_s << int(Qt::Key_Escape) << rejected;
    QTest::newRow("link, Cancel") << link << u"Command3"_s << 0 << rejected;
    QTest::newRow("div, Enter in the width box") << div << u"widthD"_s << int(Qt::Key_Return) << accepted;
    QTest::newRow("div, Escape in the height box") << div << u"HeightD"_s << int(Qt::Key_Escape) << rejected;
    QTest::newRow("div, Cancel") << div << u"Command2"_s << 0 << rejected;
}

void TestInsertDialogs::closes()
{
    QFETCH(MakeDialog, make);
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, result);

    // The dialogs have no parent, so the unique_ptr is their only owner. It deletes the dialog
    // even when a QCOMPARE returns early.
    std::unique_ptr<QDialog> dialog(make());
    // Key clicks reach only the active window, so the dialog is shown and activated before any key
    // is sent.
    QVERIFY(showActive(*dialog));
    // The spy is attached after showing, so only what the key or click causes is counted.
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    auto *target = child<QWidget>(*dialog, control);
    // A key of 0 marks a Cancel row: the control is a button to click, not a place for the focus.
    if (key == 0) {
        child<QAbstractButton>(*dialog, control)->click();
    } else {
        target->setFocus(Qt::OtherFocusReason);
        // Checking the focus first separates a control that refused focus from one that handled
        // the key wrongly.
        QCOMPARE(focusName(), control);
        QTest::keyClick(target, Qt::Key(key));
    }
    // Exactly one finished signal is allowed, and its argument must be the expected result code.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QCOMPARE(dialog->result(), result);
    // After accepting or rejecting, the dialog must also be hidden, not only report its result.
    QCOMPARE(dialog->isVisible(), false);
}

void TestInsertDialogs::tabOrder_data()
{
    QTest::addColumn<MakeDialog>("make");
    // Every list ends with its first name, so the run checks the order and also that Tab wraps
    // back to the start. A list of n names means n−1 Tab presses, five for the font dialog.
    QTest::addColumn<QStringList>("stops"); // from the first control round to it again

    // Each group of exclusive buttons (alignment, window, unit) is a single stop.

    QTest::newRow("font") << MakeDialog([] { return new FontForm(nullptr); })
                          << QStringList{u"FontN"_s, u"Color"_s, u"Size"_s, u"Command1"_s, u"Command2"_s, u"FontN"_s};
    // Tab in the text box moves on rather than typing a tab.
    QTest::newRow("paragraph") << MakeDialog([] { return new PForm(nullptr); })
                               << QStringList{u"Command3"_s, u"Command4"_s, u"Command5"_s, u"B"_s,
                                              u"I"_s,        u"U"_s,        u"Command2"_s, u"TextP"_s,
                                              u"FontN"_s,    u"Color"_s,    u"Size"_s,     u"Command6"_s,
                                              u"LeftA"_s,    u"Cancel_bnt"_s, u"InsFillIn"_s, u"Command3"_s};
    // The size and tip boxes are passed over while their check boxes are off.
    QTest::newRow("image, boxes off") << MakeDialog([] { return new ImgForm({}, {}, nullptr); })
                                      << QStringList{u"FileName"_s, u"Command1"_s, u"WH"_s,       u"BW"_s,
                                                     u"Tip"_s,      u"Command2"_s, u"Command3"_s, u"FileName"_s};
    // Clicking WH and Tip before showing enables Wi, He and TipText, which then join the chain
    // between the other controls as listed.
    QTest::newRow("image, boxes on") << MakeDialog([] {
        auto *dialog = new ImgForm({}, {}, nullptr);
        click(*dialog, u"WH"_s);
        click(*dialog, u"Tip"_s);
        return dialog;
    }) << QStringList{u"FileName"_s, u"Command1"_s, u"WH"_s,      u"BW"_s,       u"Wi"_s,
                      u"Tip"_s,      u"He"_s,       u"TipText"_s, u"Command2"_s, u"Command3"_s,
                      u"FileName"_s};
    QTest::newRow("link") << MakeDialog([] { return new LinkForm(QString(), {}, nullptr); })
                          << QStringList{u"LT"_s,     u"FileName"_s, u"Command1"_s, u"Wa"_s,       u"WaName"_s,
                                         u"OpThis"_s, u"Command3"_s, u"Command2"_s, u"LT"_s};
    QTest::newRow("div") << MakeDialog([] { return new DivForm(nullptr); })
                         << QStringList{u"widthD"_s, u"WT"_s,       u"HeightD"_s, u"HT"_s,
                                        u"Command1"_s, u"Command2"_s, u"widthD"_s};
}

void TestInsertDialogs::tabOrder()
{
    QFETCH(MakeDialog, make);
    QFETCH(QStringList, stops);

    std::unique_ptr<QDialog> dialog(make());
    QVERIFY(showActive(*dialog));
    // TabFocusReason makes the first stop take focus as if reached by Tab. This matters to widgets
    // such as QLineEdit, which select all their text on tab focus.
    child<QWidget>(*dialog, stops.first())->setFocus(Qt::TabFocusReason);
    QStringList visited{focusName()};
    for (qsizetype i = 1; i < stops.size(); ++i) {
        // Each Tab goes to whichever widget holds the focus now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, stops);
    // Tab must never close the dialog, even after a full round.
    QCOMPARE(dialog->isVisible(), true);
}

// ---- font dialog

void TestInsertDialogs::fontInput_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("size");
    QTest::addColumn<FontTagInput>("expected");

    // The first row of every list carries this text, as fontReopensWithDefaults also checks, so
    // three "none" picks give rows 0, 0, 0.
    const QString none = u"(по умолчанию)"_s;
    QTest::newRow("all at their defaults") << none << none << none << FontTagInput{0, 0, 0};
    // FontTagInput holds list row numbers, not the shown texts. Here Arial is expected at row 1,
    // Красный at row 4 and 12пт at row 3, so reordering a list changes what the dialog hands back.
    QTest::newRow("Arial, red, 12pt") << u"Arial"_s << u"Красный"_s << u"12пт"_s << FontTagInput{1, 4, 3};
    QTest::newRow("Tahoma alone") << u"Tahoma"_s << none << none << FontTagInput{6, 0, 0};
    QTest::newRow("colour alone") << none << u"Синий"_s << none << FontTagInput{0, 5, 0};
    // A missing entry makes findText fail in fontInput, so these rows catch a list that was cut
    // short.
    QTest::newRow("last row of each list") << u"Times New Roman"_s << u"Темно-розовый"_s << u"36пт"_s
                                           << FontTagInput{7, 11, 7};
}

void TestInsertDialogs::fontInput()
{
    QFETCH(QString, face);
    QFETCH(QString, colour);
    QFETCH(QString, size);
    QFETCH(FontTagInput, expected);

    FontForm dialog(nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // Each pair is a list's object name and the text of the row to pick in it.
    const std::pair<const char16_t *, QString> picks[] = {{u"FontN", face}, {u"Color", colour}, {u"Size", size}};
    for (const auto &[name, row] : picks) {
        auto *list = child<QComboBox>(dialog, QString::fromUtf16(name));
        // findText needs the whole row text and returns −1 when it is absent. QVERIFY2 then names
        // the missing text instead of setting row −1.
        const int index = list->findText(row);
        QVERIFY2(index >= 0, qPrintable(row));
        list->setCurrentIndex(index);
    }
    // Command1 is the Insert button. It accepts the dialog, and only after that is input() read.
    click(dialog, u"Command1"_s);

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.input(), expected);
}

void TestInsertDialogs::fontReopensWithDefaults()
{
    {
        // first lives in its own block, so it is destroyed before second is built. This shows that
        // nothing chosen in one dialog carries into the next.
        FontForm first(nullptr);
        child<QComboBox>(first, u"FontN"_s)->setCurrentIndex(2);
        child<QComboBox>(first, u"Color"_s)->setCurrentIndex(5);
        child<QComboBox>(first, u"Size"_s)->setCurrentIndex(6);
        click(first, u"Command1"_s);
        QCOMPARE(first.result(), int(QDialog::Accepted));
        // The extra parentheses keep the commas of the braced initialiser from splitting the
        // macro's arguments.
        QCOMPARE(first.input(), (FontTagInput{2, 5, 6}));
    }
    FontForm second(nullptr);
    QCOMPARE(second.input(), FontTagInput{});
    QCOMPARE(second.objectName(), u"font_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка шрифта для тега"_s);
    QCOMPARE(hasCloseBox(second), false);
    for (const QString &name : {u"FontN"_s, u"Color"_s, u"Size"_s}) {
        auto *list = child<QComboBox>(second, name);
        QCOMPARE(list->currentText(), u"(по умолчанию)"_s);
        // The lists are not editable, so only listed rows can be chosen and input() can always
        // report a row index.
        QCOMPARE(list->isEditable(), false);
    }
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Имя шрифта:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Цвет шрифта:"_s);
    QCOMPARE(child<QLabel>(second, u"Label3"_s)->text(), u"Размер шрифта:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Вставить"_s);
    // Being the default button is what lets Enter accept from the other controls, as the closes
    // rows check.
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), u"Отмена"_s);
}

// ---- paragraph composer

void TestInsertDialogs::paragraphEdits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("button");
    // The edit holds one character per line break, but the dialog hands each break back as CR LF.
    QTest::addColumn<QString>("expected"); // line breaks as the dialog hands them back
    // The caret is counted in the edit's own text, where a line break is one character.
    QTest::addColumn<int>("caret");        // just after what was inserted

    // Worked caret: "x" at position 1 is replaced by the four characters of "&lt;", so the caret
    // ends at 1 + 4 = 5. The next two rows give 1 + 4 = 5 and 2 + 6 = 8.
    QTest::newRow("< over x") << u"axb"_s << 1 << 2 << u"Command3"_s << u"a&lt;b"_s << 5;
    QTest::newRow("> at the caret") << u"ab"_s << 1 << 1 << u"Command4"_s << u"a&gt;b"_s << 5;
    QTest::newRow("quote at the end") << u"ab"_s << 2 << 2 << u"Command5"_s << u"ab&quot;"_s << 8;
    QTest::newRow("][ over a space") << u"one two"_s << 3 << 4 << u"Command2"_s << u"one#two"_s << 4;
    // The selected line break is replaced like any other character, leaving "a#b" with the caret
    // at 1 + 1 = 2.
    QTest::newRow("][ over a line break") << u"a\nb"_s << 1 << 2 << u"Command2"_s << u"a#b"_s << 2;
    // "word" at 2..6 becomes the eleven characters "<b>word</b>", so the caret lands at 2 + 11 =
    // 13. With no selection an empty pair of seven characters goes in, giving 1 + 7 = 8.
    QTest::newRow("bold over a word") << u"a word"_s << 2 << 6 << u"B"_s << u"a <b>word</b>"_s << 13;
    QTest::newRow("bold at the caret") << u"ab"_s << 1 << 1 << u"B"_s << u"a<b></b>b"_s << 8;
    // In the edit, "<i>x\ny</i>" is ten characters, so the caret is at 10, while input() returns
    // the break as CR LF.
    QTest::newRow("italic over two lines") << u"x\ny"_s << 0 << 3 << u"I"_s << u"<i>x\r\ny</i>"_s << 10;
    // With the anchor at 3 and the cursor at 1, the selection is "bc". The nine characters of
    // "<u>bc</u>" go in at 1, which puts the caret at 10.
    QTest::newRow("underline selected backwards") << u"abc"_s << 3 << 1 << u"U"_s << u"a<u>bc</u>"_s << 10;
    QTest::newRow("bold keeps a no-break space") << u"a\u00A0b"_s << 0 << 3 << u"B"_s << u"<b>a\u00A0b</b>"_s << 10;
    QTest::newRow("< beside a no-break space") << u"a\u00A0x"_s << 2 << 3 << u"Command3"_s << u"a\u00A0&lt;"_s << 6;
    // With all three lists at their defaults, the font button wraps the selection in a tag with no
    // attributes: 14 characters, so the caret is at 14.
    QTest::newRow("font button, lists at defaults") << u"x"_s << 0 << 1 << u"Command6"_s << u"<font>x</font>"_s
                                                    << 14;
}

void TestInsertDialogs::paragraphEdits()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, button);
    QFETCH(QString, expected);
    QFETCH(int, caret);

    PForm dialog(nullptr);
    // No edit button may close the dialog, so finished must stay at zero.
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    edit->setPlainText(text);
    // The dialog is never shown; the edits act through the text cursor, which works on a hidden
    // widget.
    selectInText(edit, start, end);
    click(dialog, button);

    QCOMPARE(dialog.input().text, expected);
    // Nothing stays selected after an insert, so a second press does not wrap the markup just
    // inserted.
    QCOMPARE(edit->textCursor().hasSelection(), false);
    QCOMPARE(edit->textCursor().position(), caret);
    QCOMPARE(finished.count(), 0);
}

void TestInsertDialogs::paragraphEditReturnsFocusToText()
{
    PForm dialog(nullptr);
    QVERIFY(showActive(dialog));
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    for (const QString &name : {u"B"_s, u"Command3"_s, u"Command6"_s}) {
        auto *button = child<QPushButton>(dialog, name);
        // Giving each button the focus first shows that the dialog moves the focus back, rather
        // than the edit never having lost it.
        button->setFocus();
        QCOMPARE(QApplication::focusWidget(), button);
        // A real mouse click can move the focus to the button, which click() would not.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
    }
    // Each insertion went in after the one before.
    QCOMPARE(dialog.input().text, u"<b></b>&lt;<font></font>"_s);
}

void TestInsertDialogs::paragraphKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    // true means the key accepted and hid the dialog; false means the dialog stayed open.
    QTest::addColumn<bool>("closes"); // accepted, or still open
    QTest::addColumn<ParagraphInput>("expected");

    // The text box holds "x" with the caret after it.
    QTest::newRow("Enter in the text box starts a line")
        << u"TextP"_s << int(Qt::Key_Return) << false << ParagraphInput{u"left"_s, u"x\r\n"_s};
    // The small buttons and the alignment buttons never take over Enter.
    QTest::newRow("Enter on the bold button inserts the paragraph")
        << u"B"_s << int(Qt::Key_Return) << true << ParagraphInput{u"left"_s, u"x"_s};
    // Enter on RightA accepts without pressing RightA, so the alignment stays left.
    QTest::newRow("Enter on an alignment button inserts the paragraph")
        << u"RightA"_s << int(Qt::Key_Return) << true << ParagraphInput{u"left"_s, u"x"_s};
    // Space presses the focused button as a click would. With no selection, B adds an empty pair
    // after "x".
    QTest::newRow("Space on the bold button wraps")
        << u"B"_s << int(Qt::Key_Space) << false << ParagraphInput{u"left"_s, u"x<b></b>"_s};
    QTest::newRow("Space on an alignment button presses it")
        << u"CenA"_s << int(Qt::Key_Space) << false << ParagraphInput{u"center"_s, u"x"_s};
}

void TestInsertDialogs::paragraphKeys()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(ParagraphInput, expected);

    PForm dialog(nullptr);
    QVERIFY(showActive(dialog));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    edit->setPlainText(u"x"_s);
    // The caret goes after "x", so any insertion or new line lands at the end.
    edit->moveCursor(QTextCursor::End);
    auto *target = child<QWidget>(dialog, control);
    target->setFocus(Qt::OtherFocusReason);
    // This confirms the focus arrived before the key is sent, as in closes.
    QCOMPARE(focusName(), control);
    QTest::keyClick(target, Qt::Key(key));

    QCOMPARE(accepted.count(), closes ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !closes);
    // input() is still read after acceptance, because an accepted dialog goes on reporting what it
    // held.
    QCOMPARE(dialog.input(), expected);
}

void TestInsertDialogs::paragraphButtonCaptionsInTheirStyle()
{
    PForm dialog(nullptr);
    const QFont bold = child<QPushButton>(dialog, u"B"_s)->font();
    const QFont italic = child<QPushButton>(dialog, u"I"_s)->font();
    const QFont underline = child<QPushButton>(dialog, u"U"_s)->font();
    QCOMPARE(child<QPushButton>(dialog, u"B"_s)->text(), u"Ж"_s);
    QCOMPARE(child<QPushButton>(dialog, u"I"_s)->text(), u"К"_s);
    QCOMPARE(child<QPushButton>(dialog, u"U"_s)->text(), u"Ч"_s);
    QCOMPARE(bold.bold(), true);
    QCOMPARE(bold.italic(), false);
    QCOMPARE(italic.bold(), true);
    QCOMPARE(italic.italic(), true);
    QCOMPARE(underline.bold(), true);
    QCOMPARE(underline.underline(), true);
    // paragraphEdits shows that Command2 replaces the selection with "#" and Command5 inserts
    // "&quot;"; these are their captions.
    QCOMPARE(child<QPushButton>(dialog, u"Command2"_s)->text(), u"]["_s);
    QCOMPARE(child<QPushButton>(dialog, u"Command5"_s)->text(), u"\""_s);
}

void TestInsertDialogs::paragraphInput_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ParagraphInput>("expected");

    QTest::newRow("left, Hello") << u"LeftA"_s << u"Hello"_s << ParagraphInput{u"left"_s, u"Hello"_s};
    // Turning "#" into a line break is left to the logic.
    QTest::newRow("center, hash as typed") << u"CenA"_s << u"one#two"_s << ParagraphInput{u"center"_s, u"one#two"_s};
    // An empty text is accepted with no notice.
    QTest::newRow("right, empty") << u"RightA"_s << QString() << ParagraphInput{u"right"_s, QString()};
    // Each "\n" becomes CR LF, so the blank line gives two pairs in a row.
    QTest::newRow("line breaks as CR LF") << u"LeftA"_s << u"a\nb\n\nc"_s
                                          << ParagraphInput{u"left"_s, u"a\r\nb\r\n\r\nc"_s};
    // Braces and character references pass through as typed; the dialog does not escape them.
    QTest::newRow("typed brace and reference as typed")
        << u"LeftA"_s << u"a{b &#169;"_s << ParagraphInput{u"left"_s, u"a{b &#169;"_s};
    QTest::newRow("no-break space kept") << u"LeftA"_s << u"a\u00A0b"_s << ParagraphInput{u"left"_s, u"a\u00A0b"_s};
    QTest::newRow("Cyrillic and a tab") << u"RightA"_s << u"кот\tпёс"_s << ParagraphInput{u"right"_s, u"кот\tпёс"_s};
}

void TestInsertDialogs::paragraphInput()
{
    QFETCH(QString, alignment);
    QFETCH(QString, text);
    QFETCH(ParagraphInput, expected);

    PForm dialog(nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPlainTextEdit>(dialog, u"TextP"_s)->setPlainText(text);
    click(dialog, alignment);
    // InsFillIn is the composer's default Insert button, as paragraphCancelThenReopen checks.
    click(dialog, u"InsFillIn"_s);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.input(), expected);
}

void TestInsertDialogs::paragraphFontThenInsert()
{
    PForm dialog(nullptr);
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    edit->setPlainText(u"Red word"_s);
    // Positions 4..8 select "word" in "Red word".
    selectInText(edit, 4, 8);
    // Colour row 4 is the row that gives the FF0000 colour shown in the expected text.
    child<QComboBox>(dialog, u"Color"_s)->setCurrentIndex(4);
    click(dialog, u"Command6"_s);
    // "{" stands in for "#" in the composer, so that the logic's "#" line
    // breaks leave the colour alone.
    QCOMPARE(edit->toPlainText(), u"Red <font color=\"{FF0000\">word</font>"_s);
    click(dialog, u"InsFillIn"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // input() hands back the "{" unchanged, as it hands back a typed "#".
    QCOMPARE(dialog.input(), (ParagraphInput{u"left"_s, u"Red <font color=\"{FF0000\">word</font>"_s}));
}

void TestInsertDialogs::paragraphAlignmentButtonsStayDown()
{
    PForm dialog(nullptr);
    auto *left = child<QPushButton>(dialog, u"LeftA"_s);
    auto *centre = child<QPushButton>(dialog, u"CenA"_s);
    auto *right = child<QPushButton>(dialog, u"RightA"_s);
    QCOMPARE(left->text(), u"Слева"_s);
    QCOMPARE(centre->text(), u"По центру"_s);
    QCOMPARE(right->text(), u"Справа"_s);
    // LeftA starts down, which matches the "left" that input() reports for a fresh dialog.
    QCOMPARE(left->isChecked(), true);
    QCOMPARE(dialog.input().alignmentWord, u"left"_s);

    click(dialog, u"RightA"_s);
    // The buttons are exclusive: pressing one releases the others.
    QCOMPARE(left->isChecked(), false);
    QCOMPARE(right->isChecked(), true);
    QCOMPARE(dialog.input().alignmentWord, u"right"_s);
    // Pressing the button that is down keeps it down.
    click(dialog, u"RightA"_s);
    QCOMPARE(right->isChecked(), true);
    QCOMPARE(dialog.input().alignmentWord, u"right"_s);
    click(dialog, u"CenA"_s);
    QCOMPARE(centre->isChecked(), true);
    QCOMPARE(right->isChecked(), false);
    QCOMPARE(left->isChecked(), false);
    QCOMPARE(dialog.input().alignmentWord, u"center"_s);
    // Going back to LeftA releases CenA. The buttons map to the words left, center and right.
    click(dialog, u"LeftA"_s);
    QCOMPARE(centre->isChecked(), false);
    QCOMPARE(dialog.input().alignmentWord, u"left"_s);
}

void TestInsertDialogs::paragraphCancelThenReopen()
{
    {
        PForm first(nullptr);
        QSignalSpy rejected(&first, &QDialog::rejected);
        // The cancelled dialog changes its text, its alignment and a list, so each kind of control
        // is shown to start fresh afterwards.
        child<QPlainTextEdit>(first, u"TextP"_s)->setPlainText(u"draft"_s);
        click(first, u"RightA"_s);
        child<QComboBox>(first, u"Size"_s)->setCurrentIndex(3);
        click(first, u"Cancel_bnt"_s);
        // Cancel emits rejected exactly once.
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(first.result(), int(QDialog::Rejected));
    }

    PForm second(nullptr);
    QCOMPARE(second.input(), ParagraphInput{});
    QCOMPARE(second.objectName(), u"p_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка абзаца"_s);
    QCOMPARE(hasCloseBox(second), false);
    QCOMPARE(child<QPlainTextEdit>(second, u"TextP"_s)->toPlainText(), QString());
    // The alignment is back to LeftA.
    QCOMPARE(child<QPushButton>(second, u"LeftA"_s)->isChecked(), true);
    QCOMPARE(child<QPushButton>(second, u"RightA"_s)->isChecked(), false);
    // Every list is back to row 0.
    for (const QString &name : {u"FontN"_s, u"Color"_s, u"Size"_s})
        QCOMPARE(child<QComboBox>(second, name)->currentIndex(), 0);
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Текст:"_s);
    QCOMPARE(child<QPushButton>(second, u"InsFillIn"_s)->text(), u"Вставка"_s);
    QCOMPARE(child<QPushButton>(second, u"InsFillIn"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Cancel_bnt"_s)->text(), u"Отмена"_s);
}

// ---- image dialog

void TestInsertDialogs::imageInput_data()
{
    QTest::addColumn<bool>("sizeOn");
    QTest::addColumn<bool>("tipOn");
    QTest::addColumn<QString>("typedBorder");
    QTest::addColumn<QString>("border");

    // The border comes back as the typed string, "0" included.
    QTest::newRow("size off, tip off") << false << false << u"0"_s << u"0"_s;
    QTest::newRow("size on, tip off") << true << false << u"2"_s << u"2"_s;
    QTest::newRow("size off, tip on") << false << true << u"0"_s << u"0"_s;
    QTest::newRow("size on, tip on, five digits") << true << true << u"12345"_s << u"12345"_s;
    // BW has a maxLength of 5, as imageReopensWithDefaults checks, so the sixth keystroke is
    // dropped and "12345" remains.
    QTest::newRow("border box takes five characters") << false << false << u"123456"_s << u"12345"_s;
}

void TestInsertDialogs::imageInput()
{
    QFETCH(bool, sizeOn);
    QFETCH(bool, tipOn);
    QFETCH(QString, typedBorder);
    QFETCH(QString, border);

    // There is one answer, which the Browse click below takes, leaving the script empty.
    BrowseScript files{{u"C:\\My Pictures\\cat.gif"_s}};
    ImgForm dialog(CheckImage, files.browse(), nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    click(dialog, u"Command1"_s);
    auto *borderBox = child<QLineEdit>(dialog, u"BW"_s);
    // BW starts with "0", as imageReopensWithDefaults checks, so it is cleared before typing.
    borderBox->clear();
    QTest::keyClicks(borderBox, typedBorder);
    // Width, height and tip are typed while their boxes are on; switching a
    // box off again keeps what it holds.
    click(dialog, u"WH"_s);
    QTest::keyClicks(child<QLineEdit>(dialog, u"Wi"_s), u"100"_s);
    QTest::keyClicks(child<QLineEdit>(dialog, u"He"_s), u"50"_s);
    click(dialog, u"Tip"_s);
    QTest::keyClicks(child<QLineEdit>(dialog, u"TipText"_s), u"A cat"_s);
    // setChecked sets the final state directly. The boxes were switched on by click earlier, so
    // width, height and tip were typed while their boxes were enabled.
    child<QCheckBox>(dialog, u"WH"_s)->setChecked(sizeOn);
    child<QCheckBox>(dialog, u"Tip"_s)->setChecked(tipOn);
    click(dialog, u"Command2"_s);

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(files.calls, 1);
    const ImageTagInput input = dialog.input();
    QCOMPARE(input.path, u"C:\\My Pictures\\cat.gif"_s); // as chosen: the logic makes the URL
    QCOMPARE(input.border, border);
    QCOMPARE(input.sizeOn, sizeOn);
    // Width, height and tip text come back whatever the check boxes say; sizeOn and tipOn carry
    // the switches.
    QCOMPARE(input.width, u"100"_s);
    QCOMPARE(input.height, u"50"_s);
    QCOMPARE(input.tipOn, tipOn);
    QCOMPARE(input.tipText, u"A cat"_s);
}

void TestInsertDialogs::imageWithoutFileKeepsDialogOpen()
{
    // The script has no answers and Browse is not clicked before Insert, so no picture is chosen
    // when Insert is pressed.
    BrowseScript files;
    ImgForm dialog(CheckImage, files.browse(), nullptr);
    QVERIFY(showActive(dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    child<QLineEdit>(dialog, u"BW"_s)->setText(u"2"_s);
    click(dialog, u"WH"_s);
    child<QLineEdit>(dialog, u"Wi"_s)->setText(u"10"_s);
    child<QLineEdit>(dialog, u"He"_s)->setText(u"20"_s);
    click(dialog, u"Tip"_s);
    child<QLineEdit>(dialog, u"TipText"_s)->setText(u"tip"_s);

    // Records what the notice showed, because the box is gone by the time click() returns.
    struct {
        int count = 0;
        QString text;
        QString title;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QWidget *parent = nullptr;
    } shown;
    // The function receives the modal widget. Anything other than a QMessageBox is closed so that
    // the test cannot hang, and the box itself is answered with OK so that the dialog's code can
    // go on.
    guard.expect([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            modal->close();
            return;
        }
        ++shown.count;
        shown.text = box->text();
        shown.title = box->windowTitle();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.parent = box->parentWidget();
        box->button(QMessageBox::Ok)->click();
    });
    // Command2 is Insert, pressed here with no picture chosen.
    click(dialog, u"Command2"_s);

    QCOMPARE(shown.count, 1);
    QCOMPARE(shown.text, u"Выберите рисунок!"_s);
    QCOMPARE(shown.title, u"Вставка рисунка"_s);
    QCOMPARE(shown.icon, QMessageBox::Critical);
    QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The notice's parent is the image dialog itself.
    QCOMPARE(shown.parent, static_cast<QWidget *>(&dialog));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(dialog.isVisible(), true);
    // Checks that every entry survived and that Wi and TipText stay enabled. It runs once before a
    // picture is chosen and once after.
    const auto entriesKept = [&dialog](const QString &path) {
        const ImageTagInput input = dialog.input();
        QCOMPARE(input.path, path);
        QCOMPARE(input.border, u"2"_s);
        QCOMPARE(input.sizeOn, true);
        QCOMPARE(input.width, u"10"_s);
        QCOMPARE(input.height, u"20"_s);
        QCOMPARE(input.tipOn, true);
        QCOMPARE(input.tipText, u"tip"_s);
        QCOMPARE(child<QLineEdit>(dialog, u"Wi"_s)->isEnabled(), true);
        QCOMPARE(child<QLineEdit>(dialog, u"TipText"_s)->isEnabled(), true);
    };
    entriesKept(QString());
    // A QCOMPARE inside the lambda returns only from the lambda, so a failure there is checked
    // here to stop before the second half.
    if (QTest::currentTestFailed())
        return;

    // The user can still browse and insert; no second notice appears.
    files.answers << u"/pics/a.png"_s;
    click(dialog, u"Command1"_s);
    click(dialog, u"Command2"_s);
    // With a picture chosen, the same Insert now accepts.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(shown.count, 1);
    entriesKept(u"/pics/a.png"_s);
}

void TestInsertDialogs::imageBrowseCancelledKeepsName()
{
    // The second answer is empty, so the second Browse counts as cancelled.
    BrowseScript files{{u"/pics/first.gif"_s, QString()}};
    ImgForm dialog(CheckImage, files.browse(), nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *fileName = child<QLineEdit>(dialog, u"FileName"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), u"/pics/first.gif"_s);
    click(dialog, u"Command1"_s);
    // A cancelled Browse leaves the name from the first Browse in place.
    QCOMPARE(fileName->text(), u"/pics/first.gif"_s);
    // Both clicks reached the browse function, so the kept name does not come from a skipped call.
    QCOMPARE(files.calls, 2);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(dialog.input().path, u"/pics/first.gif"_s);
}

void TestInsertDialogs::imageCheckBoxesEnableTheirBoxes()
{
    // Both function arguments are left empty; this test never browses or inserts.
    ImgForm dialog({}, {}, nullptr);
    auto *sizeOn = child<QCheckBox>(dialog, u"WH"_s);
    auto *tipOn = child<QCheckBox>(dialog, u"Tip"_s);
    // Label3 and Label4 are enabled and disabled together with Wi and He.
    const QList<QWidget *> sizeControls = {child<QWidget>(dialog, u"Label3"_s), child<QWidget>(dialog, u"Label4"_s),
                                           child<QWidget>(dialog, u"Wi"_s), child<QWidget>(dialog, u"He"_s)};
    auto *tipText = child<QLineEdit>(dialog, u"TipText"_s);

    for (QWidget *widget : sizeControls)
        QCOMPARE(widget->isEnabled(), false);
    QCOMPARE(tipText->isEnabled(), false);

    // A real mouse click checks that the box reacts to the user, not only to click().
    QTest::mouseClick(sizeOn, Qt::LeftButton);
    for (QWidget *widget : sizeControls)
        QCOMPARE(widget->isEnabled(), true);
    QCOMPARE(tipText->isEnabled(), false);
    child<QLineEdit>(dialog, u"Wi"_s)->setText(u"7"_s);
    sizeOn->click();
    for (QWidget *widget : sizeControls)
        QCOMPARE(widget->isEnabled(), false);
    // Switching the box off disables the width box but keeps the typed "7".
    QCOMPARE(child<QLineEdit>(dialog, u"Wi"_s)->text(), u"7"_s);

    tipOn->click();
    QCOMPARE(tipText->isEnabled(), true);
    // The tip check box changes only TipText; the size controls stay as WH left them.
    QCOMPARE(child<QWidget>(dialog, u"Wi"_s)->isEnabled(), false);
    tipText->setText(u"tip"_s);
    tipOn->click();
    QCOMPARE(tipText->isEnabled(), false);
    QCOMPARE(tipText->text(), u"tip"_s);
}

void TestInsertDialogs::imageReopensWithDefaults()
{
    // The script sits outside the block, so second sees the call made by first.
    BrowseScript files{{u"/a.gif"_s}};
    {
        ImgForm first(CheckImage, files.browse(), nullptr);
        click(first, u"Command1"_s);
        child<QCheckBox>(first, u"WH"_s)->setChecked(true);
        child<QLineEdit>(first, u"BW"_s)->setText(u"3"_s);
        // Command3 cancels the image dialog.
        click(first, u"Command3"_s);
        QCOMPARE(first.result(), int(QDialog::Rejected));
    }

    ImgForm second(CheckImage, files.browse(), nullptr);
    QCOMPARE(files.calls, 1); // opening does not browse
    const ImageTagInput input = second.input();
    QCOMPARE(input.path, QString());
    // A fresh border is "0", not empty.
    QCOMPARE(input.border, u"0"_s);
    QCOMPARE(input.sizeOn, false);
    QCOMPARE(input.width, QString());
    QCOMPARE(input.height, QString());
    QCOMPARE(input.tipOn, false);
    QCOMPARE(input.tipText, QString());

    QCOMPARE(second.objectName(), u"img_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка рисунка"_s);
    QCOMPARE(hasCloseBox(second), false);
    auto *fileName = child<QLineEdit>(second, u"FileName"_s);
    // FileName is read only, so a path can come only from Browse.
    QCOMPARE(fileName->isReadOnly(), true);
    QCOMPARE(child<QLineEdit>(second, u"BW"_s)->maxLength(), 5);
    QCOMPARE(child<QLineEdit>(second, u"Wi"_s)->isEnabled(), false);
    QCOMPARE(child<QLineEdit>(second, u"TipText"_s)->isEnabled(), false);
    QCOMPARE(child<QCheckBox>(second, u"WH"_s)->text(), u"Задать размеры:"_s);
    QCOMPARE(child<QCheckBox>(second, u"Tip"_s)->text(), u"Текст подсказки:"_s);
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Расположение:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Размер границы:"_s);
    QCOMPARE(child<QLabel>(second, u"Label3"_s)->text(), u"Ширина:"_s);
    QCOMPARE(child<QLabel>(second, u"Label4"_s)->text(), u"Высота:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Обзор"_s);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), u"Вставить"_s);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command3"_s)->text(), u"Отмена"_s);
}

// ---- link dialog

void TestInsertDialogs::linkOffersItsText_data()
{
    QTest::addColumn<QString>("offered");

    QTest::newRow("a word") << u"Index"_s;
    QTest::newRow("nothing") << QString();
    // Spaces around the text are kept as given.
    QTest::newRow("Cyrillic with outer spaces") << u"  Главная страница "_s;
    // Markup characters are shown and returned as plain text, neither escaped nor unescaped.
    QTest::newRow("markup characters stay plain") << u"<b>a & b</b> &amp;"_s;
}

void TestInsertDialogs::linkOffersItsText()
{
    QFETCH(QString, offered);

    LinkForm dialog(offered, {}, nullptr);
    auto *linkText = child<QLineEdit>(dialog, u"LT"_s);
    QCOMPARE(linkText->text(), offered);
    // input() reports the offered text before anything is typed.
    QCOMPARE(dialog.input().linkText, offered);

    // What the user types instead is what comes back.
    // (QTest types Latin-1 only; insert() replaces the selection as typing would.)
    linkText->selectAll();
    linkText->insert(u"Главная"_s);
    // Command2 is the link dialog's accept button.
    click(dialog, u"Command2"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.input().linkText, u"Главная"_s);
}

void TestInsertDialogs::linkKeepsALongTextWhole()
{
    // Longer than a line box keeps by default; the last character differs so
    // that a cut shows even if only the length were kept.
    const QString offered = QString(39999, u'w') + u'Я';
    // 39999 copies of 'w' plus 'Я' make 40000 characters, which is above QLineEdit's default
    // maxLength of 32767.
    LinkForm dialog(offered, {}, nullptr);
    QCOMPARE(child<QLineEdit>(dialog, u"LT"_s)->text().size(), offered.size());
    click(dialog, u"Command2"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.input().linkText, offered);
}

void TestInsertDialogs::linkInput_data()
{
    QTest::addColumn<QString>("file"); // empty: Browse is not used
    QTest::addColumn<bool>("bookmarkOn");
    QTest::addColumn<bool>("newWindow");

    QTest::newRow("this document, this window") << QString() << false << false;
    QTest::newRow("this document, bookmark, new window") << QString() << true << true;
    // With the bookmark off, the typed name still comes back.
    QTest::newRow("file, bookmark off keeps the name") << u"C:\\Web Site\\index.html"_s << false << false;
    QTest::newRow("Unix file, bookmark, new window") << u"/srv/Web Site/index.html"_s << true << true;
}

void TestInsertDialogs::linkInput()
{
    QFETCH(QString, file);
    QFETCH(bool, bookmarkOn);
    QFETCH(bool, newWindow);

    // The script holds only the row's file. An empty file is never used, because Browse is
    // skipped.
    BrowseScript files{{file}};
    LinkForm dialog(u"Index"_s, files.browse(), nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    if (!file.isEmpty())
        click(dialog, u"Command1"_s);
    child<QCheckBox>(dialog, u"Wa"_s)->setChecked(bookmarkOn);
    // WaName takes typing whatever Wa says; linkReopensWithDefaults checks that it is enabled.
    QTest::keyClicks(child<QLineEdit>(dialog, u"WaName"_s), u"part2"_s);
    // Only one radio button is clicked; OpThis is already on in a fresh dialog.
    click(dialog, newWindow ? u"NewWin"_s : u"OpThis"_s);
    click(dialog, u"Command2"_s);

    QCOMPARE(accepted.count(), 1);
    const LinkTagInput input = dialog.input();
    // Without Browse, fileText is kThisDocument. A browsed path comes back as chosen, in Windows
    // or Unix form alike.
    QCOMPARE(input.fileText, file.isEmpty() ? kThisDocument : file);
    QCOMPARE(input.bookmarkOn, bookmarkOn);
    QCOMPARE(input.bookmarkName, u"part2"_s);
    QCOMPARE(input.newWindow, newWindow);
    QCOMPARE(input.linkText, u"Index"_s);
}

void TestInsertDialogs::linkBrowse()
{
    BrowseScript files{{QString(), u"/site/a.htm"_s, QString()}};
    LinkForm dialog(QString(), files.browse(), nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *fileName = child<QLineEdit>(dialog, u"FileName"_s);
    // The first Browse is cancelled before any file was chosen, so the name box keeps its starting
    // text.
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), kThisDocument);
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), u"/site/a.htm"_s);
    click(dialog, u"Command1"_s);
    // The third, cancelled Browse keeps the path from the second.
    QCOMPARE(fileName->text(), u"/site/a.htm"_s);
    QCOMPARE(files.calls, 3);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(dialog.input().fileText, u"/site/a.htm"_s);
}

void TestInsertDialogs::linkReopensWithDefaults()
{
    // The script sits outside the block, so second sees the one call made by first.
    BrowseScript files{{u"/x.html"_s}};
    {
        LinkForm first(u"abc"_s, files.browse(), nullptr);
        click(first, u"Command1"_s);
        click(first, u"NewWin"_s);
        child<QCheckBox>(first, u"Wa"_s)->setChecked(true);
        child<QLineEdit>(first, u"WaName"_s)->setText(u"top"_s);
        // Command3 cancels the link dialog after every control was changed.
        click(first, u"Command3"_s);
        QCOMPARE(first.result(), int(QDialog::Rejected));
    }

    LinkForm second(QString(), files.browse(), nullptr);
    QCOMPARE(files.calls, 1); // opening does not browse
    const LinkTagInput input = second.input();
    QCOMPARE(input.fileText, kThisDocument);
    QCOMPARE(input.bookmarkOn, false);
    QCOMPARE(input.bookmarkName, QString());
    QCOMPARE(input.newWindow, false);
    QCOMPARE(input.linkText, QString());

    QCOMPARE(second.objectName(), u"link_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка ссылки"_s);
    QCOMPARE(hasCloseBox(second), false);
    QCOMPARE(child<QLineEdit>(second, u"FileName"_s)->text(), u"(этот документ)"_s);
    QCOMPARE(child<QLineEdit>(second, u"FileName"_s)->isReadOnly(), true);
    QCOMPARE(child<QCheckBox>(second, u"Wa"_s)->text(), u"Закладка"_s);
    // The bookmark box can be typed in before its check box is ticked.
    QCOMPARE(child<QLineEdit>(second, u"WaName"_s)->isEnabled(), true);
    QCOMPARE(child<QRadioButton>(second, u"OpThis"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(second, u"NewWin"_s)->isChecked(), false);
    QCOMPARE(child<QRadioButton>(second, u"OpThis"_s)->text(), u"этом окне"_s);
    QCOMPARE(child<QRadioButton>(second, u"NewWin"_s)->text(), u"новом окне"_s);
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Имя файла:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Открыть ссылку в"_s);
    QCOMPARE(child<QLabel>(second, u"Label3"_s)->text(), u"Текст ссылки:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Обзор"_s);
    // "ОК" in Cyrillic letters, not the Latin "OK".
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), QString(QChar(0x041E)) + QChar(0x041A));
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command3"_s)->text(), u"Отмена"_s);
}

// ---- DIV dialog

void TestInsertDialogs::divInput_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("widthUnit");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("heightUnit");
    QTest::addColumn<DivInput>("expected");

    // The expected units show that WT and HT are the pixel buttons and WP and HP the percent
    // buttons.
    QTest::newRow("100 pixels, 50 percent") << u"100"_s << u"WT"_s << u"50"_s << u"HP"_s
                                            << DivInput{u"100"_s, DivUnit::Pixels, u"50"_s, DivUnit::Percent};
    QTest::newRow("80 percent, no height") << u"80"_s << u"WP"_s << QString() << u"HT"_s
                                           << DivInput{u"80"_s, DivUnit::Percent, QString(), DivUnit::Pixels};
    QTest::newRow("both empty, both percent") << QString() << u"WP"_s << QString() << u"HP"_s
                                              << DivInput{QString(), DivUnit::Percent, QString(), DivUnit::Percent};
    // A single space comes back untrimmed.
    QTest::newRow("height of one space kept") << QString() << u"WT"_s << u" "_s << u"HT"_s
                                              << DivInput{QString(), DivUnit::Pixels, u" "_s, DivUnit::Pixels};
    // Sizes are not checked as numbers, so "1e3 " and "-5" pass through unchanged.
    QTest::newRow("sizes as typed, not numbers") << u"1e3 "_s << u"WT"_s << u"-5"_s << u"HP"_s
                                                 << DivInput{u"1e3 "_s, DivUnit::Pixels, u"-5"_s, DivUnit::Percent};
}

void TestInsertDialogs::divInput()
{
    QFETCH(QString, width);
    QFETCH(QString, widthUnit);
    QFETCH(QString, height);
    QFETCH(QString, heightUnit);
    QFETCH(DivInput, expected);

    DivForm dialog(nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // keyClicks types into the hidden box; an empty string types nothing.
    QTest::keyClicks(child<QLineEdit>(dialog, u"widthD"_s), width);
    QTest::keyClicks(child<QLineEdit>(dialog, u"HeightD"_s), height);
    // Clicking a unit that is already on, as WT and HT are at the start, leaves it on.
    click(dialog, widthUnit);
    click(dialog, heightUnit);
    click(dialog, u"Command1"_s);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.input(), expected);
}

void TestInsertDialogs::divUnitGroupsAreIndependent()
{
    DivForm dialog(nullptr);
    click(dialog, u"WP"_s);
    click(dialog, u"HP"_s);
    QCOMPARE(child<QRadioButton>(dialog, u"WP"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(dialog, u"WT"_s)->isChecked(), false);
    QCOMPARE(child<QRadioButton>(dialog, u"HP"_s)->isChecked(), true);
    click(dialog, u"HT"_s);
    QCOMPARE(child<QRadioButton>(dialog, u"WP"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(dialog, u"HP"_s)->isChecked(), false);
    // Qt groups auto-exclusive radio buttons by parent widget. With the width buttons in Frame1
    // and the height buttons in Frame2, one pair cannot release the other.
    QCOMPARE(child<QRadioButton>(dialog, u"WT"_s)->parentWidget(), child<QWidget>(dialog, u"Frame1"_s));
    QCOMPARE(child<QRadioButton>(dialog, u"HT"_s)->parentWidget(), child<QWidget>(dialog, u"Frame2"_s));

    child<QLineEdit>(dialog, u"widthD"_s)->setText(u"5"_s);
    child<QLineEdit>(dialog, u"HeightD"_s)->setText(u"6"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Width keeps the percent unit chosen first, and height keeps the pixel unit chosen last.
    QCOMPARE(dialog.input(), (DivInput{u"5"_s, DivUnit::Percent, u"6"_s, DivUnit::Pixels}));
}

void TestInsertDialogs::divCancelThenReopen()
{
    {
        DivForm first(nullptr);
        QSignalSpy rejected(&first, &QDialog::rejected);
        // Only the width text and both units are changed before Cancel; the next dialog must show
        // none of it.
        child<QLineEdit>(first, u"widthD"_s)->setText(u"100"_s);
        click(first, u"WP"_s);
        click(first, u"HP"_s);
        click(first, u"Command2"_s);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(first.result(), int(QDialog::Rejected));
    }

    DivForm second(nullptr);
    QCOMPARE(second.input(), DivInput{});
    QCOMPARE(second.objectName(), u"div_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка DIV-поля"_s);
    QCOMPARE(hasCloseBox(second), false);
    QCOMPARE(child<QLineEdit>(second, u"widthD"_s)->text(), QString());
    QCOMPARE(child<QLineEdit>(second, u"HeightD"_s)->text(), QString());
    // Both units are back to pixels.
    QCOMPARE(child<QRadioButton>(second, u"WT"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(second, u"HT"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(second, u"WT"_s)->text(), u"Точек"_s);
    QCOMPARE(child<QRadioButton>(second, u"WP"_s)->text(), u"Процентов"_s);
    QCOMPARE(child<QRadioButton>(second, u"HT"_s)->text(), u"Точек"_s);
    QCOMPARE(child<QRadioButton>(second, u"HP"_s)->text(), u"Процентов"_s);
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Ширина:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Высота:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Вставить"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), u"Отмена"_s);
}

// QTEST_MAIN supplies main(), creating the widget application object and running the test slots.
// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestInsertDialogs)
#include "test_insert_dialogs.moc"
