// Opening a large Windows-1251 file (and the 50 MB one again in UTF-8, which
// no program is told) in this editor and in the editors a user would pick
// instead, side by side on one X display: for each program and file, the time from starting it with the file named on its command line
// until its window is shown and the process has gone idle, and its peak memory.
//
//   peer_open EDITOR WORK_DIR [runs [program...]]
//
// EDITOR is this editor's executable; WORK_DIR takes the generated files and
// a fresh HOME for every run; naming programs measures only those. Needs
// DISPLAY (scripts/bench --peers starts Xvfb and a D-Bus session around it).
// Reports and never fails on a figure.

#include "figures.h"
#include "text_maker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kQuietMs = 500;         // idle: this long ...
constexpr double kQuietShare = 0.2;   // ... under this share of one core
constexpr int kSampleMs = 10;
constexpr int kTimeoutMs = 180000;
// The files each program opens: Windows-1251 ones of two sizes, and the 50 MB
// one again in UTF-8 with LF, which every program reads without being told.
struct FileCase {
    int sizeMB;
    bool utf8;
    const char *label;
};
const FileCase kFiles[] = {{10, false, "10 MB"}, {50, false, "50 MB"}, {50, true, "50 MB UTF-8"}};
constexpr int kJudgedMB = 50;
constexpr double kTimeVsFastestPeer = 0.3;
constexpr double kMemoryVsLeanestPeer = 0.6;

// How one program is started and recognised.
struct Program {
    QString name;       // as printed
    QString executable;
    // The arguments before the file; "%HOME%" is the run's fresh home.
    QStringList arguments;
    QStringList environment; // NAME=VALUE added to the run's
    // Its window's title contains this; empty means the file's name.
    QString title;
    QString codePage; // how it is told the code page, for the table
    bool told = true;
};

QList<Program> programs(const QString &editor, bool utf8)
{
    if (utf8)
        return {
            {QStringLiteral("kestrova-quillora"), editor, {}, {}, QStringLiteral("Kestrova Quillora"),
             QStringLiteral("its own guess"), true},
            {QStringLiteral("geany"), QStringLiteral("geany"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("%HOME%/geany")},
             {}, {}, QStringLiteral("its own guess"), true},
            {QStringLiteral("featherpad"), QStringLiteral("featherpad"), {QStringLiteral("--standalone")},
             {QStringLiteral("LANG=ru_RU.UTF-8"), QStringLiteral("LANGUAGE=ru")}, {}, QStringLiteral("its own guess"), true},
            {QStringLiteral("mousepad"), QStringLiteral("mousepad"), {QStringLiteral("--disable-server")}, {}, {},
             QStringLiteral("its own guess"), true},
            {QStringLiteral("kwrite"), QStringLiteral("kwrite"), {}, {}, {}, QStringLiteral("its own guess"), true},
        };
    return {
        // Its main window shows the program's name and maps before the files
        // named on the command line are read (their progress shows over it);
        // the file's name is on the document window inside it.
        {QStringLiteral("kestrova-quillora"), editor, {}, {}, QStringLiteral("Kestrova Quillora"),
         QStringLiteral("its own"), true},
        {QStringLiteral("geany"), QStringLiteral("geany"), {QStringLiteral("-i"), QStringLiteral("-c"), QStringLiteral("%HOME%/geany")},
         {}, {}, QStringLiteral("geany.conf: pref_editor_default_open_encoding=WINDOWS-1251"), true},
        {QStringLiteral("featherpad"), QStringLiteral("featherpad"), {QStringLiteral("--standalone")},
         {QStringLiteral("LANG=ru_RU.UTF-8"), QStringLiteral("LANGUAGE=ru")}, {},
         QStringLiteral("cannot be told: guessed from the locale (LANG=ru_RU.UTF-8)"), false},
        {QStringLiteral("mousepad"), QStringLiteral("mousepad"),
         {QStringLiteral("--disable-server"), QStringLiteral("-e"), QStringLiteral("WINDOWS-1251")}, {}, {},
         QStringLiteral("--disable-server -e WINDOWS-1251"), true},
        {QStringLiteral("kwrite"), QStringLiteral("kwrite"), {QStringLiteral("--encoding"), QStringLiteral("WINDOWS-1251")},
         {}, {}, QStringLiteral("--encoding WINDOWS-1251"), true},
    };
}

