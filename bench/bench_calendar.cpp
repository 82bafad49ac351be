// The calendar's models over 10 000 tasks (500 recurring): month, week and
// day as the screen builds them, and the step to the next month.
#include "appstore.h"
#include "calendar_tasks.h"
#include "calendarmodel.h"
#include "clock.h"
#include "pagerecordstore.h"
#include "pagestorage.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>

using namespace vantrel;

namespace {

// Members are built in the order they are declared, and that order matters: the folder must exist
// before the page storage names a file in it, and the store takes references to the records, the
// pages and the clock. Destruction runs the other way, so the folder goes last.
struct Fixture {
    QTemporaryDir dir;
    FixedClock clock{bench::kCalendarNow};
    PageStorage pages{dir.filePath(QStringLiteral("pages.json"))};
    PageRecordStore records{pages};
    AppStore store{records, pages, clock};

    Fixture() {
        QJsonArray tasks, projects;
        for (const Project &p : bench::calendarProjects()) projects.append(toJson(p));
        for (const Task &t : bench::calendarTasks(10000)) tasks.append(toJson(t));
        // The records are written to the page storage before the store loads, so loadAllData below
        // finds them there.
        if (!pages.setArray(QStringLiteral("korvel_projects"), projects).ok() ||
            !pages.setArray(QStringLiteral("korvel_tasks"), tasks).ok())
            qFatal("cannot write the records");
        (void)store.loadAllData();
        store.setLanguage(QStringLiteral("en"));
    }
};

Fixture &fixture() {
    // Built on the first call, so after main has made the application object. The library may call
    // a benchmark function several times while it settles the iteration count; the static spares
    // each call the writing and loading of 10 000 tasks.
    static Fixture f;
    return f;
}

void runMode(benchmark::State &state, const char *mode) {
    CalendarModel model;
    model.setStore(&fixture().store);
    model.setMode(QString::fromLatin1(mode));
    // Only the loop is timed; the work done by setStore and setMode stays out of the figure.
    for (auto _ : state) {
        model.refresh();
        benchmark::DoNotOptimize(model.days()->rowCount());
    }
}

void BM_CalendarMonth(benchmark::State &state) {
    runMode(state, "month");
}
void BM_CalendarWeek(benchmark::State &state) {
    runMode(state, "week");
}
void BM_CalendarDay(benchmark::State &state) {
    runMode(state, "day");
}
BENCHMARK(BM_CalendarMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarWeek)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarDay)->Unit(benchmark::kMillisecond);

// Next month and back: two model builds per iteration.
void BM_CalendarNextMonth(benchmark::State &state) {
    CalendarModel model;
    model.setStore(&fixture().store);
    for (auto _ : state) {
        // The step back returns the model to its starting month, so every iteration does the same
        // work however many are run.
        model.next();
        model.previous();
    }
}
BENCHMARK(BM_CalendarNextMonth)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // Written out instead of BENCHMARK_MAIN because the application object has to exist before any
    // benchmark runs.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
