// Quick-entry parsing speed: the typed phrases of the five languages (dates
// and times alone, and whole tasks with recurrence, priority and project),
// and long pasted texts that must cost no more than their length.
#include "quickentry.h"

#include <QFile>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace vantrel;

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0));

QStringList phrases(const char *name = "parser_phrases.txt") {
    QFile file(QStringLiteral(VANTREL_BENCH_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) std::abort();
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

// One phrase per iteration, cycling through the corpus: "Time" is the time
// per phrase.
void BM_ParsePhrase(benchmark::State &state) {
    const QStringList corpus = phrases();
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseQuickEntry(corpus.at(next), kNow));
        if (++next == corpus.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(QStringLiteral("%1 phrases").arg(corpus.size()).toStdString());
}
BENCHMARK(BM_ParsePhrase)->Unit(benchmark::kMicrosecond);

// Projects "+Name" is matched against: a user's list of a few dozen.
QList<Project> projects() {
    QList<Project> list;
    const QStringList names{QStringLiteral("Casa Nuova"), QStringLiteral("Lavoro"), QStringLiteral("Work"),
                            QStringLiteral("Personal"), QStringLiteral("Café Olé")};
    for (int i = 0; i < 40; ++i) {
        const QString name = i < names.size() ? names.at(i) : QStringLiteral("Project %1").arg(i);
        list.append(Project{QStringLiteral("p%1").arg(i), name, {}, {}, {}, {}});
    }
    return list;
}

// Whole tasks as users type them in the five languages: recurrence, "until",
// priority marks, +Project, "in N days", ISO dates and times, with a quarter
// of the date phrases above mixed in; the goal is below 20 µs per phrase.
void BM_ParseWholeTask(benchmark::State &state) {
    const QStringList corpus = phrases("parser_phrases_whole.txt");
    const QList<Project> list = projects();
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseQuickEntry(corpus.at(next), kNow, list));
        if (++next == corpus.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(
        QStringLiteral("%1 phrases, %2 projects").arg(corpus.size()).arg(list.size()).toStdString());
}
BENCHMARK(BM_ParseWholeTask)->Unit(benchmark::kMicrosecond);

// Long inputs of the shapes that make careless patterns backtrack. The
// fitted complexity of each shape should be N.
enum Shape { Digits, NumberThenBlanks, DateWords, Connectors };

QString longText(Shape shape, int length) {
    QString text;
    text.reserve(length + 16);
    switch (shape) {
        case Digits:
            text.fill(u'1', length);
            break;
        case NumberThenBlanks:
            // A day number, a long run of blanks and no month name after it.
            text = QStringLiteral("12") + QString(length, u' ') + QStringLiteral("marzx");
            break;
        case DateWords:
            while (text.size() < length) text += QStringLiteral("domani 12 di lunedì 3/ ");
            break;
        case Connectors:
            while (text.size() < length) text += QStringLiteral("alle    ");
            text += u'x';
            break;
    }
    return text;
}

template <Shape shape>
void BM_ParseLongText(benchmark::State &state) {
    const QString text = longText(shape, int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(parseQuickEntry(text, kNow));
    state.SetComplexityN(state.range(0));
}
BENCHMARK_TEMPLATE(BM_ParseLongText, Digits)
    ->Range(1000, 100000)
    ->RangeMultiplier(10)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ParseLongText, NumberThenBlanks)
    ->Range(1000, 100000)
    ->RangeMultiplier(10)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ParseLongText, DateWords)
    ->Range(1000, 100000)
    ->RangeMultiplier(10)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_TEMPLATE(BM_ParseLongText, Connectors)
    ->Range(1000, 100000)
    ->RangeMultiplier(10)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
