#pragma once

// Runs a piece of a test in a child process, under limits that the test
// process itself must not take on: a file-size limit that makes writes fail
// part way (as a full disk does), or an unprivileged user, so that folder and
// file permissions bite even when the tests run as root.

#include <QString>

#include <functional>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildLimits {
    long long fileSizeLimit = -1; // bytes; -1 for none
    bool unprivileged = false;    // drop root to the "nobody" user
};

// The uid and gid of the unprivileged user the child becomes.
inline uid_t unprivilegedUid()
{
    const passwd *pw = getpwnam("nobody");
    return pw ? pw->pw_uid : 65534;
}
inline gid_t unprivilegedGid()
{
    const passwd *pw = getpwnam("nobody");
    return pw ? pw->pw_gid : 65534;
}

// body returns an empty string when its checks pass, otherwise what failed.
// Returns the same, or why the child could not run or did not end normally.
inline QString runInChild(const std::function<QString()> &body, ChildLimits limits = {})
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        return QStringLiteral("fork failed");
    if (pid == 0) {
        close(fds[0]);
        QString failure;
        if (limits.fileSizeLimit >= 0) {
            // A write past the limit then fails with EFBIG instead of killing the process.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(limits.fileSizeLimit), rlim_t(limits.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                failure = QStringLiteral("setrlimit failed");
        }
        if (failure.isEmpty() && limits.unprivileged && geteuid() == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(unprivilegedGid()) != 0 || setuid(unprivilegedUid()) != 0)
                failure = QStringLiteral("could not drop to an unprivileged user");
        }
        if (failure.isEmpty())
            failure = body();
        const QByteArray bytes = failure.toUtf8();
        qsizetype at = 0;
        while (at < bytes.size()) {
            const ssize_t n = write(fds[1], bytes.constData() + at, size_t(bytes.size() - at));
            if (n <= 0)
                break;
            at += n;
        }
        close(fds[1]);
        _exit(0);
    }
    close(fds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        return QStringLiteral("the child was killed by signal %1").arg(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child exited with status %1").arg(WEXITSTATUS(status));
    return QString::fromUtf8(out);
}
