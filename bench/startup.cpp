// Whole-process figures, medians of several interleaved runs:
//  - the desktop program against a bare Qt Quick window built beside this
//    benchmark (bench_bare_window): time from process start to the first
//    frame of the window, and resident memory 3 s after start, with the
//    sample data and with 10 000- and 100 000-task databases;
//  - the command line's `list inbox --json` and `export` against the sqlite3
//    shell printing the same tables as JSON, on the 10 000-task database:
//    wall time and peak resident memory;
//  - the time from an Alt+Space press to the quick-add window's first frame.
// Run it on a desktop, e.g. under tests/host/desktop-env.sh:
//   tests/host/desktop-env.sh build/release/bench/bench_startup [runs] [window|cli|quick-add]
// (the last argument runs only that part).
// VANTREL_BENCH_APP and VANTREL_BENCH_CLI name other builds' programs to
// measure in place of this build's.
#include "bench_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace vantrel;

namespace {

struct Run {
    double windowMs = 0;  // process start (fork) to the first-frame line
    double rssMiB = 0;    // resident memory 3 s after start
};

double median(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Reads "name value" lines from the program until `name` appears.
std::optional<double> readMarker(QProcess &p, const char *name, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith(name)) return line.mid(qstrlen(name)).trimmed().toDouble();
        }
        if (!p.waitForReadyRead(50) && p.state() == QProcess::NotRunning) return std::nullopt;
    }
    return std::nullopt;
}

