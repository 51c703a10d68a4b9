#pragma once

// Starts a helper program of the tests with one argument, its standard
// output on a pipe to the test, for the tests that kill it at chosen moments.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The child's process id and the read end of its output; false when it
// could not be started.
inline bool spawnChild(const QByteArray &program, const QString &argument, pid_t &pid, int &out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const QByteArray path = QFile::encodeName(argument);
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(path.constData()), nullptr};
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    out = fds[0];
    return rc == 0;
}

// A helper program that prints "ready" before the part the test kills it
// in: started, read up to that line, then killed or left to finish.
struct ChildProgram {
    pid_t pid = -1;
    int out = -1;
    QByteArray output; // what it printed

    bool start(const QByteArray &program, const QString &argument)
    {
        if (!spawnChild(program, argument, pid, out))
            return false;
        char c = 0;
        while (!output.endsWith("ready\n") && read(out, &c, 1) == 1)
            output += c;
        return output.endsWith("ready\n");
    }
    // Reads the rest of its output and waits for it to end: its status as
    // waitpid gives it.
    int finish()
    {
        char buffer[4096];
        for (ssize_t n; (n = read(out, buffer, sizeof buffer)) > 0;)
            output.append(buffer, n);
        close(out);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
};
