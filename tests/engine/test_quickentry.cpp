/*
 * Runs parseQuickEntry on short typed phrases in five languages and compares the date, time,
 * title, recurrence, priority and project it returns with expected values. The moment taken as now
 * is passed in by the tests, so the results don't depend on the day they run, though they do
 * depend on the local time zone. Most checks are table driven: a _data slot fills rows, and the
 * slot of the same name runs once for each row. Two tables go through plain structs of UTF-16
 * pointers, where a null pointer stands for a value that must be absent. The later tests add a
 * project list, the positions of the words that were read, and ranges of text that the parser must
 * leave alone.
 */
#include "quickentry.h"

#include <QTest>

using namespace vantrel;

// Lets a whole QuickEntryResult travel through a test table as a QVariant, which addColumn and
// QFETCH need in readsTheWholeTask. The macro specialises a Qt template, so it has to stand
// outside any namespace and name the type in full.
Q_DECLARE_METATYPE(vantrel::QuickEntryResult)

namespace {

// Wednesday 5 March 2025, mid-morning, local time (the tests pin Europe/Rome).
QDateTime wednesday() {
    // QDate counts months from 1, so 3 is March. The weekday matters as much as the date: changing
    // this day shifts the expected results of nearly all relative phrases, such as "domani" or
    // "lunedì".
    return QDateTime(QDate(2025, 3, 5), QTime(10, 0));
}

// Turns a table cell into an optional. A null pointer becomes nullopt, "nothing was read", while
// an empty literal would become a present but empty string, and the two do not compare equal. The
// text must end in a zero, since fromUtf16 gets no length.
OptText opt(const char16_t *text) {
    if (!text) return std::nullopt;
    return QString::fromUtf16(text);
}

}  // namespace

// Qt Test finds the private slots through the meta-object and calls them in the order declared. A
// slot ending in _data is not a test itself: it runs before the slot it is named after, so
// renaming one of a pair without the other leaves the test with no table.
class TestQuickEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void countsLocalCalendarDays_data();
    void countsLocalCalendarDays();
    void readsTheWholeTask_data();
    void readsTheWholeTask();
    void firstDateOfARecurrence_data();
    void firstDateOfARecurrence();
    // Has no _data partner, so it runs once with its own text.
    void marksWhatItRead();
    void keepsSwitchedOffWordsAsText_data();
    void keepsSwitchedOffWordsAsText();
};