bool installed(const QString &executable)
{
    if (executable.contains(QLatin1Char('/')))
        return QFileInfo(executable).isExecutable();
    return !QStandardPaths::findExecutable(executable).isEmpty();
}

// A window property of that type, as Xlib gives it: items of 8 or 32 bits
// (the latter held in longs); empty when the window has none.
struct Property {
    std::vector<unsigned char> bytes;
    int format = 0;
    unsigned long items = 0;
};

Property windowProperty(Display *display, Window window, Atom name, Atom type, long length)
{
    Property property;
    Atom actualType = None;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, length, False, type, &actualType, &property.format,
                           &property.items, &after, &data) != Success || !data)
        return {};
    const std::size_t itemBytes = property.format == 32 ? sizeof(long) : std::size_t(property.format / 8);
    property.bytes.assign(data, data + property.items * itemBytes);
    XFree(data);
    return property;
}

// Window titles, in either of the two properties a toolkit sets.
std::string windowTitle(Display *display, Window window)
{
    static const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    static const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
    const Property name = windowProperty(display, window, netWmName, utf8String, 1024);
    std::string title(name.bytes.begin(), name.bytes.end());
    if (title.empty()) {
        char *legacy = nullptr;
        if (XFetchName(display, window, &legacy) && legacy) {
            title = legacy;
            XFree(legacy);
        }
    }
    return title;
}

std::optional<long> windowPid(Display *display, Window window)
{
    static const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    const Property pid = windowProperty(display, window, netWmPid, XA_CARDINAL, 1);
    if (pid.items != 1 || pid.format != 32)
        return std::nullopt;
    long value = 0;
    std::memcpy(&value, pid.bytes.data(), sizeof value);
    return value;
}

// A viewable window of the process (where it names its process) whose title
// contains the text, anywhere in the tree.
bool windowShown(Display *display, Window window, pid_t pid, const std::string &needle)
{
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
        const std::string title = windowTitle(display, window);
        if (!title.empty() && title.find(needle) != std::string::npos) {
            const std::optional<long> owner = windowPid(display, window);
            if (!owner || *owner == pid)
                return true;
        }
    }
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = windowShown(display, children[i], pid, needle);
    if (children)
        XFree(children);
    return found;
}

int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0; // a window that went away between listing and asking
}

