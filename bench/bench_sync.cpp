// Sync passes against the stand-in of the hosted back end (run it under
// tests/cloud/cloud-env.sh): 10 000 tasks, 20 000 subtasks and 500 attachments
// of 10 KiB in a real SQLite data folder. Times each pass, the bytes it sent
// and received, and the longest gap of the event loop while it ran, the
// store's update after it included (what the interface would feel: a frame
// cannot be drawn while the loop is busy; the pass itself runs on the sync
// engine's worker thread); first the longest gap with no pass,
// the machine's own noise:
//   no pass           three seconds of the loop doing nothing
//   first pass        this device's data into the user's empty cloud (full)
//   second device     a freshly seeded device fetching all of it (full)
//   change, full      one task edited, then a full pass (vantrel sync --full)
//   after the full    13 s later, the first pass of changes after it: it
//                     reads back the rows the full pass wrote in the 12 s
//                     before that pass began to read
//   one change        one task edited, the pass after it (changes only)
//   nothing changed   a pass with nothing to do (changes only)
//
//   tests/cloud/cloud-env.sh build/release/bench/bench_sync [tasks=10000]
#include "appstore.h"
#include "clock.h"
#include "cloudaccount.h"
#include "cloudclient.h"
#include "cloudconfig.h"
#include "database.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "secretstore.h"
#include "syncengine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>

using namespace vantrel;

namespace {

QJsonValue control(const QByteArray &verb, const QString &path, const QJsonObject &body = {}) {
    static QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(qEnvironmentVariable("VANTREL_CLOUD_URL") + path));
    req.setRawHeader("X-Standin-Control", qgetenv("VANTREL_STANDIN_CONTROL"));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply =
        nam.sendCustomRequest(req, verb, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    return QJsonDocument::fromJson(reply->readAll()).object();
}

struct Device {
    QTemporaryDir dir;
    SystemClock clock;
    PageStorage pages{dir.path() + QStringLiteral("/pagestorage.json")};
    std::shared_ptr<Database> db =
        initDatabase(dir.path() + QStringLiteral("/korvel.db"), pages, QDateTime::currentDateTime());
    std::unique_ptr<RecordStore> records = makeRecordStore(db, pages);
    AppStore store{*records, pages, clock};
    CloudAccount account{
        store, pages,
        makeCloudConfig(qEnvironmentVariable("VANTREL_CLOUD_URL"), qEnvironmentVariable("VANTREL_CLOUD_KEY")),
        std::make_unique<MemorySecretStore>(), dir.path() + QStringLiteral("/korvel.db")};
    SyncEngine engine{store, *records, pages, account};

    Device() { (void)store.loadAllData(); }