QProcessEnvironment environment(const QString &home, const char *probe) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_HOME"), home);
    env.insert(QString::fromLatin1(probe), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

// Both programs print "first-frame-ms N" on their first frame and
// "rss-kb N" 3 s after start, then end.
std::optional<Run> startOnce(const QString &program, const QString &home) {
    QProcess p;
    p.setProcessEnvironment(environment(home, "VANTREL_BENCH_STARTUP"));
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start(program, {});
    Run run;
    const std::optional<double> frame = readMarker(p, "first-frame-ms", 60000);
    run.windowMs = double(wall.nsecsElapsed()) / 1e6;
    const std::optional<double> rss = readMarker(p, "rss-kb", 60000);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (!frame || !rss) return std::nullopt;
    run.rssMiB = *rss / 1024.0;
    return run;
}

struct Series {
    QList<double> windowMs, rssMiB;
    void add(const std::optional<Run> &r) {
        if (!r) return;
        windowMs << r->windowMs;
        rssMiB << r->rssMiB;
    }
};

void reportStartup(const char *label, const QString &bare, const QString &app, const QString &home,
                   int runs) {
    // One run of each first: the program creates the sample data, and both
    // warm the file cache.
    (void)startOnce(bare, home);
    (void)startOnce(app, home);
    Series b, v;
    for (int i = 0; i < runs; ++i) {
        b.add(startOnce(bare, home));
        v.add(startOnce(app, home));
    }
    const double bw = median(b.windowMs), vw = median(v.windowMs);
    const double bm = median(b.rssMiB), vm = median(v.rssMiB);
    std::printf(
        "%-16s window: bare %6.0f ms, Vantrel %6.0f ms (%.2fx)   resident after 3 s: bare %5.1f MiB, "
        "Vantrel %5.1f MiB (%.2fx)   [%lld/%lld runs]\n",
        label, bw, vw, bw > 0 ? vw / bw : 0, bm, vm, bm > 0 ? vm / bm : 0,
        static_cast<long long>(b.windowMs.size()), static_cast<long long>(v.windowMs.size()));
    std::fflush(stdout);
}

// Runs a command with its output to /dev/null: wall time and peak resident
// memory, or nothing when it failed. The peak comes from GNU time, whose
// child starts small: a child of this process would carry this process's own
// peak (the kernel counts the memory a process had before exec).
struct Exit {
    double ms = 0;
    double peakMiB = 0;
};
std::optional<Exit> runCommand(const QStringList &command, const QString &home) {
    QTemporaryDir dir;
    const QString peakFile = dir.filePath(QStringLiteral("peak"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_HOME"), home);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start(
        QStringLiteral("/usr/bin/time"),
        QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"), peakFile} + command);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    QFile peak(peakFile);
    if (!peak.open(QIODevice::ReadOnly)) return std::nullopt;
    return Exit{ms, peak.readAll().trimmed().toDouble() / 1024.0};
}

void reportCommand(const char *label, const QStringList &vantrel, const QStringList &shell,
                   const QString &home, int runs) {
    (void)runCommand(vantrel, home);
    (void)runCommand(shell, home);
    QList<double> vt, vm, st, sm;
    for (int i = 0; i < runs; ++i) {
        if (const auto r = runCommand(vantrel, home)) {
            vt << r->ms;
            vm << r->peakMiB;
        }
        if (const auto r = runCommand(shell, home)) {
            st << r->ms;
            sm << r->peakMiB;
        }
    }
    const double v = median(vt), s = median(st);
    std::printf(
        "%-22s Vantrel %6.1f ms, peak %5.1f MiB   sqlite3 shell %6.1f ms, peak %5.1f MiB   (%.2fx the "
        "time)   [%lld/%lld runs]\n",
        label, v, median(vm), s, median(sm), s > 0 ? v / s : 0, static_cast<long long>(vt.size()),
        static_cast<long long>(st.size()));
    std::fflush(stdout);
}

void reportQuickAdd(const QString &app, const QString &home, int runs) {
    QProcess p;
    p.setProcessEnvironment(environment(home, "VANTREL_BENCH_QUICKADD"));
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(app, {});
    QThread::msleep(3000);  // let both windows load and the shortcut register
    QList<double> shown;
    for (int i = 0; i < runs; ++i) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
        if (const std::optional<double> ms = readMarker(p, "quick-add-ms", 10000)) shown << *ms;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
        QThread::msleep(300);
    }
    p.kill();
    p.waitForFinished(5000);
    std::printf("%-16s Alt+Space to quick-add frame: %.1f ms   [%lld runs]\n", "quick-add", median(shown),
                static_cast<long long>(shown.size()));
}

}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const auto part = [&only](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    // Another build's programs may stand in for this one's, to compare two builds.
    const QString program = qEnvironmentVariable("VANTREL_BENCH_APP", QStringLiteral(VANTREL_APP_PATH));
    const QString cli = qEnvironmentVariable("VANTREL_BENCH_CLI", QStringLiteral(VANTREL_CLI_PATH));
    const QString bare = QStringLiteral(VANTREL_BARE_WINDOW_PATH);

    if (part("window")) {
        QTemporaryDir sample;
        reportStartup("sample data", bare, program, sample.path(), runs);
    }

    QTemporaryDir large;
    if (!bench::writeBenchDatabase(large.path(), 10000)) {
        std::printf("could not write the 10 000-task database\n");
        return 1;
    }
    if (part("window")) reportStartup("10 000 tasks", bare, program, large.path(), runs);

    if (part("window")) {
        QTemporaryDir huge;
        if (!bench::writeBenchDatabase(huge.path(), 100000)) {
            std::printf("could not write the 100 000-task database\n");
            return 1;
        }
        reportStartup("100 000 tasks", bare, program, huge.path(), runs);
    }

    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!part("cli")) {
    } else if (sqlite.isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/time"))) {
        std::printf("no sqlite3 shell or no GNU time: the command-line figures are left out\n");
    } else {
        const QString db = QDir(large.path()).filePath(QStringLiteral("korvel.db"));
        reportCommand("list inbox --json",
                      {cli, QStringLiteral("list"), QStringLiteral("inbox"), QStringLiteral("--json")},
                      {sqlite, QStringLiteral("-json"), db,
                       QStringLiteral("SELECT * FROM tasks ORDER BY priority DESC, created_at DESC")},
                      large.path(), runs);
        reportCommand("export", {cli, QStringLiteral("export")},
                      {sqlite, QStringLiteral("-json"), db,
                       QStringLiteral("SELECT * FROM projects; SELECT * FROM tags; SELECT * FROM tasks; "
                                      "SELECT * FROM subtasks; SELECT * FROM attachments")},
                      large.path(), runs);
    }

    if (part("quick-add")) {
        QTemporaryDir quick;
        reportQuickAdd(program, quick.path(), runs);
    }
    return 0;
}
