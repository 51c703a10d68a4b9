// The Insert menu's dialogs driven through their real widgets, with a
// scripted toolkit standing in for the main window.

#include "div_form.h"
#include "fake_toolkit.h"
#include "file_links.h"
#include "font_form.h"
#include "img_form.h"
#include "link_form.h"
#include "p_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// A toolkit with one active document window holding the given text.
struct Desk {
    FakeToolkit toolkit{QString()};
    FakeWindow *window = nullptr;

    explicit Desk(const QByteArray &text = QByteArray())
    {
        window = static_cast<FakeWindow *>(toolkit.createDocumentWindow(DocumentKind::Html));
        toolkit.activateDocumentWindow(window);
        window->box.setText(text);
    }
    MemoryTextBox &box() { return window->box; }
};

template <typename T> T *child(QWidget &dialog, const QString &name)
{
    T *widget = dialog.findChild<T *>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

void click(QWidget &dialog, const QString &buttonName)
{
    child<QAbstractButton>(dialog, buttonName)->click();
}

// Selects characters [start, end) of a plain text edit.
void selectInText(QPlainTextEdit *edit, int start, int end)
{
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

bool hasCloseBox(const QWidget &dialog)
{
    return dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint);
}

} // namespace

class TestInsertDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fontInsert_data();
    void fontInsert();
    void fontReadsSelectionWhenPressed();
    void fontCancelLeavesDocument();
    void fontReopensWithDefaults();

    void paragraphEdits_data();
    void paragraphEdits();
    void paragraphEditReturnsFocusToText();
    void paragraphButtonCaptionsInTheirStyle();
    void paragraphInsert_data();
    void paragraphInsert();
    void paragraphFontThenInsert();
    void paragraphAlignmentButtonsStayDown();
    void paragraphCancelThenReopen();

    void imageInsert_data();
    void imageInsert();
    void imageWithoutFileKeepsDialogOpen();
    void imageBrowseCancelledKeepsName();
    void imageCheckBoxesEnableTheirBoxes();
    void imageReopensWithDefaults();

    void linkTakesSelectionAtOpening();
    void linkKeepsALongSelectionWhole();
    void linkInsert_data();
    void linkInsert();
    void linkBrowse();
    void linkReopensWithDefaults();

    void divInsert_data();
    void divInsert();
    void divUnitGroupsAreIndependent();
    void divCancelThenReopen();
};

// ---- font dialog

void TestInsertDialogs::fontInsert_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<int>("caret"); // used when nothing is selected
    QTest::addColumn<int>("face");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("defaults around a word") << "a word here"_ba << "word"_ba << 0 << 0 << 0 << 0
                                            << "a <font>word</font> here"_ba;
    QTest::newRow("Arial, red, 12pt") << "abc"_ba << "abc"_ba << 0 << 1 << 4 << 3
                                      << "<font face=\"Arial\" color=\"#FF0000\" size=\"3\">abc</font>"_ba;
    QTest::newRow("Tahoma at the caret") << "abc"_ba << QByteArray() << 2 << 6 << 0 << 0
                                         << "ab<font face=\"Tahoma\"></font>c"_ba;
    QTest::newRow("Cyrillic selection over two lines")
        << "x кот\r\nпёс y"_ba << "кот\r\nпёс"_ba << 0 << 0 << 0 << 7
        << "x <font size=\"7\">кот\r\nпёс</font> y"_ba;
}

void TestInsertDialogs::fontInsert()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, selected);
    QFETCH(int, caret);
    QFETCH(int, face);
    QFETCH(int, colour);
    QFETCH(int, size);
    QFETCH(QByteArray, expected);

    Desk desk(text);
    if (selected.isEmpty())
        desk.box().setCaret(caret);
    else
        desk.box().selectText(selected);
    FontForm dialog(desk.toolkit, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QComboBox>(dialog, u"FontN"_s)->setCurrentIndex(face);
    child<QComboBox>(dialog, u"Color"_s)->setCurrentIndex(colour);
    child<QComboBox>(dialog, u"Size"_s)->setCurrentIndex(size);
    click(dialog, u"Command1"_s);

    QCOMPARE(desk.box().text(), expected);
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(desk.window->modified(), false);
}

