// Full load and task save on a large database, against the sqlite3 shell
// running the same five reads on the same file (the floor).
//
//   build/storage/bench/bench_storage [--benchmark_filter=...]
//
// The database is generated once per run in a temporary folder: 200 projects,
// 50 tags, 10 000 tasks, 20 000 subtasks and 500 attachments of 10 KiB.

#include "database.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <random>

using namespace vantrel;

namespace {

constexpr int Projects = 200;
constexpr int Tags = 50;
constexpr int Tasks = 10000;
constexpr int Subtasks = 20000;
// Attachment i belongs to task i * 7, so the last one needs task 3493. Keep Tasks above
// (Attachments - 1) * 7 when changing either count.
constexpr int Attachments = 500;
constexpr int AttachmentBytes = 10 * 1024;

// The same five tables, in the same order, as BM_FullLoad reads. The entries carry no semicolon
// because runShell adds one after each.
const QStringList LoadQueries{
    QStringLiteral("SELECT * FROM projects ORDER BY created_at ASC"),
    QStringLiteral("SELECT * FROM tags ORDER BY created_at ASC"),
    QStringLiteral("SELECT * FROM tasks ORDER BY priority DESC, created_at DESC"),
    QStringLiteral("SELECT * FROM subtasks ORDER BY created_at ASC"),
    QStringLiteral("SELECT * FROM attachments ORDER BY created_at ASC"),
};

// The member order matters: path and pages are built from dir, and destruction runs in reverse, so
// the temporary folder is deleted only after the store, the database handle and the page storage
// are gone.
struct Fixture {
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/korvel.db");
    PageStorage pages{dir.path() + QStringLiteral("/pagestorage.json")};
    std::shared_ptr<Database> db;
    std::unique_ptr<RecordStore> store;

