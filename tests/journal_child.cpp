// Runs the scripted editing session on a document window with a journal, as
// the editor journals its windows, for test_kill_journal to kill at chosen
// moments. After each edit it writes the journal out and prints how many
// edits it holds.
//
// journal_child RECOVERY_FOLDER

#include "document_journal.h"
#include "fake_toolkit.h"
#include "kill_journal_script.h"
#include "recovery.h"

#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    FakeWindow window(DocumentKind::Text);
    window.setCaption(QStringLiteral("Текстовой документ 1"));
    window.box.setText(JournalScript::base());
    RecoveryStore store(QString::fromLocal8Bit(argv[1]));
    DocumentJournal journal(store, window);
    journal.restart(JournalStart::fromText(DocumentKind::Text, window.caption(), JournalScript::base()),
                    DocumentJournal::From::Start);
    JournalScript script;
    std::printf("ready\n");
    std::fflush(stdout);
    for (int done = 1; done <= JournalScript::kEdits; ++done) {
        const ScriptEdit edit = script.next(window.box.text());
        window.box.select(edit.start, edit.end);
        window.box.replaceSelection(edit.text);
        store.flushAll(false);
        // unbuffered: the count must be out before the next edit starts
        const QByteArray line = QByteArray::number(done) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), size_t(line.size())) != line.size())
            return 1;
    }
    store.releaseAll();
    return 0;
}
