// What every dialog shares: its title and objectName, a fixed modal frame
// without minimise and maximise boxes (a close box on the information dialog
// only), Enter pressing its insert button and Escape cancelling it.

#include "widget_test.h"

#include "convert_form.h"
#include "div_form.h"
#include "font_form.h"
#include "img_form.h"
#include "info_form.h"
#include "link_form.h"
#include "main_logic.h"
#include "p_form.h"
#include "progress_box.h"
#include "tool_form.h"

#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// What a dialog starts from: the selected text, the offered file name, a document's information.
struct Desk {
    QString selected;
    QString fileName;
    DocumentInfo info;
};
using Factory = std::function<QDialog *(const Desk &)>;
// QTest columns and QFETCH can hold only types registered with the meta-type system, so the
// std::function factory must be declared here before it can be a column.
Q_DECLARE_METATYPE(Factory)

// The push buttons of the layout that holds button, in layout order, as objectName=caption.
QStringList buttonsLaidOutWith(QPushButton *button)
{
    QStringList buttons;
    // Every layout in the button's window is searched; a layout that does not hold the button
    // directly is skipped.
    for (QLayout *layout : button->window()->findChildren<QLayout *>()) {
        if (layout->indexOf(button) < 0)
            continue;
        for (int i = 0; i < layout->count(); ++i) {
            // itemAt(i)->widget() is null for spacers and nested layouts, and qobject_cast of null
            // yields null, so only push buttons sitting directly in the same layout are listed.
            if (auto *b = qobject_cast<QPushButton *>(layout->itemAt(i)->widget()))
                buttons << b->objectName() + QLatin1Char('=') + b->text();
        }
    }
    // If more than one layout held the button, their rows would be joined in search order.
    return buttons;
}