void TestInsertDialogs::fontReadsSelectionWhenPressed()
{
    Desk desk("one two"_ba);
    desk.box().selectText("one"_ba);
    FontForm dialog(desk.toolkit, nullptr);
    desk.box().selectText("two"_ba);
    click(dialog, u"Command1"_s);
    QCOMPARE(desk.box().text(), "one <font>two</font>"_ba);
}

void TestInsertDialogs::fontCancelLeavesDocument()
{
    Desk desk("a word here"_ba);
    desk.box().selectText("word"_ba);
    FontForm dialog(desk.toolkit, nullptr);
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    child<QComboBox>(dialog, u"FontN"_s)->setCurrentIndex(3);
    click(dialog, u"Command2"_s);
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(desk.box().text(), "a word here"_ba);
    QCOMPARE(desk.box().selectedText(), "word"_ba);
}

void TestInsertDialogs::fontReopensWithDefaults()
{
    Desk desk("abc"_ba);
    {
        FontForm first(desk.toolkit, nullptr);
        child<QComboBox>(first, u"FontN"_s)->setCurrentIndex(2);
        child<QComboBox>(first, u"Color"_s)->setCurrentIndex(5);
        child<QComboBox>(first, u"Size"_s)->setCurrentIndex(6);
        click(first, u"Command1"_s);
    }
    FontForm second(desk.toolkit, nullptr);
    QCOMPARE(second.objectName(), u"font_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка шрифта для тега"_s);
    QCOMPARE(hasCloseBox(second), false);
    for (const QString &name : {u"FontN"_s, u"Color"_s, u"Size"_s}) {
        auto *list = child<QComboBox>(second, name);
        QCOMPARE(list->currentText(), u"(по умолчанию)"_s);
        QCOMPARE(list->isEditable(), false);
    }
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Имя шрифта:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Цвет шрифта:"_s);
    QCOMPARE(child<QLabel>(second, u"Label3"_s)->text(), u"Размер шрифта:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Вставить"_s);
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
    QTest::addColumn<QString>("expected");

    QTest::newRow("< over x") << u"axb"_s << 1 << 2 << u"Command3"_s << u"a&lt;b"_s;
    QTest::newRow("> at the caret") << u"ab"_s << 1 << 1 << u"Command4"_s << u"a&gt;b"_s;
    QTest::newRow("quote at the end") << u"ab"_s << 2 << 2 << u"Command5"_s << u"ab&quot;"_s;
    QTest::newRow("][ over a word") << u"one two"_s << 3 << 4 << u"Command2"_s << u"one#two"_s;
    QTest::newRow("bold over word") << u"a word"_s << 2 << 6 << u"B"_s << u"a <b>word</b>"_s;
    QTest::newRow("bold at the caret") << u"ab"_s << 1 << 1 << u"B"_s << u"a<b></b>b"_s;
    QTest::newRow("italic over two lines") << u"x\ny"_s << 0 << 3 << u"I"_s << u"<i>x\ny</i>"_s;
    QTest::newRow("underline selected backwards") << u"abc"_s << 3 << 1 << u"U"_s << u"a<u>bc</u>"_s;
    QTest::newRow("font button, lists at defaults") << u"x"_s << 0 << 1 << u"Command6"_s << u"<font>x</font>"_s;
}

void TestInsertDialogs::paragraphEdits()
{
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, button);
    QFETCH(QString, expected);

    Desk desk("doc"_ba);
    PForm dialog(desk.toolkit, nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    edit->setPlainText(text);
    selectInText(edit, start, end);
    click(dialog, button);

    QCOMPARE(edit->toPlainText(), expected);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(desk.box().text(), "doc"_ba);
}

void TestInsertDialogs::paragraphEditReturnsFocusToText()
{
    Desk desk;
    PForm dialog(desk.toolkit, nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    for (const QString &name : {u"B"_s, u"Command3"_s, u"Command6"_s}) {
        auto *button = child<QPushButton>(dialog, name);
        button->setFocus();
        QCOMPARE(QApplication::focusWidget(), button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), edit);
    }
    QCOMPARE(edit->toPlainText(), u"<b></b>&lt;<font></font>"_s);
}

