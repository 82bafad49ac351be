// Whole-process figures, medians of several interleaved runs:
//  - the desktop program against a bare Qt Quick window and a bare Qt Quick
//    Controls window built beside this benchmark (bench_bare_window): time
//    from process start to the first frame of the window (for the program,
//    also to its full layout, the interface settled), and resident memory 3 s
//    after start, with the sample data and with 10 000- and 100 000-task
//    databases;
//  - the command line's `list inbox --json` and `export` against the sqlite3
//    shell printing the same tables as JSON, on the 10 000-task database:
//    wall time and peak resident memory;
//  - typing in the add form and the quick-add window with the 100 000-task
//    database: the time from each key press to the next frame;
//  - the time from an Alt+Space press to the quick-add window's first frame.
// Run it on a desktop, e.g. under tests/host/desktop-env.sh:
//   tests/host/desktop-env.sh build/release/bench/bench_startup [runs] [window|typing|cli|quick-add]
// (the last argument runs only that part).
// VANTREL_BENCH_APP and VANTREL_BENCH_CLI name other builds' programs to
// measure in place of this build's.
#include "bench_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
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
    double windowMs = 0;    // process start (fork) to the first-frame line
    double readyMs = 0;     // to the full layout's first frame (the program only)
    double readyCpuMs = 0;  // processor time the program used until then
    double rssMiB = 0;      // resident memory 3 s after start
};

double median(QList<double> values) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// VmRSS of another process, in KiB; 0 where unknown.
qint64 residentKiBOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// Reads "name value" lines from the program until `name` appears; the
// other markers read on the way land in `seen`.
std::optional<double> readMarker(QProcess &p, const char *name, int timeoutMs,
                                 QHash<QByteArray, double> *seen = nullptr) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            const QList<QByteArray> parts = line.split(' ');
            const QByteArray key = parts.value(0);
            const double value = parts.value(1).toDouble();
            if (key == name) return value;
            if (seen) seen->insert(key, value);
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
std::optional<Run> startOnce(const QString &program, const QString &home, const QStringList &args = {}) {
    QProcess p;
    p.setProcessEnvironment(environment(home, "VANTREL_BENCH_STARTUP"));
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start(program, args);
    Run run;
    const std::optional<double> frame = readMarker(p, "first-frame-ms", 60000);
    run.windowMs = double(wall.nsecsElapsed()) / 1e6;
    QHash<QByteArray, double> seen;
    const std::optional<double> rss = readMarker(p, "rss-kb", 60000, &seen);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    if (!frame || !rss) return std::nullopt;
    run.rssMiB = *rss / 1024.0;
    // The marker counts from the program's own start; the fork came earlier
    // by the difference the first frame shows.
    if (seen.contains("ready-ms")) run.readyMs = seen.value("ready-ms") + (run.windowMs - *frame);
    run.readyCpuMs = seen.value("ready-cpu-ms");
    return run;
}

struct Series {
    QList<double> windowMs, readyMs, readyCpuMs, rssMiB;
    void add(const std::optional<Run> &r) {
        if (!r) return;
        windowMs << r->windowMs;
        readyMs << r->readyMs;
        readyCpuMs << r->readyCpuMs;
        rssMiB << r->rssMiB;
    }
};

void reportStartup(const char *label, const QString &bare, const QString &app, const QString &home,
                   int runs) {
    // One run of each first: the program creates the sample data, and both
    // warm the file cache.
    const QStringList controls = {QStringLiteral("controls")};
    (void)startOnce(bare, home);
    (void)startOnce(bare, home, controls);
    (void)startOnce(app, home);
    Series b, c, v;
    for (int i = 0; i < runs; ++i) {
        b.add(startOnce(bare, home));
        c.add(startOnce(bare, home, controls));
        v.add(startOnce(app, home));
    }
    const double bw = median(b.windowMs), vw = median(v.windowMs), vr = median(v.readyMs);
    const double vc = median(v.readyCpuMs);
    const double bm = median(b.rssMiB), vm = median(v.rssMiB);
    const double cw = median(c.windowMs), cm = median(c.rssMiB);
    std::printf(
        "%-16s window: bare %6.0f ms, Vantrel %6.0f ms (%.2fx), full layout %6.0f ms (%.2fx, CPU %5.0f ms)   "
        "resident after 3 s: bare %5.1f MiB, Vantrel %5.1f MiB (%.2fx)   [%lld/%lld runs]\n"
        "%-16s bare Qt Quick Controls window: %6.0f ms, %5.1f MiB; Vantrel's full layout %.2fx its time, "
        "resident %.2fx   [%lld runs]\n",
        label, bw, vw, bw > 0 ? vw / bw : 0, vr, bw > 0 ? vr / bw : 0, vc, bm, vm, bm > 0 ? vm / bm : 0,
        static_cast<long long>(b.windowMs.size()), static_cast<long long>(v.windowMs.size()), "", cw, cm,
        cw > 0 ? vr / cw : 0, cm > 0 ? vm / cm : 0, static_cast<long long>(c.windowMs.size()));
    std::fflush(stdout);
}