    bool signIn(const QJsonObject &session) {
        QEventLoop loop;
        bool ok = false;
        account.setSession(session.value(QStringLiteral("access_token")).toString(),
                           session.value(QStringLiteral("refresh_token")).toString(),
                           [&](const CloudResult<CloudSession> &r) {
                               ok = r.ok();
                               loop.quit();
                           });
        loop.exec();
        // Installed after the sign-in, so that no pass runs before the timed one.
        engine.install();
        return ok;
    }
};

struct Figures {
    double passMs = 0;
    double longestGapMs = 0;
    double longestCpuMs = 0;
    qint64 sent = 0;
    qint64 received = 0;
    bool ok = false;
    QString summary;
};

// CPU time of the calling thread, in ms.
double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A timer ticking every 2 ms while the loop runs: the longest time between
// two ticks is the longest the loop was held. Beside it, the most CPU time
// this thread spent between two ticks: on a busy machine the wall-clock gap
// also counts the time other programs had the processor, the CPU time only
// this program's own work.
class GapMeter {
public:
    GapMeter() {
        m_tick.setTimerType(Qt::PreciseTimer);
        m_tick.setInterval(2);
        QObject::connect(&m_tick, &QTimer::timeout, [this] { lap(); });
        m_sinceTick.start();
        m_cpuAtTick = threadCpuMs();
        m_tick.start();
    }
    // The gap up to now counts too (the turn that ends the measured work).
    void stop() {
        lap();
        m_tick.stop();
    }
    [[nodiscard]] double longestMs() const { return m_longestMs; }
    [[nodiscard]] double longestCpuMs() const { return m_longestCpuMs; }

private:
    void lap() {
        const double cpu = threadCpuMs();
        m_longestMs = std::max(m_longestMs, static_cast<double>(m_sinceTick.nsecsElapsed()) / 1e6);
        m_longestCpuMs = std::max(m_longestCpuMs, cpu - m_cpuAtTick);
        m_sinceTick.restart();
        m_cpuAtTick = cpu;
    }
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    double m_cpuAtTick = 0;
    double m_longestMs = 0;
    double m_longestCpuMs = 0;
};

// One pass, until the store shows its outcome (its update runs after the
// pass itself has finished).
Figures timedPass(Device &d) {
    Figures f;
    QEventLoop loop;
    auto conn = QObject::connect(&d.engine, &SyncEngine::passFinished, &loop, [&](bool ok) { f.ok = ok; });
    auto done = QObject::connect(&d.store, &AppStore::isSyncingChanged, &loop, [&] {
        if (!d.store.isSyncing()) loop.quit();
    });
    // The account's requests (sign-in, renewal) and the sync worker's.
    const auto sentNow = [&d] { return d.account.client()->bytesSent() + d.engine.bytesSent(); };
    const auto receivedNow = [&d] { return d.account.client()->bytesReceived() + d.engine.bytesReceived(); };
    const qint64 sentBefore = sentNow();
    const qint64 receivedBefore = receivedNow();
    QElapsedTimer t;
    t.start();
    GapMeter gaps;
    d.account.triggerSync();
    loop.exec();
    gaps.stop();
    f.longestGapMs = gaps.longestMs();
    f.longestCpuMs = gaps.longestCpuMs();
    f.passMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    f.sent = sentNow() - sentBefore;
    f.received = receivedNow() - receivedBefore;
    f.summary = d.engine.lastSummary().text();
    QObject::disconnect(conn);
    QObject::disconnect(done);
    return f;
}

// The same ticking with no pass at all: what the machine's other work costs
// the loop, as a yardstick for the gaps above.
Figures idleGaps(int ms) {
    Figures f;
    QEventLoop loop;
    QTimer stop;
    stop.setSingleShot(true);
    QObject::connect(&stop, &QTimer::timeout, &loop, &QEventLoop::quit);
    stop.start(ms);
    GapMeter gaps;
    loop.exec();
    gaps.stop();
    f.longestGapMs = gaps.longestMs();
    f.longestCpuMs = gaps.longestCpuMs();
    f.passMs = ms;
    f.ok = true;
    return f;
}

void print(const char *name, const Figures &f) {
    std::printf(
        "%-16s %s  pass %8.0f ms   gap %6.1f ms (CPU %5.1f ms)   sent %9.1f KiB   received %9.1f KiB   %s\n",
        name, f.ok ? "ok    " : "FAILED", f.passMs, f.longestGapMs, f.longestCpuMs,
        static_cast<double>(f.sent) / 1024.0, static_cast<double>(f.received) / 1024.0,
        qPrintable(f.summary));
    std::fflush(stdout);
}

Status fill(Device &d, int tasks) {
    const QString content = QStringLiteral("data:application/octet-stream;base64,") +
                            QString::fromLatin1(QByteArray(qsizetype{10} * 1024, 'x').toBase64());
    return d.records->writeTogether([&]() -> Status {
        for (int i = 0; i < tasks; ++i) {
            Task t;
            t.id = QStringLiteral("bench-task-%1").arg(i, 5, 10, QLatin1Char('0'));
            t.title = QStringLiteral("Task number %1").arg(i);
            t.description = QStringLiteral("Some words about task %1").arg(i);
            t.due_date = QDate(2026, 1, 1).addDays(i % 365).toString(Qt::ISODate);
            t.priority = i % 4;
            if (Status s = d.records->saveTask(t); !s) return s;
            for (int j = 0; j < 2; ++j) {
                Subtask s;
                s.id = t.id + QStringLiteral("-sub-%1").arg(j);
                s.task_id = t.id;
                s.title = QStringLiteral("Step %1").arg(j);
                if (Status st = d.records->saveSubtask(s); !st) return st;
            }
            if (i % (tasks / 500 > 0 ? tasks / 500 : 1) == 0) {
                Attachment a;
                a.id = t.id + QStringLiteral("-file");
                a.task_id = t.id;
                a.name = QStringLiteral("notes.bin");
                a.type = QStringLiteral("application/octet-stream");
                a.size = 10 * 1024;
                a.content = content;
                if (Status st = d.records->saveAttachment(a); !st) return st;
            }
        }
        return success();
    });
}

}  // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("VANTREL_CLOUD_URL")) {
        std::fprintf(stderr, "run under tests/cloud/cloud-env.sh\n");
        return 2;
    }
    const int tasks = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    control("POST", QStringLiteral("/_standin/control/reset"));
    const QJsonObject session = control("POST", QStringLiteral("/_standin/control/users"),
                                        {{QStringLiteral("email"), QStringLiteral("bench@example.com")}})
                                    .toObject();

    Device first;
    // Signed in before the data arrives: the pass of the sign-in is small.
    if (!first.signIn(session)) {
        std::fprintf(stderr, "sign-in failed\n");
        return 1;
    }
    if (Status s = fill(first, tasks); !s) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(s.error()));
        return 1;
    }
    (void)first.store.loadAllData();
    std::printf("%d tasks, %d subtasks, %d attachments of 10 KiB (and the sample data)\n", tasks, tasks * 2,
                std::min(tasks, 500));
    print("no pass", idleGaps(3000));
    print("first pass", timedPass(first));

    Device second;
    if (!second.signIn(control("POST", QStringLiteral("/_standin/control/users"),
                               {{QStringLiteral("email"), QStringLiteral("bench@example.com")}})
                           .toObject())) {
        std::fprintf(stderr, "second sign-in failed\n");
        return 1;
    }
    print("second device", timedPass(second));

    Task t = *first.store.findTask(QStringLiteral("bench-task-00042"));
    t.title = QStringLiteral("changed once");
    (void)first.records->saveTask(t);
    first.engine.requestFullPass();
    print("change, full", timedPass(first));

    // Some time later, as passes come: the rows the full pass wrote are read
    // back once more, then out of the read-back window.
    QEventLoop settle;
    QTimer::singleShot(13000, &settle, &QEventLoop::quit);
    settle.exec();
    print("after the full", timedPass(first));

    t.title = QStringLiteral("changed twice");
    (void)first.records->saveTask(t);
    print("one change", timedPass(first));
    print("nothing changed", timedPass(first));
    return 0;
}