void TestInsertDialogs::paragraphButtonCaptionsInTheirStyle()
{
    Desk desk;
    PForm dialog(desk.toolkit, nullptr);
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
    QCOMPARE(child<QPushButton>(dialog, u"Command2"_s)->text(), u"]["_s);
    QCOMPARE(child<QPushButton>(dialog, u"Command5"_s)->text(), u"\""_s);
}

void TestInsertDialogs::paragraphInsert_data()
{
    QTest::addColumn<QString>("alignment");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("left, Hello") << u"LeftA"_s << u"Hello"_s << "[<p align=\"left\">Hello</p>]"_ba;
    QTest::newRow("center, hash") << u"CenA"_s << u"one#two"_s << "[<p align=\"center\">one<br>two</p>]"_ba;
    QTest::newRow("right, empty") << u"RightA"_s << QString() << "[<p align=\"right\"></p>]"_ba;
    QTest::newRow("Enter stays CR LF") << u"LeftA"_s << u"a\nb"_s << "[<p align=\"left\">a\r\nb</p>]"_ba;
    QTest::newRow("typed brace and reference") << u"LeftA"_s << u"a{b &#169;"_s
                                               << "[<p align=\"left\">a#b &<br>169;</p>]"_ba;
    QTest::newRow("no-break space kept") << u"LeftA"_s << u"a\u00A0b"_s << "[<p align=\"left\">a\xc2\xa0" "b</p>]"_ba;
}

void TestInsertDialogs::paragraphInsert()
{
    QFETCH(QString, alignment);
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);

    // The selected document text is replaced by the paragraph.
    Desk desk("[old]"_ba);
    desk.box().selectText("old"_ba);
    PForm dialog(desk.toolkit, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QPlainTextEdit>(dialog, u"TextP"_s)->setPlainText(text);
    click(dialog, alignment);
    click(dialog, u"InsFillIn"_s);
    QCOMPARE(desk.box().text(), expected);
    QCOMPARE(accepted.count(), 1);
}

void TestInsertDialogs::paragraphFontThenInsert()
{
    Desk desk;
    PForm dialog(desk.toolkit, nullptr);
    auto *edit = child<QPlainTextEdit>(dialog, u"TextP"_s);
    edit->setPlainText(u"Red word"_s);
    selectInText(edit, 4, 8);
    child<QComboBox>(dialog, u"Color"_s)->setCurrentIndex(4);
    click(dialog, u"Command6"_s);
    QCOMPARE(edit->toPlainText(), u"Red <font color=\"{FF0000\">word</font>"_s);
    click(dialog, u"InsFillIn"_s);
    QCOMPARE(desk.box().text(), "<p align=\"left\">Red <font color=\"#FF0000\">word</font></p>"_ba);
}

void TestInsertDialogs::paragraphAlignmentButtonsStayDown()
{
    Desk desk;
    PForm dialog(desk.toolkit, nullptr);
    auto *left = child<QPushButton>(dialog, u"LeftA"_s);
    auto *centre = child<QPushButton>(dialog, u"CenA"_s);
    auto *right = child<QPushButton>(dialog, u"RightA"_s);
    QCOMPARE(left->text(), u"Слева"_s);
    QCOMPARE(centre->text(), u"По центру"_s);
    QCOMPARE(right->text(), u"Справа"_s);
    QCOMPARE(left->isChecked(), true);

    click(dialog, u"RightA"_s);
    QCOMPARE(left->isChecked(), false);
    QCOMPARE(right->isChecked(), true);
    // Pressing the button that is down keeps it down.
    click(dialog, u"RightA"_s);
    QCOMPARE(right->isChecked(), true);
    click(dialog, u"CenA"_s);
    QCOMPARE(centre->isChecked(), true);
    QCOMPARE(right->isChecked(), false);
    QCOMPARE(left->isChecked(), false);
}

