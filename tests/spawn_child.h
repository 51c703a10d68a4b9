#pragma once

// Starts a helper program of the tests with one argument, its standard
// output on a pipe to the test, for the tests that kill it at chosen moments.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <spawn.h>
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
