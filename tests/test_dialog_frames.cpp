// What every dialog shares: its title and objectName, a fixed modal frame
// without minimise and maximise boxes (a close box on the information dialog
// only), Enter pressing its insert button and Escape cancelling it.

#include "fake_toolkit.h"

#include "convert_form.h"
#include "div_form.h"
#include "font_form.h"
#include "img_form.h"
#include "info_form.h"
#include "link_form.h"
#include "p_form.h"
#include "tool_form.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Factory = std::function<QDialog *(Toolkit &)>;
Q_DECLARE_METATYPE(Factory)

class TestDialogFrames : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frames_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("defaultButton");
        QTest::addColumn<bool>("closeBox");
        const auto row = [](const char *tag, Factory f, const char *name, const QString &title, const char *button, bool close) {
            QTest::newRow(tag) << f << QString::fromLatin1(name) << title << QString::fromLatin1(button) << close;
        };
        row("font", [](Toolkit &tk) -> QDialog * { return new FontForm(tk, nullptr); }, "font_form",
            QStringLiteral("Вставка шрифта для тега"), "Command1", false);
        row("paragraph", [](Toolkit &tk) -> QDialog * { return new PForm(tk, nullptr); }, "p_form",
            QStringLiteral("Вставка абзаца"), "InsFillIn", false);
        row("image", [](Toolkit &tk) -> QDialog * { return new ImgForm(tk, nullptr); }, "img_form",
            QStringLiteral("Вставка рисунка"), "Command2", false);
        row("link", [](Toolkit &tk) -> QDialog * { return new LinkForm(tk, nullptr); }, "link_form",
            QStringLiteral("Вставка ссылки"), "Command2", false);
        row("div", [](Toolkit &tk) -> QDialog * { return new DivForm(tk, nullptr); }, "div_form",
            QStringLiteral("Вставка DIV-поля"), "Command1", false);
        row("convert", [](Toolkit &tk) -> QDialog * { return new ConvertForm(tk, nullptr); }, "convert_form",
            QStringLiteral("Конвертировать в HTML"), "Command1", false);
        row("info", [](Toolkit &tk) -> QDialog * { return new InfoForm(tk, nullptr); }, "info_form",
            QStringLiteral("Информация о документе"), "Command1", true);
        row("options", [](Toolkit &tk) -> QDialog * { return new ToolForm(tk, OptionsState{}, nullptr); }, "tool_form",
            QStringLiteral("Параметры"), "Apply_button", false);
    }
    void frames()
    {
        QFETCH(Factory, make);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, defaultButton);
        QFETCH(bool, closeBox);
        QTemporaryDir dir;
        FakeToolkit tk(dir.path());
        tk.activateDocumentWindow(tk.createDocumentWindow(DocumentKind::Text));
        tk.active->setCaption(dir.path() + QStringLiteral("/doc.txt"));
        tk.activeFake()->box.setText("text");
        tk.activeFake()->box.selectText("text");

        std::unique_ptr<QDialog> dialog(make(tk));
        QCOMPARE(dialog->objectName(), name);
        QCOMPARE(dialog->windowTitle(), title);
        QVERIFY(dialog->isModal());
        const Qt::WindowFlags flags = dialog->windowFlags();
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QCOMPARE(bool(flags & Qt::WindowCloseButtonHint), closeBox);
        auto *button = dialog->findChild<QPushButton *>(defaultButton);
        QVERIFY(button);
        QVERIFY(button->isDefault());

        // Escape cancels and changes nothing.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QSize fixed = dialog->size();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
        QVERIFY(!dialog->isVisible());
        QCOMPARE(tk.activeFake()->box.text(), QByteArray("text"));
        QCOMPARE(dialog->minimumSize(), fixed);
        QCOMPARE(dialog->maximumSize(), fixed);

        // Every line box the user can type or paste into keeps a long text whole.
        const QString longText(40000, QLatin1Char('x'));
        for (QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (edit->isReadOnly() || edit->maxLength() < 32767) // a number's digits
                continue;
            edit->clear();
            edit->insert(longText);
            QCOMPARE(edit->text().size(), longText.size());
        }
    }
};

QTEST_MAIN(TestDialogFrames)
#include "test_dialog_frames.moc"