void TestInsertDialogs::paragraphCancelThenReopen()
{
    Desk desk("doc"_ba);
    {
        PForm first(desk.toolkit, nullptr);
        QSignalSpy rejected(&first, &QDialog::rejected);
        child<QPlainTextEdit>(first, u"TextP"_s)->setPlainText(u"draft"_s);
        click(first, u"RightA"_s);
        child<QComboBox>(first, u"Size"_s)->setCurrentIndex(3);
        click(first, u"Cancel_bnt"_s);
        QCOMPARE(rejected.count(), 1);
    }
    QCOMPARE(desk.box().text(), "doc"_ba);

    PForm second(desk.toolkit, nullptr);
    QCOMPARE(second.objectName(), u"p_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка абзаца"_s);
    QCOMPARE(hasCloseBox(second), false);
    QCOMPARE(child<QPlainTextEdit>(second, u"TextP"_s)->toPlainText(), QString());
    QCOMPARE(child<QPushButton>(second, u"LeftA"_s)->isChecked(), true);
    QCOMPARE(child<QPushButton>(second, u"RightA"_s)->isChecked(), false);
    for (const QString &name : {u"FontN"_s, u"Color"_s, u"Size"_s})
        QCOMPARE(child<QComboBox>(second, name)->currentIndex(), 0);
    QCOMPARE(child<QPushButton>(second, u"InsFillIn"_s)->text(), u"Вставка"_s);
    QCOMPARE(child<QPushButton>(second, u"Cancel_bnt"_s)->text(), u"Отмена"_s);
}

// ---- image dialog

void TestInsertDialogs::imageInsert_data()
{
    QTest::addColumn<bool>("sizeOn");
    QTest::addColumn<bool>("tipOn");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray src = "<img src=\"file:///C:/My%20Pictures/cat.gif\" border=\"0\""_ba;
    QTest::newRow("size off, tip off") << false << false << src + ">";
    QTest::newRow("size on, tip off") << true << false << src + " width=\"100\" height=\"50\">";
    QTest::newRow("size off, tip on") << false << true << src + " alt=\"A cat\">";
    QTest::newRow("size on, tip on") << true << true << src + " width=\"100\" height=\"50\" alt=\"A cat\">";
}

void TestInsertDialogs::imageInsert()
{
    QFETCH(bool, sizeOn);
    QFETCH(bool, tipOn);
    QFETCH(QByteArray, expected);

    Desk desk("x SEL y"_ba);
    desk.box().selectText("SEL"_ba);
    desk.toolkit.fileChoices << Toolkit::FileChoice{u"C:\\My Pictures\\cat.gif"_s, 1};
    ImgForm dialog(desk.toolkit, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    click(dialog, u"Command1"_s);
    // Width and height are typed while enabled, then the boxes may be switched off again.
    child<QCheckBox>(dialog, u"WH"_s)->setChecked(true);
    child<QLineEdit>(dialog, u"Wi"_s)->setText(u"100"_s);
    child<QLineEdit>(dialog, u"He"_s)->setText(u"50"_s);
    child<QCheckBox>(dialog, u"Tip"_s)->setChecked(true);
    child<QLineEdit>(dialog, u"TipText"_s)->setText(u"A cat"_s);
    child<QCheckBox>(dialog, u"WH"_s)->setChecked(sizeOn);
    child<QCheckBox>(dialog, u"Tip"_s)->setChecked(tipOn);
    click(dialog, u"Command2"_s);

    QCOMPARE(desk.box().text(), "x " + expected + " y");
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(desk.toolkit.openDialogs.size(), 1);
    QCOMPARE(desk.toolkit.openDialogs[0].title, u"Выбрать файл"_s);
    QCOMPARE(desk.toolkit.openDialogs[0].filter,
             u"Изображения (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.bmp; *.gif; *.jpg; *.jpeg; *.png|"
             u"Все файлы (*.*)|*.*|"_s);
    QCOMPARE(desk.toolkit.openDialogs[0].filterIndex, 1);
    QCOMPARE(desk.toolkit.messages.size(), 0);
}

void TestInsertDialogs::imageWithoutFileKeepsDialogOpen()
{
    Desk desk("keep"_ba);
    desk.box().selectText("keep"_ba);
    ImgForm dialog(desk.toolkit, nullptr);
    dialog.show();
    QSignalSpy finished(&dialog, &QDialog::finished);
    click(dialog, u"Command2"_s);

    QCOMPARE(desk.toolkit.messages.size(), 1);
    QCOMPARE(desk.toolkit.messages[0].text, u"Выберите рисунок!"_s);
    QCOMPARE(desk.toolkit.messages[0].title, u"Вставка рисунка"_s);
    QCOMPARE(desk.toolkit.messages[0].icon, Toolkit::Icon::Error);
    QCOMPARE(desk.toolkit.messages[0].buttons, Toolkit::Buttons::Ok);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(dialog.isVisible(), true);
    QCOMPARE(desk.box().text(), "keep"_ba);

    // The user can still browse and insert.
    desk.toolkit.fileChoices << Toolkit::FileChoice{u"/pics/a.png"_s, 1};
    click(dialog, u"Command1"_s);
    click(dialog, u"Command2"_s);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(desk.box().text(), "<img src=\"file:///pics/a.png\" border=\"0\">"_ba);
}

void TestInsertDialogs::imageBrowseCancelledKeepsName()
{
    Desk desk;
    desk.toolkit.fileChoices << Toolkit::FileChoice{u"/pics/first.gif"_s, 1} << Toolkit::FileChoice{};
    ImgForm dialog(desk.toolkit, nullptr);
    auto *fileName = child<QLineEdit>(dialog, u"FileName"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), u"/pics/first.gif"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), u"/pics/first.gif"_s);
    QCOMPARE(desk.toolkit.openDialogs.size(), 2);
}