// Runs a command with its output to /dev/null: wall time, the CPU time it
// used (user and system: steadier than the wall time on a busy machine) and
// peak resident memory, or nothing when it failed. Both come from GNU time,
// whose child starts small: a child of this process would carry this
// process's own peak (the kernel counts the memory a process had before exec).
struct Exit {
    double ms = 0;
    double cpuMs = 0;
    double peakMiB = 0;
};
std::optional<Exit> runCommand(const QStringList &command, const QString &home) {
    QTemporaryDir dir;
    const QString statsFile = dir.filePath(QStringLiteral("stats"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_HOME"), home);
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start(QStringLiteral("/usr/bin/time"),
            QStringList{QStringLiteral("-f"), QStringLiteral("%M %U %S"), QStringLiteral("-o"), statsFile} +
                command);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    const double ms = double(wall.nsecsElapsed()) / 1e6;
    QFile stats(statsFile);
    if (!stats.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> fields = stats.readAll().trimmed().split(' ');
    if (fields.size() != 3) return std::nullopt;
    return Exit{ms, (fields[1].toDouble() + fields[2].toDouble()) * 1000.0, fields[0].toDouble() / 1024.0};
}

void reportCommand(const char *label, const QStringList &vantrel, const QStringList &shell,
                   const QString &home, int runs) {
    (void)runCommand(vantrel, home);
    (void)runCommand(shell, home);
    QList<double> vt, vc, vm, st, sc, sm;
    for (int i = 0; i < runs; ++i) {
        if (const auto r = runCommand(vantrel, home)) {
            vt << r->ms;
            vc << r->cpuMs;
            vm << r->peakMiB;
        }
        if (const auto r = runCommand(shell, home)) {
            st << r->ms;
            sc << r->cpuMs;
            sm << r->peakMiB;
        }
    }
    const double v = median(vt), s = median(st), c = median(vc), d = median(sc);
    std::printf(
        "%-22s Vantrel %6.1f ms (CPU %6.1f ms), peak %5.1f MiB   sqlite3 shell %6.1f ms (CPU %6.1f ms), peak "
        "%5.1f MiB   (%.2fx the time, %.2fx the CPU time)   [%lld/%lld runs]\n",
        label, v, c, median(vm), s, d, median(sm), s > 0 ? v / s : 0, d > 0 ? c / d : 0,
        static_cast<long long>(vt.size()), static_cast<long long>(st.size()));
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
    // The first showing builds the form; the later ones only show it.
    const auto count = static_cast<long long>(shown.size());
    const double first = shown.isEmpty() ? 0 : shown.takeFirst();
    std::printf("%-16s Alt+Space to quick-add frame: first %.1f ms, then %.1f ms   [%lld runs]\n",
                "quick-add", first, median(shown), count);
}

// Every "key-frame-ms" marker until none comes for `quietMs`.
QList<double> readKeyFrames(QProcess &p, int quietMs) {
    QList<double> out;
    while (const std::optional<double> ms = readMarker(p, "key-frame-ms", quietMs)) out << *ms;
    return out;
}

void printKeyFrames(const char *label, const QList<double> &ms) {
    const double worst = ms.isEmpty() ? 0 : *std::max_element(ms.begin(), ms.end());
    const auto slow = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 50; });
    std::printf("%-28s key press to frame: median %5.1f ms, worst %5.1f ms, %lld over 50 ms   [%lld keys]\n",
                label, median(ms), worst, static_cast<long long>(slow), static_cast<long long>(ms.size()));
    std::fflush(stdout);
}

// Typing in the add form (Ctrl+N) and in the quick-add window (Alt+Space) of
// a program holding a large database, a key every 80 ms: for each press, the
// time to the next frame of its window.
void reportTyping(const char *label, const QString &app, const QString &home) {
    QProcess p;
    p.setProcessEnvironment(environment(home, "VANTREL_BENCH_KEYS"));
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(app, {});
    if (!readMarker(p, "ready-ms", 60000)) {
        std::printf("%s: the program did not show its layout\n", label);
        p.kill();
        p.waitForFinished(5000);
        return;
    }
    const QString text = QStringLiteral("Call the dentist tomorrow at 10 #tag1 !2");
    const auto type = [&](const QString &opener) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), opener});
        (void)readKeyFrames(p, 1000);  // the opening keys and whatever they start
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("80"), text});
        return readKeyFrames(p, 1000);
    };
    printKeyFrames((QByteArray(label) + ", add form").constData(), type(QStringLiteral("ctrl+n")));
    printKeyFrames((QByteArray(label) + ", quick-add").constData(), type(QStringLiteral("alt+space")));
    std::printf("%-28s resident memory after typing: %.1f MiB\n", label,
                double(residentKiBOf(p.processId())) / 1024.0);
    p.kill();
    p.waitForFinished(5000);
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

    if (part("window") || part("typing")) {
        QTemporaryDir huge;
        if (!bench::writeBenchDatabase(huge.path(), 100000)) {
            std::printf("could not write the 100 000-task database\n");
            return 1;
        }
        if (part("window")) reportStartup("100 000 tasks", bare, program, huge.path(), runs);
        if (part("typing")) reportTyping("100 000 tasks", program, huge.path());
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
