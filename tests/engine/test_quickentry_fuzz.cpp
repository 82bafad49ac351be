// The parser against text nobody would type on purpose: a fixed number of
// random lines built from the words and marks the patterns react to, long
// runs of the shapes that make patterns backtrack, and every input the
// fuzzer has kept in tests/data/engine/parser_fuzz_seeds.
#include "test_quickentry_invariants.h"

#include <QDir>
#include <QTest>

#include <random>

using namespace vantrel;

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(10, 0));

// Words of the tables and patterns, numbers and separators, and characters
// that are awkward for case folding, word boundaries or UTF-16.
const char16_t *const kTokens[] = {
    u"domani",
    u"dopo domani",
    u"pasado mañana",
    u"après-demain",
    u"übermorgen",
    u"morgen",
    u"oggi",
    u"aujourd’hui",
    u"heute",
    u"mezzogiorno",
    u"minuit",
    u"Mitternacht",
    u"alle",
    u"a las",
    u"at",
    u"ore",
    u"à",
    u"um",
    u"am",
    u"pm",
    u"uhr",
    u"h",
    u"il",
    u"le",
    u"on",
    u"di",
    u"de",
    u"du",
    u"prossimo",
    u"nächsten",
    u"next",
    u"lunedì",
    u"mié",
    u"do",
    u"so",
    u"mi",
    u"sa",
    u"MÄRZ",
    u"février",
    u"décembre",
    u"maggio",
    u"may",
    u"août",
    u"0",
    u"00",
    u"1",
    u"7",
    u"12",
    u"13",
    u"23",
    u"24",
    u"31",
    u"59",
    u"60",
    u"99",
    u"2025",
    u"0000",
    u"9999",
    u":",
    u".",
    u"/",
    u"-",
    u"'",
    u" ",
    u"  ",
    u"\t",
    u"\n",
    u"\u00A0",
    u"\u200B",
    u"\u0300",
    u"\u017F",
    u"\u212A",
    u"\u0130",
    u"ß",
    u"٣",
    u"😀",
    u"\xD800",
    u"\xDC00",
    u"_",
    u"x",
    u"every",
    u"ogni",
    u"cada",
    u"tous les",
    u"alle",
    u"jeden",
    u"day",
    u"jours",
    u"Tage",
    u"semaines",
    u"Montag",
    u"15th",
    u"until",
    u"bis",
    u"jusqu'au",
    u"in",
    u"tra",
    u"2026-12-18",
    u"9h30",
    u"p1",
    u"!!",
    u"+",
    u"+casa",
    u"nuova",
    u"Home",
};

QString randomLine(std::mt19937 &random) {
    std::uniform_int_distribution<int> count(0, 12);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(kTokens) - 1);
    std::bernoulli_distribution blank(0.5);
    std::bernoulli_distribution upper(0.1);
    QString line;
    for (int i = count(random); i > 0; --i) {
        QString token = QString::fromUtf16(kTokens[pick(random)]);
        if (upper(random)) token = token.toUpper();
        line += token;
        if (blank(random)) line += u' ';
    }
    return line;
}

}  // namespace

class TestQuickEntryFuzz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomLines();
    void longRuns_data();
    void longRuns();
    void keptInputs();
};

void TestQuickEntryFuzz::randomLines() {
    std::mt19937 random(20250305);
    for (int i = 0; i < 20000; ++i) {
        const QString line = randomLine(random);
        const QString fault = testing::quickEntryFault(line, kNow);
        QVERIFY2(fault.isEmpty(), qPrintable(fault + QStringLiteral(" in: ") + line));
    }
}

// Each shape is 50 000 characters; a pattern that tries every way of
// splitting a run would take minutes here instead of milliseconds.
void TestQuickEntryFuzz::longRuns_data() {
    QTest::addColumn<QString>("text");
    const auto repeat = [](const QString &piece) {
        QString text;
        while (text.size() < 50000) text += piece;
        return text;
    };
    QTest::newRow("digits") << repeat(QStringLiteral("1"));
    QTest::newRow("number then blanks")
        << QStringLiteral("12") + QString(50000, u' ') + QStringLiteral("marzx");
    QTest::newRow("hour then blanks") << QStringLiteral("at 1") + QString(50000, u' ') + QStringLiteral("x");
    QTest::newRow("connector then blanks")
        << QStringLiteral("alle") + QString(50000, u'\t') + QStringLiteral("x");
    QTest::newRow("date words") << repeat(QStringLiteral("domani 12 di lunedì 3/ "));
    QTest::newRow("separators") << repeat(QStringLiteral("1:1.1/1-"));
}

void TestQuickEntryFuzz::longRuns() {
    QFETCH(QString, text);
    const QString fault = testing::quickEntryFault(text, kNow);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// Seeds and the inputs the fuzzer kept, as raw files in its own format.
void TestQuickEntryFuzz::keptInputs() {
    const QDir dir(QStringLiteral(VANTREL_TEST_DATA "/engine/parser_fuzz_seeds"));
    const QStringList names = dir.entryList(QDir::Files);
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        const QString text = testing::fuzzInputText(data.constData(), data.size());
        const QString fault = testing::quickEntryFault(text, kNow);
        QVERIFY2(fault.isEmpty(), qPrintable(name + QStringLiteral(": ") + fault));
    }
}

QTEST_GUILESS_MAIN(TestQuickEntryFuzz)
#include "test_quickentry_fuzz.moc"