void TestInsertDialogs::imageCheckBoxesEnableTheirBoxes()
{
    Desk desk;
    ImgForm dialog(desk.toolkit, nullptr);
    auto *sizeOn = child<QCheckBox>(dialog, u"WH"_s);
    auto *tipOn = child<QCheckBox>(dialog, u"Tip"_s);
    const QList<QWidget *> sizeControls = {child<QWidget>(dialog, u"Label3"_s), child<QWidget>(dialog, u"Label4"_s),
                                           child<QWidget>(dialog, u"Wi"_s), child<QWidget>(dialog, u"He"_s)};
    auto *tipText = child<QLineEdit>(dialog, u"TipText"_s);

    for (QWidget *widget : sizeControls)
        QCOMPARE(widget->isEnabled(), false);
    QCOMPARE(tipText->isEnabled(), false);

    QTest::mouseClick(sizeOn, Qt::LeftButton);
    for (QWidget *widget : sizeControls)
        QCOMPARE(widget->isEnabled(), true);
    QCOMPARE(tipText->isEnabled(), false);
    child<QLineEdit>(dialog, u"Wi"_s)->setText(u"7"_s);
    sizeOn->click();
    for (QWidget *widget : sizeControls)
        QCOMPARE(widget->isEnabled(), false);
    QCOMPARE(child<QLineEdit>(dialog, u"Wi"_s)->text(), u"7"_s);

    tipOn->click();
    QCOMPARE(tipText->isEnabled(), true);
    QCOMPARE(child<QWidget>(dialog, u"Wi"_s)->isEnabled(), false);
    tipText->setText(u"tip"_s);
    tipOn->click();
    QCOMPARE(tipText->isEnabled(), false);
    QCOMPARE(tipText->text(), u"tip"_s);
}

void TestInsertDialogs::imageReopensWithDefaults()
{
    Desk desk;
    {
        desk.toolkit.fileChoices << Toolkit::FileChoice{u"/a.gif"_s, 1};
        ImgForm first(desk.toolkit, nullptr);
        click(first, u"Command1"_s);
        child<QCheckBox>(first, u"WH"_s)->setChecked(true);
        child<QLineEdit>(first, u"BW"_s)->setText(u"3"_s);
        click(first, u"Command3"_s);
    }
    QCOMPARE(desk.box().text(), QByteArray());

    ImgForm second(desk.toolkit, nullptr);
    QCOMPARE(second.objectName(), u"img_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка рисунка"_s);
    QCOMPARE(hasCloseBox(second), false);
    auto *fileName = child<QLineEdit>(second, u"FileName"_s);
    QCOMPARE(fileName->text(), QString());
    QCOMPARE(fileName->isReadOnly(), true);
    auto *border = child<QLineEdit>(second, u"BW"_s);
    QCOMPARE(border->text(), u"0"_s);
    QCOMPARE(border->maxLength(), 5);
    QCOMPARE(child<QCheckBox>(second, u"WH"_s)->isChecked(), false);
    QCOMPARE(child<QCheckBox>(second, u"Tip"_s)->isChecked(), false);
    QCOMPARE(child<QLineEdit>(second, u"Wi"_s)->isEnabled(), false);
    QCOMPARE(child<QCheckBox>(second, u"WH"_s)->text(), u"Задать размеры:"_s);
    QCOMPARE(child<QCheckBox>(second, u"Tip"_s)->text(), u"Текст подсказки:"_s);
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Расположение:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Размер границы:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Обзор"_s);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), u"Вставить"_s);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command3"_s)->text(), u"Отмена"_s);
}

