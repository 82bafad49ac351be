// The reminder check over 10 000 tasks, and the command line loading a
// 10 000-task database and listing "today".

#include "appstore.h"
#include "cli.h"
#include "clock.h"
#include "database.h"
#include "initdatabase.h"
#include "notifier.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "sqliterecordstore.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using namespace vantrel;

namespace {

constexpr int TaskCount = 10000;
// The task dates and the fixed clock both come from this moment, and cliListToday repeats it as
// text in its --now argument. Change them together, or "today" will no longer match the generated
// dates.
const QDateTime Now(QDate(2025, 3, 5), QTime(10, 0));

// Reports permission as granted and drops each notification, so the timing holds no cost of
// showing one.
class SilentNotifier final : public Notifier {
public:
    bool isPermissionGranted() override { return true; }
    QString requestPermission() override { return QStringLiteral("granted"); }
    void notify(const QString &, const QString &) override {}
};

// A data folder with 10 000 tasks: due within a month either side of today,
// most with a time, a third with one or two reminders, a fifth completed.
// `allToday` puts every task on today so that each one is looked at closely.
class TaskDatabase {
public:
    explicit TaskDatabase(bool allToday) {
        m_pages = std::make_unique<PageStorage>(m_dir.path() + QStringLiteral("/pagestorage.json"));
        m_db = Database::open(m_dir.path() + QStringLiteral("/korvel.db")).value();
        createSchema(*m_db);
        SqliteRecordStore records(m_db);
        QRandomGenerator rng(42);
        const Status written = m_db->transaction([&]() -> Status {
            for (int i = 0; i < TaskCount; ++i) {
                Task t;
                t.id = QStringLiteral("task-%1").arg(i);
                t.title = QStringLiteral("Task number %1 #work").arg(i);
                // The upper bound is exclusive, so offsets run from -30 to 30. With allToday no
                // number is drawn here, which shifts the sequence: the two variants differ in
                // times, reminders and status as well as in dates.
                t.due_date = Now.date().addDays(allToday ? 0 : rng.bounded(-30, 31)).toString(Qt::ISODate);
                if (rng.bounded(10) < 8)
                    t.due_time = QTime(rng.bounded(24), rng.bounded(60)).toString(QStringLiteral("HH:mm"));
                // The two reminders are drawn independently, so a task can have either, both or
                // neither; the second can be set without the first.
                if (rng.bounded(3) == 0) t.reminder_1 = QList<qint64>{0, 5, 30, 60, 1440}.at(rng.bounded(5));
                if (rng.bounded(6) == 0) t.reminder_2 = 1440;
                t.status = rng.bounded(5) == 0 ? 1 : 0;
                t.priority = rng.bounded(4);
                if (Status s = records.saveTask(t); !s) return s;
            }
            return success();
        });
        // Stops the whole program, since figures from a partly filled database would mean nothing.
        if (!written) qFatal("could not build the benchmark database: %s", qPrintable(written.error()));
    }

    [[nodiscard]] QString path() const { return m_dir.path(); }
    [[nodiscard]] PageStorage &pages() { return *m_pages; }
    [[nodiscard]] std::shared_ptr<Database> db() const { return m_db; }

private:
    // Declared first so that it is destroyed last: the folder is still there while the page
    // storage and this object's hold on the database are released.
    QTemporaryDir m_dir;
    std::unique_ptr<PageStorage> m_pages;
    std::shared_ptr<Database> m_db;
};

void checkUpcomingTasks(benchmark::State &state) {
    TaskDatabase data(state.range(0) != 0);
    SqliteRecordStore records(data.db());
    FixedClock clock(Now);
    SilentNotifier notifier;
    AppStore store(records, data.pages(), clock);
    store.setNotifier(&notifier);
    // A wrong task count would make the time per check incomparable. After SkipWithError the timed
    // loop does not run its body, and the run is reported as an error.
    if (!store.loadAllData() || store.tasks().size() != TaskCount) state.SkipWithError("load failed");
    store.checkUpcomingTasks();  // the steady state: what was due is recorded
    for (auto _ : state) store.checkUpcomingTasks();
    state.counters["tasks"] = TaskCount;
    state.counters["shown"] = static_cast<double>(store.notifiedTaskIds().size());
}
// Registers two runs: 0 spreads the due dates, 1 puts every task on the same day. The value
// reaches the function as state.range(0).
BENCHMARK(checkUpcomingTasks)->Arg(0)->Arg(1)->ArgNames({"allToday"})->Unit(benchmark::kMicrosecond);

void cliListToday(benchmark::State &state) {
    TaskDatabase data(false);
    // Set once, before the first runCli, to the folder that holds the generated database.
    qputenv("VANTREL_HOME", data.path().toUtf8());
    const QStringList args{QStringLiteral("list"), QStringLiteral("today"), QStringLiteral("--now"),
                           QStringLiteral("2025-03-05T10:00")};
    qsizetype lines = 0;
    for (auto _ : state) {
        // Fresh strings for each iteration keep the output from piling up, so the line count below
        // is that of a single listing.
        QString out, err;
        QTextStream o(&out), e(&err);
        // Each iteration is a complete command, so the time includes loading the database as well
        // as printing the list.
        if (runCli(args, o, e) != 0) state.SkipWithError("list failed");
        lines = out.count(QLatin1Char('\n'));
        benchmark::DoNotOptimize(out);
    }
    state.counters["listed"] = static_cast<double>(lines);
}
BENCHMARK(cliListToday)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
