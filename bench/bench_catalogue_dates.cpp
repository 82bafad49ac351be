// Message lookup and the date helpers the lists call once per row.
#include "catalogue.h"
#include "dates.h"

#include <benchmark/benchmark.h>

using namespace vantrel;

static void BM_translate(benchmark::State &state) {
    const QStringList &keys = catalogueKeys();
    const QStringList &languages = catalogueLanguages();
    qsizetype i = 0;
    for (auto _ : state) {
        // Key and language advance together, so successive calls differ in both. A pair comes
        // round again after the least common multiple of the two list sizes.
        benchmark::DoNotOptimize(translate(keys.at(i % keys.size()), languages.at(i % languages.size())));
        ++i;
    }
}
BENCHMARK(BM_translate);

static void BM_formatShortDate(benchmark::State &state) {
    const QStringList &languages = catalogueLanguages();
    const QString day = QStringLiteral("2025-03-05");
    qsizetype i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatShortDate(day, languages.at(i % languages.size())));
        ++i;
    }
}
BENCHMARK(BM_formatShortDate);

static void BM_occursOnDate(benchmark::State &state) {
    Task task;
    task.due_date = QStringLiteral("2025-03-29");
    task.recurrence = QStringLiteral("custom");
    task.recurrence_interval = 3;
    // Six days after the due date, a multiple of the interval of 3, with the end of March in
    // between.
    const QString day = QStringLiteral("2025-04-04");
    for (auto _ : state) benchmark::DoNotOptimize(occursOnDate(task, day));
}
BENCHMARK(BM_occursOnDate);

static void BM_nextOccurrenceDate(benchmark::State &state) {
    // February has no 31st, so one month on from this date is a case where the day number cannot
    // simply be kept.
    const QString start = QStringLiteral("2025-01-31");
    const QString kind = QStringLiteral("monthly");
    // Read once before the loop, so the cost of asking for the time is not measured.
    const QDateTime now = QDateTime::currentDateTime();
    for (auto _ : state) benchmark::DoNotOptimize(nextOccurrenceDate(start, kind, 1, now));
}
BENCHMARK(BM_nextOccurrenceDate);

BENCHMARK_MAIN();