// ---- link dialog

void TestInsertDialogs::linkTakesSelectionAtOpening()
{
    Desk desk("see Index here"_ba);
    desk.box().selectText("Index"_ba);
    LinkForm dialog(desk.toolkit, nullptr);
    auto *linkText = child<QLineEdit>(dialog, u"LT"_s);
    QCOMPARE(linkText->text(), u"Index"_s);
    linkText->setText(u"Главная"_s);
    click(dialog, u"Command2"_s);
    QCOMPARE(desk.box().text(), "see <a href=\"\">Главная</a> here"_ba);

    Desk empty("ab"_ba);
    empty.box().setCaret(1);
    LinkForm second(empty.toolkit, nullptr);
    QCOMPARE(child<QLineEdit>(second, u"LT"_s)->text(), QString());
    child<QCheckBox>(second, u"Wa"_s)->setChecked(true);
    child<QLineEdit>(second, u"WaName"_s)->setText(u"part2"_s);
    click(second, u"Command2"_s);
    QCOMPARE(empty.box().text(), "a<a href=\"#part2\"></a>b"_ba);
}

void TestInsertDialogs::linkKeepsALongSelectionWhole()
{
    const QByteArray line(40000, 'w');
    Desk desk("<" + line + ">");
    desk.box().selectText(line);
    LinkForm dialog(desk.toolkit, nullptr);
    QCOMPARE(child<QLineEdit>(dialog, u"LT"_s)->text().size(), line.size());
    click(dialog, u"Command2"_s);
    QCOMPARE(desk.box().text(), "<<a href=\"\">" + line + "</a>>");
}

void TestInsertDialogs::linkInsert_data()
{
    QTest::addColumn<QString>("file"); // empty: Browse is not used
    QTest::addColumn<bool>("bookmarkOn");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("this document, this window") << QString() << false << false << "<a href=\"\">Index</a>"_ba;
    QTest::newRow("this document, bookmark, new window")
        << QString() << true << true << "<a href=\"#part2\" target=\"_blank\">Index</a>"_ba;
    QTest::newRow("file, bookmark off ignores name")
        << u"C:\\Web Site\\index.html"_s << false << false << "<a href=\"file:///C:/Web%20Site/index.html\">Index</a>"_ba;
    QTest::newRow("Unix file, bookmark, new window")
        << u"/srv/Web Site/index.html"_s << true << true
        << "<a href=\"file:///srv/Web%20Site/index.html#part2\" target=\"_blank\">Index</a>"_ba;
}

