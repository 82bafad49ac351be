// The work behind the screens with 10 000 tasks: the sidebar's counts and the
// task list's rows for "inbox" (selection, project cards, due labels).
#include "sidebarmodel.h"
#include "tasklist.h"
#include "tasklistmodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace vantrel;

namespace {

// A fixed moment: due dates, labels and overdue states are measured from it, so runs on different
// days do the same work.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));

QList<Project> projects() {
    QList<Project> out;
    for (int i = 0; i < 20; ++i)
        out.append(Project{QStringLiteral("p%1").arg(i), QStringLiteral("Project %1").arg(i),
                           QStringLiteral("#3b82f6"), QStringLiteral("Folder"), std::nullopt, std::nullopt});
    return out;
}

// Each field follows from the index alone, so the same n gives the same list on each run.
QList<Task> tasks(int n) {
    QList<Task> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        Task t;
        t.id = QStringLiteral("t%1").arg(i);
        t.title = QStringLiteral("Task %1 #home").arg(i);
        // Task 1 is due nine days before kNow (1 % 21 - 10 = -9), task 10 on its day and task 20
        // ten days after; multiples of 3 have no date.
        if (i % 3) t.due_date = kNow.date().addDays(i % 21 - 10).toString(Qt::ISODate);
        if (i % 5 == 0) t.due_time = QStringLiteral("10:30");
        // 20 is a multiple of 4, so p0, p4, p8, p12 and p16 get no tasks.
        if (i % 4) t.project_id = QStringLiteral("p%1").arg(i % 20);
        t.status = i % 7 == 0 ? 1 : 0;
        out.append(t);
    }
    return out;
}

void BM_SidebarCounts(benchmark::State &state) {
    const QList<Task> all = tasks(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(smartListCounts(all, kNow));
}
BENCHMARK(BM_SidebarCounts)->Arg(10000)->Unit(benchmark::kMillisecond);

// What the task list computes when "inbox" is chosen: the selection, the
// project cards, and the due label and overdue colour of the first screenful.
void BM_InboxRows(benchmark::State &state) {
    const QList<Task> all = tasks(static_cast<int>(state.range(0)));
    const QList<Project> ps = projects();
    const QList<Tag> tags{Tag{QStringLiteral("g"), QStringLiteral("home"), std::nullopt, std::nullopt}};
    for (auto _ : state) {
        // Built anew in each iteration, so its cost is part of the time.
        const ListRule rule(ListFilter::of(ListFilter::Kind::Inbox), tags, kNow);
        // Holds indexes into all, not tasks; the group rows below index the same list.
        QList<qsizetype> pending;
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (all.at(i).status == 0 && rule.matches(all.at(i))) pending.append(i);
        }
        const QList<TaskGroup> groups = groupTasks(all, pending, ps, QStringLiteral("en"));
        int shown = 0;
        for (const TaskGroup &g : groups) {
            for (const qsizetype row : g.rows) {
                const Task &t = all.at(row);
                // The count runs across groups: rows 1 to 30 get a label, row 31 ends its group,
                // and each later group stops at its first row.
                if (++shown > 30) break;
                benchmark::DoNotOptimize(
                    dueLabel(t.due_date.value_or(QString()), kNow, QStringLiteral("en")));
                benchmark::DoNotOptimize(isRowOverdue(t, kNow));
            }
        }
        benchmark::DoNotOptimize(groups);
    }
}
BENCHMARK(BM_InboxRows)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Takes the flags it knows out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