// Expected dates count from Wednesday 5 March 2025. A weekday means the next one after today, so
// "mercredi" is 12 March and not the 5th. A day and month without a year stay in 2025 even when
// past: "1/2" is 1 February 2025. Days and months out of range carry over: February 2025 has 28
// days, so "31 febbraio" is 3 March, and "13/13" is 13 January 2026. An ISO date does not carry
// over, and "2026-02-30" stays in the title.
void TestQuickEntry::parses_data() {
    // Rows are streamed by position, so the columns must be added in the same order and with the
    // same types as the values after newRow. QFETCH then finds them by name, so the names must
    // match the variables in parses().
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptText>("date");
    QTest::addColumn<OptText>("time");
    QTest::addColumn<QString>("title");

    struct Row {
        const char16_t *text;
        // ISO form, year-month-day, or nullptr when no date may be found. Where two dates compete,
        // the first in the text need not win: "oggi o domani" expects 6 March and keeps "oggi o",
        // yet "Cena domani sabato" also expects 6 March and keeps "sabato".
        const char16_t *date;
        // Hours and minutes on a 24-hour clock with leading zeros, so "3:20pm" becomes 15:20,
        // "12am" 00:00 and "12pm" 12:00. Values such as 24:00, 7:60 and 13pm expect nullptr and
        // stay in the title. A named time wins over digits: "noon meeting at 15:00" gives 12:00
        // and keeps "at 15:00".
        const char16_t *time;
        // What is left once the read words and their connectors are gone: "Dinner at 8 pm" leaves
        // "Dinner". Runs of blanks shrink to one and the ends are trimmed. The title may be empty,
        // as for "mercredi", where the whole text was a date.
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

        // ISO dates, "in N days or weeks", four-digit years after a month
        // name and French hours with minutes.
        {u"Report 2026-12-18", u"2026-12-18", nullptr, u"Report"},
        {u"Report 2026-02-30", nullptr, nullptr, u"Report 2026-02-30"},
        {u"Report in 3 days", u"2025-03-08", nullptr, u"Report"},
        {u"Relazione tra 5 giorni", u"2025-03-10", nullptr, u"Relazione"},
        {u"Informe en 2 días", u"2025-03-07", nullptr, u"Informe"},
        {u"Rapport dans 4 jours", u"2025-03-09", nullptr, u"Rapport"},
        {u"Bericht in 2 Tagen", u"2025-03-07", nullptr, u"Bericht"},
        {u"Review in 2 weeks", u"2025-03-19", nullptr, u"Review"},
        {u"Revisione tra 2 settimane", u"2025-03-19", nullptr, u"Revisione"},
        {u"Prüfung in 1 Woche", u"2025-03-12", nullptr, u"Prüfung"},
        {u"Zahnarzt 12. März 2026", u"2026-03-12", nullptr, u"Zahnarzt"},
        {u"Cita 20 de mayo de 2026", u"2026-05-20", nullptr, u"Cita"},
        {u"Meet 31 January 2027", u"2027-01-31", nullptr, u"Meet"},
        {u"Anno 1 gennaio 0000", u"2025-01-01", nullptr, u"Anno 0000"},
        {u"Réunion 9h30", nullptr, u"09:30", u"Réunion"},
        {u"Réunion à 15h30", nullptr, u"15:30", u"Réunion"},

        // Words that only look like the new phrases.
        {u"Read every page", nullptr, nullptr, u"Read every page"},
        {u"Chiamare ogni tanto", nullptr, nullptr, u"Chiamare ogni tanto"},
        {u"Buy 3 days of food", nullptr, nullptr, u"Buy 3 days of food"},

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

// Calls the parser without projects and checks three fields only. A recurrence, priority or
// project read by mistake would show here just through the title or the date; readsTheWholeTask
// compares those fields directly.
void TestQuickEntry::parses() {
    QFETCH(QString, text);
    QFETCH(OptText, date);
    QFETCH(OptText, time);
    QFETCH(QString, title);

    const QuickEntryResult result = parseQuickEntry(text, wednesday());
    // Both sides are optionals, so a row with nullptr fails if the parser finds any date at all.
    // QCOMPARE leaves the function at the first mismatch, and the later fields are then not
    // compared.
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

    // Half an hour before midnight on the eve of the change, when the next day has only 23 hours.
    // Adding 24 hours to this moment would give 00:30 on 31 March and skip the 30th, so the first
    // row fails if days are counted as blocks of hours.
    const QDateTime lateSaturday(QDate(2025, 3, 29), QTime(23, 30));
    QTest::newRow("tomorrow across the change") << lateSaturday << u"domani"_qs << u"2025-03-30"_qs;
    QTest::newRow("day after across the change") << lateSaturday << u"dopodomani"_qs << u"2025-03-31"_qs;
    // 29 March 2025 is a Saturday, so the next Monday is two calendar days on, 31 March.
    QTest::newRow("weekday across the change") << lateSaturday << u"lunedì"_qs << u"2025-03-31"_qs;
    // In Rome, one hour ahead of UTC in winter, this moment is already 00:30 on 5 March. Taking
    // the date straight from the UTC value would make "oggi" the 4th.
    const QDateTime utcEvening(QDate(2025, 3, 4), QTime(23, 30), Qt::UTC);
    QTest::newRow("moment given in UTC") << utcEvening << u"oggi"_qs << u"2025-03-05"_qs;
}

void TestQuickEntry::countsLocalCalendarDays() {
    QFETCH(QDateTime, now);
    QFETCH(QString, text);
    QFETCH(QString, date);
    // The column is a plain string and is wrapped here, so each row demands that a date is found.
    QCOMPARE(parseQuickEntry(text, now).date, OptText(date));
}

namespace {

// The first string is the id that a result must carry, the second the name the user types after
// the plus sign. "casa" and "Casa Nuova" differ on purpose of the check: a parser returning the
// name or the typed text would fail. The accents in "Café Olé" let "+cafeole" test the loose
// matching.
const QList<Project> kProjects{
    Project{u"home"_qs, u"Home"_qs, {}, {}, {}, {}},
    Project{u"casa"_qs, u"Casa Nuova"_qs, {}, {}, {}, {}},
    Project{u"cafe"_qs, u"Café Olé"_qs, {}, {}, {}, {}},
    Project{u"lavoro"_qs, u"Lavoro"_qs, {}, {}, {}, {}},
};

}  // namespace

// Recurrence, its end, priority and project beside the date and time.
void TestQuickEntry::readsTheWholeTask_data() {
    // The expected values travel as one QuickEntryResult instead of a column for each field, so a
    // new field needs a place in Row, a line in the loop below and a comparison in
    // readsTheWholeTask().
    QTest::addColumn<QString>("text");
    QTest::addColumn<QuickEntryResult>("expected");

    // One flat row for each phrase, turned into a QuickEntryResult by the loop after the table.
    // The cells are given by position, so a new member in the middle would shift the values in all
    // rows.
    struct Row {
        const char16_t *text;
        // A recurrence expects a first date even when none was typed. Plain periods start today:
        // "every week" gives 5 March. A named day starts after today: "cada martes" gives Tuesday
        // 11 March, and "every 5th", typed on the 5th, gives 5 April.
        const char16_t *date;
        // Words that could open an end date may still belong to a time: "jeden Montag bis 18 Uhr"
        // expects 18:00 and no end date, with "bis" left in the title.
        const char16_t *time;
        // Shows which words were not taken. In "Call friday!" the mark touches a word as typed, so
        // it stays as "!" and sets no priority, although it stands alone once "friday" has been
        // removed.
        const char16_t *title;
        const char16_t *recurrence;  // nullptr: "none"
        // Counted in days, also for weeks: "every 2 weeks" is "custom" with 14, while "every week"
        // is "weekly" with no interval. Zero days is no recurrence, so "every 0 days" stays in the
        // title.
        qint64 interval;             // 0: none
        // An end date without a year looks forward: "until 31/1" is 31 January 2026, unlike a
        // plain "1/2" in parses(), which stays in the past. An end is read only beside a
        // recurrence, so "Report until friday" expects a date and no end.
        const char16_t *until;
        // A larger number is more urgent, so the p marks run backwards: p1 is 3, p2 is 2 and p3 is
        // 1, while exclamation marks count directly, "!!!" being 3. Zero means no priority. Only
        // one mark is taken: "p1 p2" gives 3 and leaves "p2" in the title.
        qint64 priority;
        // The id from kProjects, not its name. An unknown name expects nullptr and keeps its plus
        // sign in the title, and it does not stop a later one from matching: "+Unknown +Lavoro
        // report" gives "lavoro".
        const char16_t *project;
    };
    // clang-format off
    const Row rows[] = {
        // The examples.
        {u"Palestra ogni lunedì alle 18", u"2025-03-10", u"18:00", u"Palestra", u"weekly", 0, nullptr, 0, nullptr},
        {u"Pay rent every month p1 +Home", u"2025-03-05", nullptr, u"Pay rent", u"monthly", 0, nullptr, 3, u"home"},
        {u"Physio every monday until 31 January 2027", u"2025-03-10", nullptr, u"Physio", u"weekly", 0, u"2027-01-31", 0, nullptr},

        // Every day, every weekday, every week, every month: from today.
        {u"Vitamins every day", u"2025-03-05", nullptr, u"Vitamins", u"daily", 0, nullptr, 0, nullptr},
        {u"Vitamine ogni giorno", u"2025-03-05", nullptr, u"Vitamine", u"daily", 0, nullptr, 0, nullptr},
        {u"Vitaminas todos los días", u"2025-03-05", nullptr, u"Vitaminas", u"daily", 0, nullptr, 0, nullptr},
        {u"Vitamines tous les jours", u"2025-03-05", nullptr, u"Vitamines", u"daily", 0, nullptr, 0, nullptr},
        {u"Vitamine jeden Tag", u"2025-03-05", nullptr, u"Vitamine", u"daily", 0, nullptr, 0, nullptr},
        {u"Vitamine täglich", u"2025-03-05", nullptr, u"Vitamine", u"daily", 0, nullptr, 0, nullptr},
        {u"Standup every weekday", u"2025-03-05", nullptr, u"Standup", u"weekdays", 0, nullptr, 0, nullptr},
        {u"Standup ogni giorno feriale", u"2025-03-05", nullptr, u"Standup", u"weekdays", 0, nullptr, 0, nullptr},
        {u"Standup los días laborables", u"2025-03-05", nullptr, u"Standup", u"weekdays", 0, nullptr, 0, nullptr},
        {u"Standup en semaine", u"2025-03-05", nullptr, u"Standup", u"weekdays", 0, nullptr, 0, nullptr},
        {u"Standup werktags", u"2025-03-05", nullptr, u"Standup", u"weekdays", 0, nullptr, 0, nullptr},
        {u"Report every week", u"2025-03-05", nullptr, u"Report", u"weekly", 0, nullptr, 0, nullptr},
        {u"Report ogni settimana", u"2025-03-05", nullptr, u"Report", u"weekly", 0, nullptr, 0, nullptr},
        {u"Informe cada semana", u"2025-03-05", nullptr, u"Informe", u"weekly", 0, nullptr, 0, nullptr},
        {u"Rapport chaque semaine", u"2025-03-05", nullptr, u"Rapport", u"weekly", 0, nullptr, 0, nullptr},
        {u"Rapport toutes les semaines", u"2025-03-05", nullptr, u"Rapport", u"weekly", 0, nullptr, 0, nullptr},
        {u"Bericht jede Woche", u"2025-03-05", nullptr, u"Bericht", u"weekly", 0, nullptr, 0, nullptr},
        {u"Rent every month", u"2025-03-05", nullptr, u"Rent", u"monthly", 0, nullptr, 0, nullptr},
        {u"Affitto ogni mese", u"2025-03-05", nullptr, u"Affitto", u"monthly", 0, nullptr, 0, nullptr},
        {u"Alquiler cada mes", u"2025-03-05", nullptr, u"Alquiler", u"monthly", 0, nullptr, 0, nullptr},
        {u"Loyer chaque mois", u"2025-03-05", nullptr, u"Loyer", u"monthly", 0, nullptr, 0, nullptr},
        {u"Loyer tous les mois", u"2025-03-05", nullptr, u"Loyer", u"monthly", 0, nullptr, 0, nullptr},
        {u"Miete jeden Monat", u"2025-03-05", nullptr, u"Miete", u"monthly", 0, nullptr, 0, nullptr},

        // A named weekday or day of the month: the next one after today.
        {u"Yoga every wednesday", u"2025-03-12", nullptr, u"Yoga", u"weekly", 0, nullptr, 0, nullptr},
        {u"Yoga cada martes", u"2025-03-11", nullptr, u"Yoga", u"weekly", 0, nullptr, 0, nullptr},
        {u"Yoga todos los martes", u"2025-03-11", nullptr, u"Yoga", u"weekly", 0, nullptr, 0, nullptr},
        {u"Yoga tous les lundis", u"2025-03-10", nullptr, u"Yoga", u"weekly", 0, nullptr, 0, nullptr},
        {u"Yoga jeden Montag", u"2025-03-10", nullptr, u"Yoga", u"weekly", 0, nullptr, 0, nullptr},
        {u"Bills every 15th", u"2025-03-15", nullptr, u"Bills", u"monthly", 0, nullptr, 0, nullptr},
        {u"Bollette ogni 15 del mese", u"2025-03-15", nullptr, u"Bollette", u"monthly", 0, nullptr, 0, nullptr},
        {u"Facturas cada día 15", u"2025-03-15", nullptr, u"Facturas", u"monthly", 0, nullptr, 0, nullptr},
        {u"Factures tous les 15 du mois", u"2025-03-15", nullptr, u"Factures", u"monthly", 0, nullptr, 0, nullptr},
        {u"Rechnungen jeden 15.", u"2025-03-15", nullptr, u"Rechnungen", u"monthly", 0, nullptr, 0, nullptr},
        {u"Bills every 5th", u"2025-04-05", nullptr, u"Bills", u"monthly", 0, nullptr, 0, nullptr},

        // Every n days or weeks, read before the times.
        {u"Water every 3 days", u"2025-03-05", nullptr, u"Water", u"custom", 3, nullptr, 0, nullptr},
        {u"Acqua ogni 3 giorni", u"2025-03-05", nullptr, u"Acqua", u"custom", 3, nullptr, 0, nullptr},
        {u"Agua cada 3 días", u"2025-03-05", nullptr, u"Agua", u"custom", 3, nullptr, 0, nullptr},
        {u"Eau tous les 3 jours", u"2025-03-05", nullptr, u"Eau", u"custom", 3, nullptr, 0, nullptr},
        {u"Gießen alle 3 Tage", u"2025-03-05", nullptr, u"Gießen", u"custom", 3, nullptr, 0, nullptr},
        {u"Sheets every 2 weeks", u"2025-03-05", nullptr, u"Sheets", u"custom", 14, nullptr, 0, nullptr},
        {u"Lenzuola ogni 2 settimane", u"2025-03-05", nullptr, u"Lenzuola", u"custom", 14, nullptr, 0, nullptr},
        {u"Sábanas cada 2 semanas", u"2025-03-05", nullptr, u"Sábanas", u"custom", 14, nullptr, 0, nullptr},
        {u"Draps toutes les 2 semaines", u"2025-03-05", nullptr, u"Draps", u"custom", 14, nullptr, 0, nullptr},
        {u"Bettwäsche alle 2 Wochen", u"2025-03-05", nullptr, u"Bettwäsche", u"custom", 14, nullptr, 0, nullptr},
        {u"Nothing every 0 days", nullptr, nullptr, u"Nothing every 0 days", nullptr, 0, nullptr, 0, nullptr},

        // A time never moves the first date; a typed date wins over it;
        // beside a recurrence "do" is a word, not Thursday.
        {u"Gym every monday at 7am", u"2025-03-10", u"07:00", u"Gym", u"weekly", 0, nullptr, 0, nullptr},
        {u"Corso ogni settimana domani", u"2025-03-06", nullptr, u"Corso", u"weekly", 0, nullptr, 0, nullptr},
        {u"Corso ogni settimana venerdì", u"2025-03-07", nullptr, u"Corso", u"weekly", 0, nullptr, 0, nullptr},
        {u"Things to do every day", u"2025-03-05", nullptr, u"Things to do", u"daily", 0, nullptr, 0, nullptr},

        // The end of the recurrence in the five languages; a day and month
        // already past is next year's.
        {u"Pilates ogni lunedì fino al 30 giugno", u"2025-03-10", nullptr, u"Pilates", u"weekly", 0, u"2025-06-30", 0, nullptr},
        {u"Pilates cada lunes hasta el 31 de enero de 2027", u"2025-03-10", nullptr, u"Pilates", u"weekly", 0, u"2027-01-31", 0, nullptr},
        {u"Pilates tous les lundis jusqu'au 31 janvier 2027", u"2025-03-10", nullptr, u"Pilates", u"weekly", 0, u"2027-01-31", 0, nullptr},
        {u"Pilates jeden Montag bis 31. Januar 2027", u"2025-03-10", nullptr, u"Pilates", u"weekly", 0, u"2027-01-31", 0, nullptr},
        {u"Pills every day until 2025-12-31", u"2025-03-05", nullptr, u"Pills", u"daily", 0, u"2025-12-31", 0, nullptr},
        {u"Pills every day until 31/1", u"2025-03-05", nullptr, u"Pills", u"daily", 0, u"2026-01-31", 0, nullptr},
        {u"Pills every day until later", u"2025-03-05", nullptr, u"Pills until later", u"daily", 0, nullptr, 0, nullptr},
        {u"Report until friday", u"2025-03-07", nullptr, u"Report until", nullptr, 0, nullptr, 0, nullptr},
        {u"Treffen jeden Montag bis 18 Uhr", u"2025-03-10", u"18:00", u"Treffen bis", u"weekly", 0, nullptr, 0, nullptr},

        // Priority marks only where they stand alone.
        {u"Call p1", nullptr, nullptr, u"Call", nullptr, 0, nullptr, 3, nullptr},
        {u"P2 Call", nullptr, nullptr, u"Call", nullptr, 0, nullptr, 2, nullptr},
        {u"Call p3", nullptr, nullptr, u"Call", nullptr, 0, nullptr, 1, nullptr},
        {u"Call !!!", nullptr, nullptr, u"Call", nullptr, 0, nullptr, 3, nullptr},
        {u"!! Call", nullptr, nullptr, u"Call", nullptr, 0, nullptr, 2, nullptr},
        {u"Call !", nullptr, nullptr, u"Call", nullptr, 0, nullptr, 1, nullptr},
        {u"Call p10", nullptr, nullptr, u"Call p10", nullptr, 0, nullptr, 0, nullptr},
        {u"Hello!", nullptr, nullptr, u"Hello!", nullptr, 0, nullptr, 0, nullptr},
        {u"Wow !!!!", nullptr, nullptr, u"Wow !!!!", nullptr, 0, nullptr, 0, nullptr},
        {u"Call friday!", u"2025-03-07", nullptr, u"Call !", nullptr, 0, nullptr, 0, nullptr},
        {u"Call p1 p2", nullptr, nullptr, u"Call p2", nullptr, 0, nullptr, 3, nullptr},

        // Projects by name, ignoring case, accents and spaces.
        {u"+casanuova Buy paint", nullptr, nullptr, u"Buy paint", nullptr, 0, nullptr, 0, u"casa"},
        {u"Buy paint +Casa Nuova", nullptr, nullptr, u"Buy paint", nullptr, 0, nullptr, 0, u"casa"},
        {u"Buy +CASA nuova tiles", nullptr, nullptr, u"Buy tiles", nullptr, 0, nullptr, 0, u"casa"},
        {u"Espresso +cafeole", nullptr, nullptr, u"Espresso", nullptr, 0, nullptr, 0, u"cafe"},
        {u"Plan +Unknown trip", nullptr, nullptr, u"Plan +Unknown trip", nullptr, 0, nullptr, 0, nullptr},
        {u"Email a+b", nullptr, nullptr, u"Email a+b", nullptr, 0, nullptr, 0, nullptr},
        {u"Fix +home, then rest", nullptr, nullptr, u"Fix , then rest", nullptr, 0, nullptr, 0, u"home"},
        {u"+Unknown +Lavoro report", nullptr, nullptr, u"+Unknown report", nullptr, 0, nullptr, 0, u"lavoro"},
        {u"+Home +Lavoro", nullptr, nullptr, u"+Lavoro", nullptr, 0, nullptr, 0, u"home"},
        {u"Ask +lavoro domani p2", u"2025-03-06", nullptr, u"Ask", nullptr, 0, nullptr, 2, u"lavoro"},
    };
    // clang-format on
    for (const Row &row : rows) {
        // Starts from the default values, so fields that a row leaves out are compared with the
        // defaults of QuickEntryResult. Changing such a default changes what these rows expect.
        QuickEntryResult expected;
        expected.date = opt(row.date);
        expected.time = opt(row.time);
        expected.title = QString::fromUtf16(row.title);
        if (row.recurrence) expected.recurrence = QString::fromUtf16(row.recurrence);
        // Zero in the table means "not set", so it must not be assigned as an interval.
        if (row.interval > 0) expected.recurrenceInterval = row.interval;
        expected.recurrenceEndDate = opt(row.until);
        expected.priority = row.priority;
        expected.projectId = opt(row.project);
        // The phrase itself is the row name, so a failure report shows the typed text. The
        // temporary byte array lives until the end of the statement, and newRow keeps its own copy
        // of the name.
        QTest::newRow(QString::fromUtf16(row.text).toUtf8().constData())
            << QString::fromUtf16(row.text) << expected;
    }
}

void TestQuickEntry::readsTheWholeTask() {
    QFETCH(QString, text);
    QFETCH(QuickEntryResult, expected);

    // The project list is passed here, unlike in parses(), so a plus sign followed by a known name
    // can be read.
    QuickEntryResult result = parseQuickEntry(text, wednesday(), kProjects);
    result.parts.clear();
    // Comparing field by field makes a failure name the field that differs. The positions in parts
    // are checked by marksWhatItRead() instead.
    QCOMPARE(result.title, expected.title);
    QCOMPARE(result.date, expected.date);
    QCOMPARE(result.time, expected.time);
    QCOMPARE(result.recurrence, expected.recurrence);
    QCOMPARE(result.recurrenceInterval, expected.recurrenceInterval);
    QCOMPARE(result.recurrenceEndDate, expected.recurrenceEndDate);
    QCOMPARE(result.priority, expected.priority);
    QCOMPARE(result.projectId, expected.projectId);
}

// The first date depends on the day it is typed.
void TestQuickEntry::firstDateOfARecurrence_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("date");

    // Both weekend rules start from this day. "every weekday" has to move on to Monday the 10th,
    // while "every day" may start at once, on the 8th.
    const QDate saturday(2025, 3, 8);
    QTest::newRow("weekdays from a Saturday") << saturday << u"every weekday"_qs << u"2025-03-10"_qs;
    QTest::newRow("daily on a Saturday") << saturday << u"every day"_qs << u"2025-03-08"_qs;
    // Today does not count for a named weekday, so the first date is a full seven days later.
    QTest::newRow("the same weekday is next week") << saturday << u"ogni sabato"_qs << u"2025-03-15"_qs;
    // April has 30 days, so the first 31st after 10 April is 31 May. The date must not be cut to
    // 30 April or carried over to 1 May.
    QTest::newRow("a 31st skips short months") << QDate(2025, 4, 10) << u"every 31st"_qs << u"2025-05-31"_qs;
    QTest::newRow("today's day of the month is next month")
        << QDate(2025, 3, 15) << u"every 15th"_qs << u"2025-04-15"_qs;
    QTest::newRow("late evening changes nothing") << QDate(2025, 3, 5) << u"every day"_qs << u"2025-03-05"_qs;
}

void TestQuickEntry::firstDateOfARecurrence() {
    QFETCH(QDate, today);
    QFETCH(QString, text);
    QFETCH(QString, date);
    // Uses the last minute of the day for all rows, so any step that rounds the moment up or adds
    // even a minute lands on the wrong date.
    QCOMPARE(parseQuickEntry(text, QDateTime(today, QTime(23, 59))).date, OptText(date));
}

// Each recognised stretch of the typed text, without the blanks around it.
void TestQuickEntry::marksWhatItRead() {
    // The two blanks after "rent" show that the ranges point into the text as typed, not into a
    // copy with its spaces cleaned up. "Pay rent" is title text and yields no part.
    const QString text = u"Pay rent  every month p1 +Casa Nuova domani alle 10 until 31/12/2025"_qs;
    const QuickEntryResult result = parseQuickEntry(text, wednesday(), kProjects);
    // Each part becomes one string, the number of its kind, a colon and the stretch cut from the
    // original text. A wrong kind, start or length therefore shows in the same comparison.
    QStringList read;
    for (const QuickEntryPart &part : result.parts)
        read << QString::number(int(part.kind)) + u':' + text.mid(part.range.start, part.range.length);
    using K = QuickEntryKind;
    const auto kind = [](K k) { return QString::number(int(k)) + u':'; };
    // The parts are expected in the order of the text, whatever order they were read in. The extra
    // parentheses around the list are needed because the preprocessor would otherwise split the
    // braces at their commas into further macro arguments.
    QCOMPARE(read, (QStringList{kind(K::Recurrence) + u"every month"_qs, kind(K::Priority) + u"p1"_qs,
                                kind(K::Project) + u"+Casa Nuova"_qs, kind(K::Date) + u"domani"_qs,
                                kind(K::Time) + u"alle 10"_qs, kind(K::Until) + u"until 31/12/2025"_qs}));

    // Composed accents move the positions: no parts then.
    QVERIFY(parseQuickEntry(u"Palestra lunedi\u0300"_qs, wednesday()).parts.isEmpty());
}

// Words the user switched off stay in the title, and what they hid is not
// read from them.
void TestQuickEntry::keepsSwitchedOffWordsAsText_data() {
    QTest::addColumn<QString>("text");
    // The words to switch off, given as text; the test turns them into a range, so they must occur
    // in the typed text.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("title");
    QTest::addColumn<OptText>("date");
    QTest::addColumn<OptText>("time");
    QTest::addColumn<QString>("recurrence");

    // With the phrase switched off, the first date that comes with a recurrence must go too, so
    // both date and recurrence are absent.
    QTest::newRow("a recurrence") << u"Meet Paris every day"_qs << u"every day"_qs
                                  << u"Meet Paris every day"_qs << OptText() << OptText() << u"none"_qs;
    // Only the date is switched off. The time beside it is still read and removed, which leaves
    // "domani" as the whole title.
    QTest::newRow("a date beside a time") << u"domani alle 10"_qs << u"domani"_qs << u"domani"_qs << OptText()
                                          << OptText(u"10:00"_qs) << u"none"_qs;
    // The same text in parses() loses its final "a" as a leftover connector.
    QTest::newRow("a connector at the end stays when kept")
        << u"Buy vitamin a"_qs << u"a"_qs << u"Buy vitamin a"_qs << OptText() << OptText() << u"none"_qs;
    // With "mon" kept as text, the search goes on to "friday", which gives 7 March.
    QTest::newRow("the next weekday is still read") << u"Gym mon friday"_qs << u"mon"_qs << u"Gym mon"_qs
                                                    << OptText(u"2025-03-07"_qs) << OptText() << u"none"_qs;
}

void TestQuickEntry::keepsSwitchedOffWordsAsText() {
    QFETCH(QString, text);
    QFETCH(QString, kept);
    QFETCH(QString, title);
    QFETCH(OptText, date);
    QFETCH(OptText, time);
    QFETCH(QString, recurrence);
    // Takes the last occurrence because "a" also appears inside "vitamin": the first match would
    // be at position 7, the single word is at 12. If the words were missing, the start would be
    // -1.
    const TextRange range{text.lastIndexOf(kept), kept.size()};
    // The third argument is an empty project list, needed only to reach the fourth, the ranges to
    // leave alone.
    const QuickEntryResult result = parseQuickEntry(text, wednesday(), {}, {range});
    QCOMPARE(result.title, title);
    QCOMPARE(result.date, date);
    QCOMPARE(result.time, time);
    QCOMPARE(result.recurrence, recurrence);
}

// Creates the main function with a QCoreApplication, so the tests run without a display. The moc
// file has to be included after it because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestQuickEntry)
#include "test_quickentry.moc"