void TestInsertDialogs::linkInsert()
{
    QFETCH(QString, file);
    QFETCH(bool, bookmarkOn);
    QFETCH(bool, newWindow);
    QFETCH(QByteArray, expected);

    Desk desk("Index"_ba);
    desk.box().selectText("Index"_ba);
    LinkForm dialog(desk.toolkit, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    if (!file.isEmpty()) {
        desk.toolkit.fileChoices << Toolkit::FileChoice{file, 1};
        click(dialog, u"Command1"_s);
    }
    child<QCheckBox>(dialog, u"Wa"_s)->setChecked(bookmarkOn);
    child<QLineEdit>(dialog, u"WaName"_s)->setText(u"part2"_s);
    click(dialog, newWindow ? u"NewWin"_s : u"OpThis"_s);
    click(dialog, u"Command2"_s);
    QCOMPARE(desk.box().text(), expected);
    QCOMPARE(accepted.count(), 1);
}

void TestInsertDialogs::linkBrowse()
{
    Desk desk;
    desk.toolkit.fileChoices << Toolkit::FileChoice{} << Toolkit::FileChoice{u"/site/a.htm"_s, 1};
    LinkForm dialog(desk.toolkit, nullptr);
    QSignalSpy finished(&dialog, &QDialog::finished);
    auto *fileName = child<QLineEdit>(dialog, u"FileName"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), u"(этот документ)"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(fileName->text(), u"/site/a.htm"_s);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(desk.toolkit.openDialogs.size(), 2);
    QCOMPARE(desk.toolkit.openDialogs[1].title, u"Выбрать файл"_s);
    QCOMPARE(desk.toolkit.openDialogs[1].filter,
             u"HTML документы (*.asp, *.htm, *.html, *.hta)|*.asp; *htm; *.html; *.hta|"
             u"Изображения (*.bmp, *.gif, *.jpg, *.jpeg, *.png)|*.bmp; *.gif; *.jpg; *.jpeg; *.png|"
             u"Все файлы (*.*)|*.*|"_s);
    QCOMPARE(desk.toolkit.openDialogs[1].filterIndex, 1);
}

void TestInsertDialogs::linkReopensWithDefaults()
{
    Desk desk("abc"_ba);
    {
        desk.toolkit.fileChoices << Toolkit::FileChoice{u"/x.html"_s, 1};
        LinkForm first(desk.toolkit, nullptr);
        click(first, u"Command1"_s);
        click(first, u"NewWin"_s);
        child<QCheckBox>(first, u"Wa"_s)->setChecked(true);
        click(first, u"Command3"_s);
    }
    QCOMPARE(desk.box().text(), "abc"_ba);

    LinkForm second(desk.toolkit, nullptr);
    QCOMPARE(second.objectName(), u"link_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка ссылки"_s);
    QCOMPARE(hasCloseBox(second), false);
    QCOMPARE(child<QLineEdit>(second, u"FileName"_s)->text(), u"(этот документ)"_s);
    QCOMPARE(child<QLineEdit>(second, u"FileName"_s)->isReadOnly(), true);
    QCOMPARE(child<QCheckBox>(second, u"Wa"_s)->isChecked(), false);
    QCOMPARE(child<QCheckBox>(second, u"Wa"_s)->text(), u"Закладка"_s);
    QCOMPARE(child<QLineEdit>(second, u"WaName"_s)->isEnabled(), true);
    QCOMPARE(child<QLineEdit>(second, u"WaName"_s)->text(), QString());
    QCOMPARE(child<QRadioButton>(second, u"OpThis"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(second, u"NewWin"_s)->isChecked(), false);
    QCOMPARE(child<QRadioButton>(second, u"OpThis"_s)->text(), u"этом окне"_s);
    QCOMPARE(child<QRadioButton>(second, u"NewWin"_s)->text(), u"новом окне"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Открыть ссылку в"_s);
    // "ОК" in Cyrillic letters, not the Latin "OK".
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), QString(QChar(0x041E)) + QChar(0x041A));
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command3"_s)->text(), u"Отмена"_s);
}

// ---- DIV dialog

void TestInsertDialogs::divInsert_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("widthUnit");
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("heightUnit");
    QTest::addColumn<QByteArray>("selected");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("100 px, 50 percent") << u"100"_s << u"WT"_s << u"50"_s << u"HP"_s << "Hello"_ba
                                        << "[<div width=\"100px\" height=\"50%\">Hello</div>]"_ba;
    QTest::newRow("80 percent, height empty") << u"80"_s << u"WP"_s << QString() << u"HT"_s << "Hello"_ba
                                              << "[<div width=\"80%\">Hello</div>]"_ba;
    QTest::newRow("both empty") << QString() << u"WP"_s << QString() << u"HP"_s << "Hello"_ba
                                << "[<div>Hello</div>]"_ba;
    QTest::newRow("nothing selected") << u"100"_s << u"WT"_s << QString() << u"HT"_s << QByteArray()
                                      << "[<div width=\"100px\"></div>Hello]"_ba;
    QTest::newRow("height of one space") << QString() << u"WT"_s << u" "_s << u"HT"_s << "Hello"_ba
                                        << "[<div height=\" px\">Hello</div>]"_ba;
}

