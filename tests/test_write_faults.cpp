// Every file the program writes, under the faults a real disk brings: a write
// that fails part way (a full disk), a folder the user cannot write, a target
// that is a folder, a folder that vanished. The old file must stay byte for
// byte as it was, and the user must be told. The writes that need a limit or
// an unprivileged user run in a child process (see child_process.h).

#include "child_process.h"
#include "fake_toolkit.h"
#include "test_helpers.h"

#include "convert.h"
#include "document_io.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QByteArray kOld = "old content that must survive";

// One of the program's writes, into a folder.
struct Writer {
    const char *name;
    const char *target; // the file it writes, in that folder
    QByteArray written; // what the file holds after a good write
    std::function<QString(const QString &dir)> write; // the error text, empty when written
};

const QList<Writer> &writers()
{
    static const QList<Writer> list = {
        {"document", "doc.txt", "new line\r\n",
         [](const QString &dir) { return WriteDocument(dir + QStringLiteral("/doc.txt"), "new line").message; }},
        {"converted page", "page.html",
         "<html>\r\n<head>\r\n<title>T</title>\r\n</head>\r\n \r\n<body>\r\nbody text\r\n</body>\r\n</html>\r\n",
         [](const QString &dir) {
             ConvertRequest request;
             request.targetPath = dir + QStringLiteral("/page.html");
             request.title = QStringLiteral("T");
             return WriteHtmlPage(request, "body text").message;
         }},
        {"prefences.ini", "prefences.ini", "21",
         [](const QString &dir) { return WriteSettingsLine(dir, QStringLiteral("2"), QStringLiteral("1")); }},
        {"font.ini", "font.ini", "\"Courier New\",12,#TRUE#,#FALSE#,#FALSE#\r\n1,14\r\n",
         [](const QString &dir) {
             EditorFont font;
             font.faceName = QStringLiteral("Courier New");
             font.pointSize = 12;
             font.bold = true;
             font.foreIndex = 1;
             font.backIndex = 14;
             return WriteEditorFont(dir, font);
         }},
    };
    return list;
}

enum class Fault {
    FileSizeLimit,        // the write fails part way, as on a full disk
    ReadOnlyFolderAndFile, // neither the folder nor the file may be written
    TargetIsFolder,
    FolderVanished,
};

// Where the write goes: the fault's folder, made ready in the parent.
QString prepare(const QTemporaryDir &tmp, Fault fault, const QString &target)
{
    const QString dir = tmp.path() + QStringLiteral("/folder");
    QDir().mkpath(dir);
    // the child may run as an unprivileged user: it must reach the folder
    chmod(QFile::encodeName(tmp.path()).constData(), 0755);
    const QString file = dir + QLatin1Char('/') + target;
    switch (fault) {
    case Fault::FileSizeLimit:
        writeFile(file, kOld);
        break;
    case Fault::ReadOnlyFolderAndFile:
        writeFile(file, kOld);
        chmod(QFile::encodeName(file).constData(), 0444);
        chmod(QFile::encodeName(dir).constData(), 0555);
        break;
    case Fault::TargetIsFolder:
        QDir().mkpath(file);
        break;
    case Fault::FolderVanished:
        QDir(dir).removeRecursively();
        break;
    }
    return dir;
}

ChildLimits limitsFor(Fault fault)
{
    ChildLimits limits;
    if (fault == Fault::FileSizeLimit)
        limits.fileSizeLimit = 1;
    limits.unprivileged = fault == Fault::ReadOnlyFolderAndFile;
    return limits;
}

// What must hold after a failed write: the target is as it was before.
QString targetUntouched(Fault fault, const QString &dir, const QString &target)
{
    const QString file = dir + QLatin1Char('/') + target;
    switch (fault) {
    case Fault::FileSizeLimit:
    case Fault::ReadOnlyFolderAndFile:
        if (readFile(file) != kOld)
            return QStringLiteral("the old file now holds: ") + QString::fromLatin1(readFile(file).toPercentEncoding());
        break;
    case Fault::TargetIsFolder:
        if (!QFileInfo(file).isDir())
            return QStringLiteral("the folder is gone");
        break;
    case Fault::FolderVanished:
        if (QFileInfo::exists(dir))
            return QStringLiteral("the vanished folder was made again");
        break;
    }
    // nothing left beside it that the user would take for a document
    const QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (QFileInfo::exists(dir) && entries != QStringList{target})
        return QStringLiteral("the folder holds: ") + entries.join(QLatin1Char(' '));
    return {};
}