// The process's CPU time so far, by its CPU clock: no Qt class reads another
// process's.
double cpuMs(clockid_t clock)
{
    timespec ts{};
    if (clock_gettime(clock, &ts) != 0)
        return -1;
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

struct Run {
    bool ok = false;
    QString failure;
    double shownMs = 0;
    double idleMs = 0;
    double peakMiB = 0;
};

Run runOnce(Display *display, const Program &program, const QString &file, const QString &home, bool utf8)
{
    Run run;
    QDir().mkpath(home + QStringLiteral("/runtime"));
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (program.name == QLatin1String("geany") && !utf8) {
        QDir().mkpath(home + QStringLiteral("/geany"));
        QFile conf(home + QStringLiteral("/geany/geany.conf"));
        if (!conf.open(QIODevice::WriteOnly)
            || conf.write("[geany]\npref_editor_default_open_encoding=WINDOWS-1251\n") < 0) {
            run.failure = QStringLiteral("cannot write geany.conf");
            return run;
        }
    }
    QStringList arguments;
    for (QString argument : program.arguments)
        arguments << argument.replace(QStringLiteral("%HOME%"), home);
    arguments << file;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    for (const QString &entry : program.environment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    const std::string needle = (program.title.isEmpty() ? QFileInfo(file).fileName() : program.title).toStdString();

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // A process group of its own, so that whatever helpers it starts end with it.
    process.setChildProcessModifier([] { setpgid(0, 0); });
    QElapsedTimer sinceStart;
    sinceStart.start();
    process.start(program.executable, arguments);
    if (!process.waitForStarted()) {
        run.failure = QStringLiteral("could not be started: ") + process.errorString();
        return run;
    }
    const pid_t pid = pid_t(process.processId());
    clockid_t cpuClock{};
    const bool haveClock = clock_getcpuclockid(pid, &cpuClock) == 0;

    // Samples of the process's CPU time from the moment its window showed.
    struct Sample {
        double wall;
        double cpu;
    };
    std::vector<Sample> samples;
    bool shown = false;
    for (;;) {
        // Waiting for its end is the pause between two samples.
        if (process.waitForFinished(kSampleMs) || process.state() == QProcess::NotRunning) {
            run.failure = QStringLiteral("exited before it went idle");
            return run;
        }
        const double t = double(sinceStart.nsecsElapsed()) / 1e6;
        if (t > kTimeoutMs) {
            run.failure = shown ? QStringLiteral("never went idle") : QStringLiteral("its window never showed");
            break;
        }
        if (!shown) {
            shown = windowShown(display, DefaultRootWindow(display), pid, needle);
            if (!shown)
                continue;
            run.shownMs = t;
        }
        const double cpu = haveClock ? cpuMs(cpuClock) : -1;
        if (cpu < 0) {
            run.failure = QStringLiteral("cannot read its CPU clock");
            break;
        }
        samples.push_back({t, cpu});
        // The earliest sample from which the next kQuietMs used little CPU.
        const Sample &last = samples.back();
        if (last.wall - samples.front().wall < kQuietMs)
            continue;
        std::size_t from = samples.size() - 1;
        while (from > 0 && last.wall - samples[from - 1].wall <= kQuietMs)
            --from;
        const Sample &first = samples[from];
        if (last.cpu - first.cpu < kQuietShare * (last.wall - first.wall)) {
            run.idleMs = first.wall;
            run.peakMiB = double(procStatusKiB(QString::number(pid), "VmHWM")) / 1024;
            run.ok = true;
            break;
        }
    }
    // The whole group: asked first, then made to go.
    kill(-pid, SIGTERM);
    process.waitForFinished(2000);
    kill(-pid, SIGKILL);
    process.waitForFinished(-1);
    return run;
}

struct Result {
    QString program;
    bool measured = false;
    QString failure;
    double ms = 0;
    double shownMs = 0;
    double mib = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s EDITOR WORK_DIR [runs [program...]]\n", argv[0]);
        return 2;
    }
    // QProcess watches its children through the event dispatcher.
    QCoreApplication app(argc, argv);
    const QString editor = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString work = QString::fromLocal8Bit(argv[2]);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the X display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXErrors);
    QStringList only;
    for (int i = 4; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    const auto chosen = [&](bool utf8) {
        QList<Program> list = programs(editor, utf8);
        if (!only.isEmpty())
            list.removeIf([&](const Program &p) { return !only.contains(p.name); });
        return list;
    };
    const QList<Program> all = chosen(false);

    std::printf("== opening Windows-1251 files, and one in UTF-8, to an idle window: median of %d runs, a fresh HOME each ==\n", runs);
    for (const Program &program : all)
        std::printf("  %-18s code page: %s%s\n", qUtf8Printable(program.name), qUtf8Printable(program.codePage),
                    installed(program.executable) ? "" : " (not installed)");
    std::fflush(stdout);

    QList<QList<Result>> bySize;
    for (const FileCase &files : kFiles) {
        const int sizeMB = files.sizeMB;
        const QList<Program> programsHere = chosen(files.utf8);
        const QString cp1251File = QStringLiteral("%1/peers-%2MB.txt").arg(work).arg(sizeMB);
        if (!QFileInfo::exists(cp1251File) && !makeFile(cp1251File, qint64(sizeMB) * 1024 * 1024)) {
            std::printf("cannot write %s\n", qUtf8Printable(cp1251File));
            return 1;
        }
        QString file = cp1251File;
        if (files.utf8) {
            // The same lines in UTF-8 with LF, as Linux programs write them.
            file = QStringLiteral("%1/peers-%2MB-utf8.txt").arg(work).arg(sizeMB);
            QFile in(cp1251File);
            QFile out(file);
            if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)
                || out.write(cp1251::toUtf8(in.readAll()).replace("\r\n", "\n")) < 0) {
                std::printf("cannot write %s\n", qUtf8Printable(file));
                return 1;
            }
        }
        // On disk before anyone reads it: the kernel's write-back of a fresh
        // file would otherwise slow down whichever program comes first.
        ::sync();
        struct Samples {
            std::vector<double> idle, shown, peak;
            QString failure;
        };
        QList<Samples> samples(programsHere.size());
        // Round by round, every program once a round, so that whatever else
        // the machine does falls on all of them alike.
        for (int round = 0; round < runs; ++round) {
            for (qsizetype p = 0; p < programsHere.size(); ++p) {
                Samples &mine = samples[p];
                if (!installed(programsHere[p].executable))
                    mine.failure = QStringLiteral("not installed");
                if (!mine.failure.isEmpty())
                    continue;
                QTemporaryDir home(work + QStringLiteral("/home-XXXXXX"));
                const Run run = runOnce(display, programsHere[p], file, home.path(), files.utf8);
                if (!run.ok) {
                    mine.failure = run.failure;
                    continue;
                }
                mine.idle.push_back(run.idleMs);
                mine.shown.push_back(run.shownMs);
                mine.peak.push_back(run.peakMiB);
            }
        }
        QList<Result> results;
        for (qsizetype p = 0; p < programsHere.size(); ++p) {
            Result result;
            result.program = programsHere[p].name;
            result.failure = samples[p].failure;
            if (result.failure.isEmpty()) {
                result.measured = true;
                result.ms = median(samples[p].idle);
                result.shownMs = median(samples[p].shown);
                result.mib = median(samples[p].peak);
                std::printf("open-to-idle %dMB%s %s %.0f ms %.0f MiB\n", sizeMB, files.utf8 ? "-UTF-8" : "",
                            qUtf8Printable(result.program), result.ms, result.mib);
            } else {
                std::printf("  ! %s %s: %s\n", files.label, qUtf8Printable(result.program), qUtf8Printable(result.failure));
            }
            results << result;
        }
        std::fflush(stdout);
        bySize << results;
    }
    XCloseDisplay(display);

    // The table: each program beside the fastest and the leanest peer.
    for (qsizetype s = 0; s < bySize.size(); ++s) {
        const FileCase &files = kFiles[s];
        const int sizeMB = files.sizeMB;
        double fastest = 0;
        double leanest = 0;
        for (const Result &r : bySize[s]) {
            if (!r.measured || r.program == QLatin1String("kestrova-quillora"))
                continue;
            fastest = fastest == 0 ? r.ms : std::min(fastest, r.ms);
            leanest = leanest == 0 ? r.mib : std::min(leanest, r.mib);
        }
        std::printf("\n%-13s time to idle   window shown   peak memory   time / fastest peer   memory / leanest peer\n",
                    files.label);
        for (qsizetype p = 0; p < bySize[s].size(); ++p) {
            const Result &r = bySize[s][p];
            const QString mark = chosen(files.utf8)[p].told ? QString() : QStringLiteral(" (code page not told: guessed from the locale)");
            if (!r.measured) {
                std::printf("%-18s %s%s\n", qUtf8Printable(r.program), qUtf8Printable(r.failure), qUtf8Printable(mark));
                continue;
            }
            std::printf("%-18s %8.0f ms    %8.0f ms   %7.0f MiB   %12.2f          %12.2f%s\n", qUtf8Printable(r.program),
                        r.ms, r.shownMs, r.mib, fastest > 0 ? r.ms / fastest : 0.0,
                        leanest > 0 ? r.mib / leanest : 0.0, qUtf8Printable(mark));
        }
        if (sizeMB != kJudgedMB || files.utf8)
            continue;
        const Result &ours = bySize[s].front();
        if (ours.program != QLatin1String("kestrova-quillora") || !ours.measured || fastest <= 0) {
            std::printf("targets at %d MB: not judged (a figure is missing)\n", sizeMB);
            continue;
        }
        const double timeRatio = ours.ms / fastest;
        const double memoryRatio = ours.mib / leanest;
        std::printf("targets at %d MB: time %.2fx the fastest peer [%s] at most %.1fx; memory %.2fx the leanest peer [%s] at most %.1fx\n",
                    sizeMB, timeRatio, timeRatio <= kTimeVsFastestPeer ? "PASS" : "MISS", kTimeVsFastestPeer,
                    memoryRatio, memoryRatio <= kMemoryVsLeanestPeer ? "PASS" : "MISS", kMemoryVsLeanestPeer);
    }
    return 0;
}