void TestInsertDialogs::divInsert()
{
    QFETCH(QString, width);
    QFETCH(QString, widthUnit);
    QFETCH(QString, height);
    QFETCH(QString, heightUnit);
    QFETCH(QByteArray, selected);
    QFETCH(QByteArray, expected);

    Desk desk("[Hello]"_ba);
    if (selected.isEmpty())
        desk.box().setCaret(1);
    else
        desk.box().selectText(selected);
    DivForm dialog(desk.toolkit, nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    child<QLineEdit>(dialog, u"widthD"_s)->setText(width);
    child<QLineEdit>(dialog, u"HeightD"_s)->setText(height);
    click(dialog, widthUnit);
    click(dialog, heightUnit);
    click(dialog, u"Command1"_s);
    QCOMPARE(desk.box().text(), expected);
    QCOMPARE(accepted.count(), 1);
}

void TestInsertDialogs::divUnitGroupsAreIndependent()
{
    Desk desk("a\r\nb"_ba);
    desk.box().selectText("a\r\nb"_ba);
    DivForm dialog(desk.toolkit, nullptr);
    click(dialog, u"WP"_s);
    click(dialog, u"HP"_s);
    QCOMPARE(child<QRadioButton>(dialog, u"WP"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(dialog, u"WT"_s)->isChecked(), false);
    QCOMPARE(child<QRadioButton>(dialog, u"HP"_s)->isChecked(), true);
    click(dialog, u"HT"_s);
    QCOMPARE(child<QRadioButton>(dialog, u"WP"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(dialog, u"HP"_s)->isChecked(), false);
    QCOMPARE(child<QRadioButton>(dialog, u"WT"_s)->parentWidget(), child<QWidget>(dialog, u"Frame1"_s));
    QCOMPARE(child<QRadioButton>(dialog, u"HT"_s)->parentWidget(), child<QWidget>(dialog, u"Frame2"_s));

    child<QLineEdit>(dialog, u"widthD"_s)->setText(u"5"_s);
    child<QLineEdit>(dialog, u"HeightD"_s)->setText(u"6"_s);
    click(dialog, u"Command1"_s);
    QCOMPARE(desk.box().text(), "<div width=\"5%\" height=\"6px\">a\r\nb</div>"_ba);
}

void TestInsertDialogs::divCancelThenReopen()
{
    Desk desk("Hello"_ba);
    desk.box().selectText("Hello"_ba);
    {
        DivForm first(desk.toolkit, nullptr);
        QSignalSpy rejected(&first, &QDialog::rejected);
        child<QLineEdit>(first, u"widthD"_s)->setText(u"100"_s);
        click(first, u"WP"_s);
        click(first, u"HP"_s);
        click(first, u"Command2"_s);
        QCOMPARE(rejected.count(), 1);
    }
    QCOMPARE(desk.box().text(), "Hello"_ba);
    QCOMPARE(desk.box().selectedText(), "Hello"_ba);

    DivForm second(desk.toolkit, nullptr);
    QCOMPARE(second.objectName(), u"div_form"_s);
    QCOMPARE(second.windowTitle(), u"Вставка DIV-поля"_s);
    QCOMPARE(hasCloseBox(second), false);
    QCOMPARE(child<QLineEdit>(second, u"widthD"_s)->text(), QString());
    QCOMPARE(child<QLineEdit>(second, u"HeightD"_s)->text(), QString());
    QCOMPARE(child<QRadioButton>(second, u"WT"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(second, u"HT"_s)->isChecked(), true);
    QCOMPARE(child<QRadioButton>(second, u"WT"_s)->text(), u"Точек"_s);
    QCOMPARE(child<QRadioButton>(second, u"HP"_s)->text(), u"Процентов"_s);
    QCOMPARE(child<QLabel>(second, u"Label1"_s)->text(), u"Ширина:"_s);
    QCOMPARE(child<QLabel>(second, u"Label2"_s)->text(), u"Высота:"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->text(), u"Вставить"_s);
    QCOMPARE(child<QPushButton>(second, u"Command1"_s)->isDefault(), true);
    QCOMPARE(child<QPushButton>(second, u"Command2"_s)->text(), u"Отмена"_s);
}

QTEST_MAIN(TestInsertDialogs)
#include "test_insert_dialogs.moc"