constexpr std::pair<Fault, const char *> kFaults[] = {
    {Fault::FileSizeLimit, "fails part way"},
    {Fault::ReadOnlyFolderAndFile, "read-only folder and file"},
    {Fault::TargetIsFolder, "target is a folder"},
    {Fault::FolderVanished, "folder vanished"},
};

void addFaultRows()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<Fault>("fault");
    for (int w = 0; w < writers().size(); ++w)
        for (const auto &[fault, name] : kFaults)
            QTest::addRow("%s, %s", writers()[w].name, name) << w << fault;
}

// Puts the folder back so the temporary folder can be removed.
void makeWritable(const QTemporaryDir &tmp)
{
    chmod(QFile::encodeName(tmp.path() + QStringLiteral("/folder")).constData(), 0755);
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestWriteFaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void failedWriteKeepsTheOldFile_data() { addFaultRows(); }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(int, writer);
        QFETCH(Fault, fault);
        const Writer &w = writers()[writer];
        QTemporaryDir tmp;
        const QString target = QString::fromLatin1(w.target);
        const QString dir = prepare(tmp, fault, target);
        const QString failure = runInChild(
            [&] {
                const QString error = w.write(dir);
                if (error.isEmpty())
                    return QStringLiteral("the write reported success");
                if (!error.contains(target))
                    return QStringLiteral("the message does not name the file: ") + error;
                return targetUntouched(fault, dir, target);
            },
            limitsFor(fault));
        makeWritable(tmp);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // The same writes succeed where only the folder is closed to the user:
    // the file is written in place.
    void writableFileInReadOnlyFolder_data()
    {
        QTest::addColumn<int>("writer");
        for (int w = 0; w < writers().size(); ++w)
            QTest::newRow(writers()[w].name) << w;
    }
    void writableFileInReadOnlyFolder()
    {
        QFETCH(int, writer);
        const Writer &w = writers()[writer];
        QTemporaryDir tmp;
        const QString dir = tmp.path() + QStringLiteral("/folder");
        QDir().mkpath(dir);
        chmod(QFile::encodeName(tmp.path()).constData(), 0755);
        const QString file = dir + QLatin1Char('/') + QString::fromLatin1(w.target);
        writeFile(file, kOld);
        chmod(QFile::encodeName(file).constData(), 0666);
        chmod(QFile::encodeName(dir).constData(), 0555);
        const QString failure = runInChild([&] { return w.write(dir); }, {-1, true});
        makeWritable(tmp);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(readFile(file), w.written);
    }

    // Save and Save As through the main logic: the window keeps its text and
    // caption, the menus stay, and one message names the file.
    void failedSaveKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<Fault>("fault");
        for (const bool saveAs : {false, true})
            for (const auto &[fault, name] : kFaults)
                QTest::addRow("%s, %s", saveAs ? "save as" : "save", name) << saveAs << fault;
    }
    void failedSaveKeepsTheWindow()
    {
        QFETCH(bool, saveAs);
        QFETCH(Fault, fault);
        QTemporaryDir tmp;
        const QString target = QStringLiteral("doc.txt");
        const QString dir = prepare(tmp, fault, target);
        const QString programDir = tmp.path() + QStringLiteral("/program");
        QDir().mkpath(programDir);
        writeFile(SettingsFilePath(programDir, kPreferencesFile), "40");
        const QString path = dir + QLatin1Char('/') + target;
        const QString failure = runInChild(
            [&]() -> QString {
                FakeToolkit tk;
                MainLogic logic(tk, programDir);
                tk.logic = &logic;
                logic.startUp();
                logic.LoadTxt();
                FakeWindow *w = tk.activeFake();
                w->box.setText("typed text");
                tk.fileChoices << Toolkit::FileChoice{path, 1};
                const auto outcome = saveAs ? logic.saveAs() : logic.save();
                if (outcome != MainLogic::SaveOutcome::Failed)
                    return QStringLiteral("the save did not fail");
                if (w->caption() != QStringLiteral("Текстовой документ 1"))
                    return QStringLiteral("the caption became ") + w->caption();
                if (w->box.text() != "typed text")
                    return QStringLiteral("the text became ") + w->box.qtext();
                if (logic.menuVisible(MenuItem::FileInfo))
                    return QStringLiteral("the information item was shown");
                if (tk.messages.size() != 1 || !tk.messages[0].text.contains(path)
                    || tk.messages[0].icon != Toolkit::Icon::Error)
                    return QStringLiteral("expected one error message naming the file");
                return targetUntouched(fault, dir, target);
            },
            limitsFor(fault));
        makeWritable(tmp);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
};

QTEST_GUILESS_MAIN(TestWriteFaults)
#include "test_write_faults.moc"
