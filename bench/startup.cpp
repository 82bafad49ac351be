// Whole-process figures for the desktop program, medians of several runs:
// process start to the main window's first frame and resident memory after
// start, with the sample data and with a 10 000-task database, and the time
// from an Alt+Space press to the quick-add window's first frame.
// Run it on a desktop, e.g. under tests/host/desktop-env.sh:
//   tests/host/desktop-env.sh build/release/bench/bench_startup [runs]
#include "database.h"
#include "initdatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstdio>

using namespace vantrel;

namespace {

struct Run {
    double wallMs = 0;   // process start (fork) to the first-frame line
    double frameMs = 0;  // the program's own count from main()
    double rssMiB = 0;
};

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Reads "name value" lines from the program until `name` appears.
std::optional<double> readMarker(QProcess &p, const char *name, int timeoutMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < timeoutMs) {
        while (p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (line.startsWith(name))
                return line.mid(qstrlen(name)).trimmed().toDouble();
        }
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
            return std::nullopt;
    }
    return std::nullopt;
}

QProcessEnvironment environment(const QString &home, const char *probe)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VANTREL_HOME"), home);
    env.insert(QString::fromLatin1(probe), QStringLiteral("1"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return env;
}

std::optional<Run> startOnce(const QString &app, const QString &home)
{
    QProcess p;
    p.setProcessEnvironment(environment(home, "VANTREL_BENCH_STARTUP"));
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer wall;
    wall.start();
    p.start(app, {});
    Run run;
    const std::optional<double> frame = readMarker(p, "first-frame-ms", 60000);
    run.wallMs = double(wall.nsecsElapsed()) / 1e6;
    const std::optional<double> rss = readMarker(p, "rss-kb", 60000);
    p.waitForFinished(10000);
    if (!frame || !rss)
        return std::nullopt;
    run.frameMs = *frame;
    run.rssMiB = *rss / 1024.0;
    return run;
}

// The large database: 10 000 tasks with 20 000 subtasks, 200 projects, 50
// tags and 500 attachments of 10 KiB, as the storage benchmarks use.
bool buildLargeDatabase(const QString &home)
{
    auto opened = Database::open(QDir(home).filePath(QStringLiteral("korvel.db")));
    if (!opened)
        return false;
    Database &db = *opened.value();
    if (!createSchema(db))
        return false;
    QRandomGenerator rng(42);
    const Status filled = db.transaction([&]() -> Status {
        for (int i = 0; i < 200; ++i) {
            auto r = db.exec(QStringLiteral("INSERT INTO projects (id, name, color, icon) VALUES ($1, $2, '#6366f1', 'Folder')"),
                             {QStringLiteral("p%1").arg(i), QStringLiteral("Project %1").arg(i)});
            if (!r)
                return failure(r.error());
        }
        for (int i = 0; i < 50; ++i) {
            auto r = db.exec(QStringLiteral("INSERT INTO tags (id, name, color) VALUES ($1, $2, '#ef4444')"),
                             {QStringLiteral("t%1").arg(i), QStringLiteral("tag%1").arg(i)});
            if (!r)
                return failure(r.error());
        }
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 10000; ++i) {
            const QString id = QStringLiteral("task%1").arg(i);
            auto r = db.exec(
                QStringLiteral("INSERT INTO tasks (id, title, description, due_date, due_time, priority, status, project_id) "
                               "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)"),
                {id, QStringLiteral("Task %1 #tag%2").arg(i).arg(i % 50), QStringLiteral("Notes for task %1").arg(i),
                 today.addDays(int(rng.bounded(60)) - 20).toString(Qt::ISODate),
                 i % 3 ? QVariant(QStringLiteral("%1:30").arg(8 + i % 10, 2, 10, QLatin1Char('0'))) : QVariant(),
                 int(i % 4), int(i % 5 == 0), QStringLiteral("p%1").arg(i % 200)});
            if (!r)
                return failure(r.error());
            for (int s = 0; s < 2; ++s) {
                auto sr = db.exec(QStringLiteral("INSERT INTO subtasks (id, task_id, title) VALUES ($1, $2, $3)"),
                                  {QStringLiteral("%1-s%2").arg(id).arg(s), id, QStringLiteral("Step %1").arg(s)});
                if (!sr)
                    return failure(sr.error());
            }
        }
        const QString content = QStringLiteral("data:application/octet-stream;base64,")
                                + QString::fromLatin1(QByteArray(10 * 1024, 'v').toBase64());
        for (int i = 0; i < 500; ++i) {
            auto r = db.exec(QStringLiteral("INSERT INTO attachments (id, task_id, name, type, size, content) "
                                            "VALUES ($1, $2, $3, 'application/octet-stream', 10240, $4)"),
                             {QStringLiteral("a%1").arg(i), QStringLiteral("task%1").arg(i * 20),
                              QStringLiteral("file%1.bin").arg(i), content});
            if (!r)
                return failure(r.error());
        }
        return success();
    });
    return filled.ok();
}

void reportStartup(const char *label, const QString &app, const QString &home, int runs)
{
    // One run first: it creates the sample data or warms the file cache.
    (void)startOnce(app, home);
    QList<double> wall, frame, rss;
    for (int i = 0; i < runs; ++i) {
        const std::optional<Run> r = startOnce(app, home);
        if (!r) {
            std::printf("%s: run %d failed\n", label, i + 1);
            continue;
        }
        wall << r->wallMs;
        frame << r->frameMs;
        rss << r->rssMiB;
    }
    std::printf("%-14s first frame: %7.1f ms from process start (%.1f ms from main)   resident: %6.1f MiB   [%lld runs]\n",
                label, median(wall), median(frame), median(rss), static_cast<long long>(wall.size()));
    std::fflush(stdout);
}

void reportQuickAdd(const QString &app, const QString &home, int runs)
{
    QProcess p;
    p.setProcessEnvironment(environment(home, "VANTREL_BENCH_QUICKADD"));
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(app, {});
    QThread::msleep(3000);  // let both windows load and the shortcut register
    QList<double> shown;
    for (int i = 0; i < runs; ++i) {
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
        if (const std::optional<double> ms = readMarker(p, "quick-add-ms", 10000))
            shown << *ms;
        QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+space")});
        QThread::msleep(300);
    }
    p.kill();
    p.waitForFinished(5000);
    std::printf("%-14s Alt+Space to quick-add frame: %.1f ms   [%lld runs]\n", "quick-add", median(shown),
                static_cast<long long>(shown.size()));
}

}  // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString program = QStringLiteral(VANTREL_APP_PATH);

    QTemporaryDir sample;
    reportStartup("sample data", program, sample.path(), runs);

    QTemporaryDir large;
    if (!buildLargeDatabase(large.path())) {
        std::printf("could not build the 10 000-task database\n");
        return 1;
    }
    reportStartup("10 000 tasks", program, large.path(), runs);

    QTemporaryDir quick;
    reportQuickAdd(program, quick.path(), runs);
    return 0;
}
