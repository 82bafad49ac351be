// Search over 10 000 tasks: each keystroke of a query typed letter by
// letter, and building the folded index after the records change.

#include "search.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

constexpr int TaskCount = 10000;

// Titles and notes in the five languages, accents included; a subtask for
// every third task, a project for most, a fifth of them completed.
struct Data {
    QList<Project> projects;
    QList<Tag> tags;
    QList<Task> tasks;
    QList<Subtask> subtasks;

    Data() {
        const QStringList words = {
            QStringLiteral("Chiamare"), QStringLiteral("Città"),    QStringLiteral("riunione"),
            QStringLiteral("Straße"),   QStringLiteral("Einkauf"),  QStringLiteral("Müller"),
            QStringLiteral("réunion"),  QStringLiteral("équipe"),   QStringLiteral("mañana"),
            QStringLiteral("compras"),  QStringLiteral("report"),   QStringLiteral("budget"),
            QStringLiteral("Zahnarzt"), QStringLiteral("dentista"), QStringLiteral("Café"),
            QStringLiteral("invoice"),
        };
        QRandomGenerator rng(7);
        for (int p = 0; p < 12; ++p)
            projects.append({QStringLiteral("p%1").arg(p),
                             QStringLiteral("Project %1").arg(p),
                             QStringLiteral("#3b82f6"),
                             QStringLiteral("Folder"),
                             {},
                             {}});
        for (const char *name : {"lavoro", "casa", "urgent", "büro"})
            tags.append({QString::fromUtf8(name), QString::fromUtf8(name), {}, {}});
        auto phrase = [&](int n) {
            QStringList out;
            for (int i = 0; i < n; ++i) out << words.at(rng.bounded(words.size()));
            return out.join(QLatin1Char(' '));
        };
        for (int i = 0; i < TaskCount; ++i) {
            Task t;
            t.id = QStringLiteral("task-%1").arg(i);
            t.title = phrase(4) + QStringLiteral(" %1").arg(i);
            if (rng.bounded(4) == 0) t.title += QStringLiteral(" #") + tags.at(rng.bounded(tags.size())).name;
            if (rng.bounded(2) == 0) t.description = phrase(16);
            if (rng.bounded(5) != 0) t.project_id = projects.at(rng.bounded(projects.size())).id;
            t.status = rng.bounded(5) == 0 ? 1 : 0;
            tasks.append(t);
            if (i % 3 == 0) subtasks.append({QStringLiteral("s-%1").arg(i), t.id, phrase(3), 0, {}});
        }
    }
};

const Data &data() {
    static const Data d;
    return d;
}

// The whole query typed one letter at a time: the time per iteration divided
// by its length is the time per keystroke (shown as the rate "keystroke").
void typing(benchmark::State &state, const QString &query) {
    const Data &d = data();
    SearchIndex index;
    index.rebuild(d.tasks, d.subtasks, d.tags);
    for (auto _ : state) {
        for (qsizetype n = 1; n <= query.size(); ++n) {
            const SearchResults r =
                searchTasks(index, query.left(n), d.tasks, d.projects, d.subtasks, d.tags, 100);
            benchmark::DoNotOptimize(r.total);
        }
    }
    // Seconds per keystroke ("1.2m" is 1.2 ms).
    state.counters["keystroke"] =
        benchmark::Counter(static_cast<double>(state.iterations() * query.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(typing, citta, QStringLiteral("citta"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typing, strasse, QStringLiteral("strasse"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typing, two_words, QStringLiteral("reunion equipe"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(typing, no_match, QStringLiteral("xylophone"))->Unit(benchmark::kMillisecond);

void buildIndex(benchmark::State &state) {
    const Data &d = data();
    for (auto _ : state) {
        SearchIndex index;
        index.rebuild(d.tasks, d.subtasks, d.tags);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(buildIndex)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