class TestDialogFrames : public QObject {
    Q_OBJECT
    ModalGuard guard;

private Q_SLOTS:
    // QtTest pairs this function with frames() by its name, so frames() runs once per row added
    // here, and each QFETCH there reads the column of the same name and type.
    void frames_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<bool>("closeBox");
        // The buttons laid out with the default one, in layout order, as objectName=caption.
        QTest::addColumn<QStringList>("buttonRow");
        // Gathers one row's values in the column order declared above, so each dialog's row below
        // is a single call.
        const auto row = [](const char *tag, Factory f, const char *name, const QString &title, const char *button, bool close,
                            const QStringList &buttons) {
            QTest::newRow(tag) << f << QString::fromLatin1(name) << title << QString::fromLatin1(button) << close << buttons;
        };
        // A browse callback that returns a default-constructed QString, shared by the image and
        // link rows.
        const Browse noFile = [] { return QString(); };
        row("font", [](const Desk &) -> QDialog * { return new FontForm(nullptr); }, "font_form",
            QStringLiteral("Вставка шрифта для тега"), "Command1", false,
            {QStringLiteral("Command1=Вставить"), QStringLiteral("Command2=Отмена")});
        row("paragraph", [](const Desk &) -> QDialog * { return new PForm(nullptr); }, "p_form",
            QStringLiteral("Вставка абзаца"), "InsFillIn", false,
            {QStringLiteral("LeftA=Слева"), QStringLiteral("CenA=По центру"), QStringLiteral("RightA=Справа"),
             QStringLiteral("Cancel_bnt=Отмена"), QStringLiteral("InsFillIn=Вставка")});
        row("image", [noFile](const Desk &) -> QDialog * { return new ImgForm(CheckImage, noFile, nullptr); }, "img_form",
            QStringLiteral("Вставка рисунка"), "Command2", false,
            {QStringLiteral("Command2=Вставить"), QStringLiteral("Command3=Отмена")});
        row("link", [noFile](const Desk &desk) -> QDialog * { return new LinkForm(desk.selected, noFile, nullptr); },
            "link_form", QStringLiteral("Вставка ссылки"), "Command2", false,
            {QStringLiteral("Command3=Отмена"), QStringLiteral("Command2=ОК")});
        row("div", [](const Desk &) -> QDialog * { return new DivForm(nullptr); }, "div_form",
            QStringLiteral("Вставка DIV-поля"), "Command1", false,
            {QStringLiteral("Command1=Вставить"), QStringLiteral("Command2=Отмена")});
        row("convert", [](const Desk &desk) -> QDialog * { return new ConvertForm(desk.fileName, {}, nullptr); },
            "convert_form", QStringLiteral("Конвертировать в HTML"), "Command1", false,
            {QStringLiteral("Command1=Конвертировать"), QStringLiteral("Command2=Отмена")});
        row("info", [](const Desk &desk) -> QDialog * { return new InfoForm(desk.info, nullptr); }, "info_form",
            QStringLiteral("Информация о документе"), "Command1", true, {QStringLiteral("Command1=Закрыть")});
        // The options dialog starts from a default OptionsState.
        row("options", [](const Desk &) -> QDialog * { return new ToolForm(OptionsState{}, {}, nullptr); }, "tool_form",
            QStringLiteral("Параметры"), "Apply_button", false,
            {QStringLiteral("Apply_button=Применить"), QStringLiteral("Cancel_button=Отмена")});
    }
    void frames()
    {
        QFETCH(Factory, make);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, defaultButton);
        QFETCH(bool, closeBox);
        QFETCH(QStringList, buttonRow);
        // The paths given to the dialogs lie inside a temporary directory, which is removed when
        // the row ends.
        QTemporaryDir dir;
        Desk desk;
        // Only the link row reads the selected text, the convert row reads fileName and the info
        // row reads info.
        desk.selected = QStringLiteral("text");
        desk.fileName = dir.path() + QStringLiteral("/doc.html");
        desk.info = DocumentInfoOf(dir.path() + QStringLiteral("/doc.txt"), "text");

        // The dialog has no parent, so the unique_ptr is its only owner and deletes it when the
        // row ends, even after a failed check.
        std::unique_ptr<QDialog> dialog(make(desk));
        QCOMPARE(dialog->objectName(), name);
        QCOMPARE(dialog->windowTitle(), title);
        QVERIFY(dialog->isModal());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        // The close box must match the row: of all the rows, only the information dialog has it.
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
        auto *button = dialog->findChild<QPushButton *>(defaultButton);
        QVERIFY(button);
        QVERIFY(button->isDefault());
        // Checks both which buttons share the default button's layout and their order, e.g. the
        // link row expects Command3 before Command2.
        QCOMPARE(buttonsLaidOutWith(button), buttonRow);

        // Escape cancels and changes nothing.
        dialog->show();
        // Keys are sent only once the window is really on screen, so Escape reaches the shown
        // dialog.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The size taken after showing is compared with the minimum and maximum below; equality of
        // all three means the user cannot resize the dialog.
        const QSize fixed = dialog->size();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        // Escape must end the dialog as Rejected, the same result as its cancel button.
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(dialog->minimumSize(), fixed);
        QCOMPARE(dialog->maximumSize(), fixed);

        // Every line box the user can type or paste into keeps a long text whole.
        const QString longText(40000, QLatin1Char('x'));
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            // 32767 is QLineEdit's default maxLength, so any box whose limit was lowered is left
            // out, along with read-only ones.
            if (edit->isReadOnly() || edit->maxLength() < 32767) // a number's digits
                continue;
            edit->clear();
            edit->insert(longText);
            // A limit of 32767 would have cut the 40000 characters short, so the full length
            // proves the limit was raised.
            QCOMPARE(edit->text().size(), longText.size());
        }
    }

    // A long read's progress: nothing for half a second, then the bar with
    // the bytes done and Отмена, which stops the work.
    void progressOfALongRead()
    {
        QWidget frame;
        frame.show();
        // The total is 10 << 20 bytes, i.e. 10 MiB.
        ProgressBox progress(QStringLiteral("Чтение файла a.txt…"), 10 << 20, &frame);
        QVERIFY(progress.advance(1 << 20));
        // One MiB read before the delay has passed must not show the dialog yet.
        QVERIFY(!progress.dialog().isVisible());
        // Waits 100 ms past the show delay so the next advance makes the dialog visible.
        QTest::qWait(ProgressBox::kShowAfterMs + 100);
        QVERIFY(progress.advance(5 << 20));
        QVERIFY(progress.dialog().isVisible());
        QCOMPARE(progress.dialog().labelText(), QStringLiteral("Чтение файла a.txt…\n5,0 МБ из 10,0 МБ"));
        // 5 MiB of 10 MiB is half, and the bar reads 500, so the expected scale runs to 1000.
        QCOMPARE(progress.dialog().value(), 500);
        QCOMPARE(progress.dialog().windowModality(), Qt::ApplicationModal);
        auto *cancel = child<QPushButton>(progress.dialog(), QString());
        QCOMPARE(cancel->text(), QStringLiteral("Отмена"));
        QTest::mouseClick(cancel, Qt::LeftButton);
        // After Отмена is clicked, advance returns false, which tells the reader to stop.
        QVERIFY(!progress.advance(6 << 20));
    }

    // Long printing counts pages: first how many are laid out, then the
    // page being drawn of all of them.
    void progressInPages()
    {
        QWidget frame;
        frame.show();
        // No byte total is given; page progress takes its counts from advancePages alone.
        ProgressBox progress(QStringLiteral("Экспорт в PDF: a.txt…"), 0, &frame);
        // A second argument of 0 means the page total is not known yet, so the label reports how
        // many pages are laid out and the bar stays at 0.
        QVERIFY(progress.advancePages(3, 0));
        QVERIFY(!progress.dialog().isVisible());
        QTest::qWait(ProgressBox::kShowAfterMs + 100);
        QVERIFY(progress.advancePages(120, 0));
        QCOMPARE(progress.dialog().labelText(), QStringLiteral("Экспорт в PDF: a.txt…\nРазмечено страниц: 120"));
        QCOMPARE(progress.dialog().value(), 0);
        // Waits past the redraw interval so the next label change is not held back.
        QTest::qWait(ProgressBox::kRedrawEveryMs + 50);
        QVERIFY(progress.advancePages(50, 200));
        QCOMPARE(progress.dialog().labelText(), QStringLiteral("Экспорт в PDF: a.txt…\nСтраница 50 из 200"));
        // Page 50 of 200 is a quarter, which the expected scale of 1000 turns into 250.
        QCOMPARE(progress.dialog().value(), 250);
        QTest::mouseClick(child<QPushButton>(progress.dialog(), QString()), Qt::LeftButton);
        // As with the byte read, cancelling makes the next advance return false.
        QVERIFY(!progress.advancePages(51, 200));
    }
};

QTEST_MAIN(TestDialogFrames)
#include "test_dialog_frames.moc"