    Fixture() {
        db = Database::open(path).value();
        if (!createSchema(*db)) qFatal("schema");
        store = makeRecordStore(db, pages);
        // With a fixed seed mt19937 gives the same sequence everywhere, so each run generates the
        // same texts and timings can be compared between runs. Adding a sentence() call shifts all
        // the texts generated after it.
        std::mt19937 rng(42);
        const QString words = QStringLiteral(
            "Call Write Review Plan Buy Fix Read Send Check Book the a report invoice "
            "meeting dentist groceries flight draft slides #urgent #idea");
        const QStringList vocab = words.split(u' ');
        auto sentence = [&](int n) {
            QStringList out;
            for (int i = 0; i < n; ++i) out << vocab.at(int(rng() % vocab.size()));
            return out.join(u' ');
        };
        // 10240 raw bytes become 13656 base64 characters (3414 groups of 4), and the data URL
        // prefix adds 37 more. That string is what each attachment saves.
        const QByteArray raw(AttachmentBytes, 'x');
        const QString content =
            QStringLiteral("data:application/octet-stream;base64,") + QString::fromLatin1(raw.toBase64());
        // One transaction around all the inserts spares a commit per row. The first save that
        // fails ends the lambda, and its error reaches the qFatal below.
        const Status st = db->transaction([&]() -> Status {
            for (int i = 0; i < Projects; ++i) {
                // Projects 150 to 199 are children of projects 0 to 49: project-163 gets
                // project-13 as its parent. A parent has the lower index, so it is already saved
                // when its child refers to it.
                Project p{QStringLiteral("project-%1").arg(i),
                          sentence(2),
                          QStringLiteral("#3b82f6"),
                          QStringLiteral("Folder"),
                          i >= 150 ? OptText(QStringLiteral("project-%1").arg(i % 150)) : std::nullopt,
                          {}};
                if (auto s = store->saveProject(p); !s) return s;
            }
            for (int i = 0; i < Tags; ++i) {
                if (auto s = store->saveTag(
                        Tag{QStringLiteral("tag-%1").arg(i), sentence(1), QStringLiteral("#ef4444"), {}});
                    !s)
                    return s;
            }
            for (int i = 0; i < Tasks; ++i) {
                Task t;
                t.id = QStringLiteral("task-%1").arg(i);
                t.title = sentence(5);
                t.description = i % 3 == 0 ? OptText(sentence(20)) : std::nullopt;
                // Odd tasks get a date, running from 2025-01-01 plus i % 400 days: task 401 falls
                // on 2025-01-02. The times below go to tasks with i % 4 == 1, which are odd too,
                // so no task has a time without a date.
                t.due_date =
                    i % 2 ? OptText(QDate(2025, 1, 1).addDays(i % 400).toString(Qt::ISODate)) : std::nullopt;
                t.due_time = i % 4 == 1 ? OptText(QStringLiteral("09:30")) : std::nullopt;
                t.priority = i % 4;
                t.status = i % 5 == 0;
                // The tasks without a project are those with i % 3 == 0, the same ones that were
                // given a description above.
                t.project_id = i % 3 ? OptText(QStringLiteral("project-%1").arg(i % Projects)) : std::nullopt;
                t.recurrence = i % 10 == 0 ? QStringLiteral("weekly") : QStringLiteral("none");
                t.reminder_1 = i % 7 == 0 ? OptInt(30) : std::nullopt;
                if (auto s = store->saveTask(t); !s) return s;
            }
            for (int i = 0; i < Subtasks; ++i) {
                // Subtasks i and i + 10000 share task i, so each task ends up with two.
                if (auto s = store->saveSubtask(Subtask{QStringLiteral("subtask-%1").arg(i),
                                                        QStringLiteral("task-%1").arg(i % Tasks),
                                                        sentence(3),
                                                        i % 2,
                                                        {}});
                    !s)
                    return s;
            }
            for (int i = 0; i < Attachments; ++i) {
                // The size field holds the raw byte count, not the length of the longer base64
                // text in content.
                if (auto s = store->saveAttachment(Attachment{QStringLiteral("attachment-%1").arg(i),
                                                              QStringLiteral("task-%1").arg(i * 7),
                                                              QStringLiteral("file.bin"),
                                                              QStringLiteral("application/octet-stream"),
                                                              AttachmentBytes,
                                                              content,
                                                              {}});
                    !s)
                    return s;
            }
            // Spread the save times as a year of use would.
            for (const char *table : {"projects", "tags", "tasks", "subtasks", "attachments"}) {
                // Each row is placed 37 seconds after the one with the rowid before it: rowid 100
                // gets 01:01:40 on the first day. Distinct times within a table give the ORDER BY
                // created_at reads a real order to produce.
                if (auto r =
                        db->exec(QStringLiteral(
                                     "UPDATE %1 SET created_at = datetime('2025-01-01', '+' || (rowid * 37) "
                                     "|| ' seconds')")
                                     .arg(QLatin1String(table)));
                    !r)
                    return failure(r.error());
            }
            return success();
        });
        // Figures taken from a half-filled database would mean nothing, so the run stops here. The
        // checkpoint that follows moves a write-ahead log into the main file and empties it, so
        // that the timed reads don't have to go through it.
        if (!st) qFatal("generating the database failed: %s", qPrintable(st.error()));
        (void)db->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
};

// Built on the first call and then shared by all benchmarks. Each benchmark calls it before its
// timing loop, so generating the data is not measured, and it isn't repeated when the library runs
// a function again with more iterations.
Fixture &fixture() {
    static Fixture f;
    return f;
}

void BM_FullLoad(benchmark::State &state) {
    RecordStore &store = *fixture().store;
    qsizetype rows = 0;
    for (auto _ : state) {
        // The five lists live until the end of the iteration, so the time covers freeing them as
        // well as reading them.
        auto projects = store.getProjects();
        auto tags = store.getTags();
        auto tasks = store.getTasks();
        auto subtasks = store.getSubtasks();
        auto attachments = store.getAttachments();
        rows = projects.value().size() + tags.value().size() + tasks.value().size() +
               subtasks.value().size() + attachments.value().size();
        benchmark::DoNotOptimize(rows);
    }
    // Expected to be 30750 (200 + 50 + 10000 + 20000 + 500); another figure means that the load or
    // the generator has changed.
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FullLoad)->Unit(benchmark::kMillisecond);

// Times one table per argument, to show which of the five reads accounts for a change in
// BM_FullLoad.
void BM_Read(benchmark::State &state) {
    RecordStore &store = *fixture().store;
    for (auto _ : state) {
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(store.getProjects().value().size());
                break;
            case 1:
                benchmark::DoNotOptimize(store.getTags().value().size());
                break;
            case 2:
                benchmark::DoNotOptimize(store.getTasks().value().size());
                break;
            case 3:
                benchmark::DoNotOptimize(store.getSubtasks().value().size());
                break;
            default:
                benchmark::DoNotOptimize(store.getAttachments().value().size());
                break;
        }
    }
    // Indexed by the same argument as the switch, so the two orders and the DenseRange below must
    // change together.
    static const char *const names[] = {"projects", "tags", "tasks", "subtasks", "attachments"};
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(BM_Read)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_SaveTask(benchmark::State &state) {
    RecordStore &store = *fixture().store;
    // The task is fetched once, outside the timing, so that only the save is measured.
    Task t = store.getTasks().value().first();
    int n = 0;
    for (auto _ : state) {
        // A new title for each save means that the record differs from the one saved just before
        // it.
        t.title = QStringLiteral("Edited %1").arg(++n);
        if (auto st = store.saveTask(t); !st) state.SkipWithError(qPrintable(st.error()));
    }
}
BENCHMARK(BM_SaveTask)->Unit(benchmark::kMicrosecond);

// The sqlite3 shell on the same file. "shell_reads" sums the shell's own
// ".timer" figures for the five statements (no process start-up);
// "shell_process" is the whole run of the shell, start-up included.
QString shell() {
    return QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
}

// Feeds the five reads to the shell through its standard input and returns the wall time of the
// whole process in seconds. readSeconds must point to a variable; cpuSeconds may be null.
double runShell(const QString &path, double *readSeconds, double *cpuSeconds = nullptr) {
    QProcess p;
    p.setProgram(shell());
    QStringList args{QStringLiteral("-cmd"), QStringLiteral(".timer on"), path};
    p.setArguments(args);
    QElapsedTimer wall;
    wall.start();
    p.start();
    p.write((LoadQueries.join(QStringLiteral(";\n")) + QStringLiteral(";\n")).toUtf8());
    // End of input is what makes the shell quit after the last statement. Without it the loop
    // below would wait for ever.
    p.closeWriteChannel();
    QByteArray out;
    // The second condition picks up output still buffered after the shell has exited, where the
    // last timer line may be.
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    // Taken before the output is parsed, so the regular expression's work stays out of the figure.
    const double total = double(wall.nsecsElapsed()) / 1e9;
    static const QRegularExpression timer(
        QStringLiteral("Run Time: real ([0-9.]+) user ([0-9.]+) sys ([0-9.]+)"));
    double reads = 0;
    double cpu = 0;
    for (auto it = timer.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // One timer line is printed per statement. A line with real 0.020 user 0.015 sys 0.004
        // adds 0.020 to reads and 0.019 to cpu.
        reads += m.captured(1).toDouble();
        cpu += m.captured(2).toDouble() + m.captured(3).toDouble();
    }
    if (cpuSeconds) *cpuSeconds = cpu;
    *readSeconds = reads;
    return total;
}

// Arg 0: the shell's own wall time for the five reads; arg 1: its CPU time
// (user + sys) for them, to set against BM_FullLoad's CPU column on a busy
// machine; arg 2: the whole process, start-up included.
void BM_Shell(benchmark::State &state) {
    // Checked before fixture() is called, so a machine without the shell does not generate the
    // database just for this benchmark.
    if (shell().isEmpty()) {
        state.SkipWithError("sqlite3 is not installed");
        return;
    }
    const QString path = fixture().path;
    for (auto _ : state) {
        double reads = 0;
        double cpu = 0;
        const double total = runShell(path, &reads, &cpu);
        // The shell does the same work for each argument; only the figure handed over differs.
        // UseManualTime below makes the library report this value, in seconds, instead of its own
        // clock.
        state.SetIterationTime(state.range(0) == 0 ? reads : state.range(0) == 1 ? cpu : total);
    }
    static const char *const labels[] = {"shell_reads", "shell_reads_cpu", "shell_process"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_Shell)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
