#include "quickentry.h"

#include <QTest>

using namespace vantrel;

namespace {

// Wednesday 5 March 2025, mid-morning, local time (the tests pin Europe/Rome).
QDateTime wednesday() {
    return QDateTime(QDate(2025, 3, 5), QTime(10, 0));
}

OptText opt(const char16_t *text) {
    if (!text) return std::nullopt;
    return QString::fromUtf16(text);
}

}  // namespace

class TestQuickEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void countsLocalCalendarDays_data();
    void countsLocalCalendarDays();
};

void TestQuickEntry::parses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptText>("date");
    QTest::addColumn<OptText>("time");
    QTest::addColumn<QString>("title");

    struct Row {
        const char16_t *text;
        const char16_t *date;
        const char16_t *time;
        const char16_t *title;
    };
    // clang-format off
    const Row rows[] = {
        // One per language and form, as users type them.
        {u"domani alle 15:20 appuntamento con valtorio", u"2025-03-06", u"15:20", u"appuntamento con valtorio"},
        {u"tomorrow at 3:20pm meeting with valtorio", u"2025-03-06", u"15:20", u"meeting with valtorio"},
        {u"pasado mañana a las 9:05 dentista", u"2025-03-07", u"09:05", u"dentista"},
        {u"demain à 15:30 réunion", u"2025-03-06", u"15:30", u"réunion"},
        {u"Zahnarzt am 12. März um 8", u"2025-03-12", u"08:00", u"Zahnarzt"},
        {u"Réunion vendredi 14h", u"2025-03-07", u"14:00", u"Réunion"},
        {u"Standup next monday 9.30", u"2025-03-10", u"09:30", u"Standup"},
        {u"Riunione prossimo venerdì ore 10.15", u"2025-03-07", u"10:15", u"Riunione"},
        {u"Cita 20 de mayo a las 10:30", u"2025-05-20", u"10:30", u"Cita"},
        {u"Lezione il 3 maggio alle 18", u"2025-05-03", u"18:00", u"Lezione"},
        {u"Call mom friday at 6pm", u"2025-03-07", u"18:00", u"Call mom"},
        {u"Dinner at 8 pm", nullptr, u"20:00", u"Dinner"},
        {u"Meeting at 12am", nullptr, u"00:00", u"Meeting"},
        {u"Lunch 12pm", nullptr, u"12:00", u"Lunch"},
        {u"Anruf um Mitternacht", nullptr, u"00:00", u"Anruf"},
        {u"Appel à midi", nullptr, u"12:00", u"Appel"},
        {u"Report oggi", u"2025-03-05", nullptr, u"Report"},
        {u"Übermorgen Zahnarzt", u"2025-03-07", nullptr, u"Zahnarzt"},
        {u"Palestra lunedì", u"2025-03-10", nullptr, u"Palestra"},
        {u"Rendez-vous mercredi", u"2025-03-12", nullptr, u"Rendez-vous"},
        {u"Pagare bolletta 15/04", u"2025-04-15", nullptr, u"Pagare bolletta"},
        {u"Vacanze 5/3/2026", u"2026-03-05", nullptr, u"Vacanze"},
        {u"Rapport aujourd’hui", u"2025-03-05", nullptr, u"Rapport"},
        {u"Kaffee 9 Uhr", nullptr, u"09:00", u"Kaffee"},

        // Case-insensitive across alphabets; whole words only.
        {u"ARZT 12 MÄRZ", u"2025-03-12", nullptr, u"ARZT"},
        {u"ÜBERMORGEN Zahnarzt", u"2025-03-07", nullptr, u"Zahnarzt"},
        {u"LUNEDÌ palestra", u"2025-03-10", nullptr, u"palestra"},
        {u"Cena MIÉ", u"2025-03-12", nullptr, u"Cena"},
        {u"Tomorrowland ticket", nullptr, nullptr, u"Tomorrowland ticket"},

        // Order of the steps and what each removes.
        {u"mercredi", u"2025-03-12", nullptr, u""},
        {u"dopodomani", u"2025-03-07", nullptr, u""},
        {u"après-demain café", u"2025-03-07", nullptr, u"café"},
        {u"to do list", u"2025-03-06", nullptr, u"to list"},
        {u"Treffen mit Team", u"2025-03-12", nullptr, u"Treffen Team"},
        {u"Feed dog do laundry", u"2025-03-06", nullptr, u"Feed dog laundry"},
        {u"noon meeting at 15:00", nullptr, u"12:00", u"meeting at 15:00"},
        {u"Cena domani sabato", u"2025-03-06", nullptr, u"Cena sabato"},
        {u"Treno 7:45 12 aprile", u"2025-04-12", u"07:45", u"Treno"},
        {u"domani o dopodomani", u"2025-03-07", nullptr, u"domani o"},
        {u"oggi o domani", u"2025-03-06", nullptr, u"oggi o"},
        {u"mezzanotte o mezzogiorno", nullptr, u"12:00", u"mezzanotte o"},

        // Calendar carry-over and dates in the past.
        {u"Pagare affitto 1/2", u"2025-02-01", nullptr, u"Pagare affitto"},
        {u"Cena 31 febbraio", u"2025-03-03", nullptr, u"Cena"},
        {u"Festa 0 marzo", u"2025-02-28", nullptr, u"Festa"},
        {u"Review 13/13", u"2026-01-13", nullptr, u"Review"},
        {u"Inventario 31/12/2025", u"2025-12-31", nullptr, u"Inventario"},
        {u"Study 1-2 hours", u"2025-02-01", nullptr, u"Study hours"},
        {u"Archivio 1/1/0000", nullptr, nullptr, u"Archivio 1/1/0000"},

        // Times: u"." separates, out-of-range values are not times.
        {u"Buy 3.50 euro of bread", nullptr, u"03:50", u"Buy euro of bread"},
        {u"Backup 24:00", nullptr, nullptr, u"Backup 24:00"},
        {u"Turno 23:59", nullptr, u"23:59", u"Turno"},
        {u"Allarme 7:60", nullptr, nullptr, u"Allarme 7:60"},
        {u"Yoga 13pm", nullptr, nullptr, u"Yoga 13pm"},

        // Text as it arrives from elsewhere: other scripts' digits are not
        // digits, decomposed accents still make one word, case folding finds
        // the table name, and a stray surrogate spoils nothing else.
        {u"Ordine ٣/٤", nullptr, nullptr, u"Ordine ٣/٤"},
        {u"Palestra lunedi\u0300", u"2025-03-10", nullptr, u"Palestra"},
        {u"Pranzo \u017Fun", u"2025-03-09", nullptr, u"Pranzo"},
        {u"domani \xD800 alle 10", u"2025-03-06", u"10:00", u"\uFFFD"},
        {u"Cena 12\u00A0marzo", u"2025-03-12", nullptr, u"Cena"},

        // Title clean-up.
        {u"Buy vitamin a", nullptr, nullptr, u"Buy vitamin"},
        {u"  spazi   in   mezzo  ", nullptr, nullptr, u"spazi in mezzo"},
        {u"", nullptr, nullptr, u""},
    };
    // clang-format on
    for (const Row &row : rows)
        QTest::newRow(QString::fromUtf16(row.text).toUtf8().constData())
            << QString::fromUtf16(row.text) << opt(row.date) << opt(row.time)
            << QString::fromUtf16(row.title);
}

void TestQuickEntry::parses() {
    QFETCH(QString, text);
    QFETCH(OptText, date);
    QFETCH(OptText, time);
    QFETCH(QString, title);

    const QuickEntryResult result = parseQuickEntry(text, wednesday());
    QCOMPARE(result.date, date);
    QCOMPARE(result.time, time);
    QCOMPARE(result.title, title);
}

// "Today" is the local day of `now`, however the moment was given, and days
// are calendar days: Europe/Rome moves to summer time on 30 March 2025.
void TestQuickEntry::countsLocalCalendarDays_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");

    const QDateTime lateSaturday(QDate(2025, 3, 29), QTime(23, 30));
    QTest::newRow("tomorrow across the change") << lateSaturday << u"domani"_qs << u"2025-03-30"_qs;
    QTest::newRow("day after across the change") << lateSaturday << u"dopodomani"_qs << u"2025-03-31"_qs;
    QTest::newRow("weekday across the change") << lateSaturday << u"lunedì"_qs << u"2025-03-31"_qs;
    const QDateTime utcEvening(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC);
    QTest::newRow("moment given in UTC") << utcEvening << u"oggi"_qs << u"2025-03-05"_qs;
}

void TestQuickEntry::countsLocalCalendarDays() {
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(QString, date);
    QCOMPARE(parseQuickEntry(text, now).date, OptText(date));
}

QTEST_GUILESS_MAIN(TestQuickEntry)
#include "test_quickentry.moc"
