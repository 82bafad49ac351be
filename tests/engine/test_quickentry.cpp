#include "quickentry.h"

#include <QTest>

using namespace vantrel;

namespace {

// Wednesday 5 March 2025, mid-morning, local time (the tests pin Europe/Rome).
QDateTime wednesday()
{
    return QDateTime(QDate(2025, 3, 5), QTime(10, 0));
}

OptText opt(const char *text)
{
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

}  // namespace

class TestQuickEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
};

void TestQuickEntry::parses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptText>("date");
    QTest::addColumn<OptText>("time");
    QTest::addColumn<QString>("title");

    struct Row {
        const char *text;
        const char *date;
        const char *time;
        const char *title;
    };
    // clang-format off
    const Row rows[] = {
        // One per language and form, as users type them.
        {"domani alle 15:20 appuntamento con valtorio", "2025-03-06", "15:20", "appuntamento con valtorio"},
        {"tomorrow at 3:20pm meeting with valtorio", "2025-03-06", "15:20", "meeting with valtorio"},
        {"pasado mañana a las 9:05 dentista", "2025-03-07", "09:05", "dentista"},
        {"demain à 15:30 réunion", "2025-03-06", "15:30", "réunion"},
        {"Zahnarzt am 12. März um 8", "2025-03-12", "08:00", "Zahnarzt"},
        {"Réunion vendredi 14h", "2025-03-07", "14:00", "Réunion"},
        {"Standup next monday 9.30", "2025-03-10", "09:30", "Standup"},
        {"Riunione prossimo venerdì ore 10.15", "2025-03-07", "10:15", "Riunione"},
        {"Cita 20 de mayo a las 10:30", "2025-05-20", "10:30", "Cita"},
        {"Lezione il 3 maggio alle 18", "2025-05-03", "18:00", "Lezione"},
        {"Call mom friday at 6pm", "2025-03-07", "18:00", "Call mom"},
        {"Dinner at 8 pm", nullptr, "20:00", "Dinner"},
        {"Meeting at 12am", nullptr, "00:00", "Meeting"},
        {"Lunch 12pm", nullptr, "12:00", "Lunch"},
        {"Anruf um Mitternacht", nullptr, "00:00", "Anruf"},
        {"Appel à midi", nullptr, "12:00", "Appel"},
        {"Report oggi", "2025-03-05", nullptr, "Report"},
        {"Übermorgen Zahnarzt", "2025-03-07", nullptr, "Zahnarzt"},
        {"Palestra lunedì", "2025-03-10", nullptr, "Palestra"},
        {"Rendez-vous mercredi", "2025-03-12", nullptr, "Rendez-vous"},
        {"Pagare bolletta 15/04", "2025-04-15", nullptr, "Pagare bolletta"},
        {"Vacanze 5/3/2026", "2026-03-05", nullptr, "Vacanze"},
        {"Rapport aujourd’hui", "2025-03-05", nullptr, "Rapport"},
        {"Kaffee 9 Uhr", nullptr, "09:00", "Kaffee"},

        // Case-insensitive across alphabets; whole words only.
        {"ARZT 12 MÄRZ", "2025-03-12", nullptr, "ARZT"},
        {"ÜBERMORGEN Zahnarzt", "2025-03-07", nullptr, "Zahnarzt"},
        {"LUNEDÌ palestra", "2025-03-10", nullptr, "palestra"},
        {"Cena MIÉ", "2025-03-12", nullptr, "Cena"},
        {"Tomorrowland ticket", nullptr, nullptr, "Tomorrowland ticket"},

        // Order of the steps and what each removes.
        {"mercredi", "2025-03-12", nullptr, ""},
        {"dopodomani", "2025-03-07", nullptr, ""},
        {"après-demain café", "2025-03-07", nullptr, "café"},
        {"to do list", "2025-03-06", nullptr, "to list"},
        {"Treffen mit Team", "2025-03-12", nullptr, "Treffen Team"},
        {"Feed dog do laundry", "2025-03-06", nullptr, "Feed dog laundry"},
        {"noon meeting at 15:00", nullptr, "12:00", "meeting at 15:00"},
        {"Cena domani sabato", "2025-03-06", nullptr, "Cena sabato"},
        {"Treno 7:45 12 aprile", "2025-04-12", "07:45", "Treno"},

        // Calendar carry-over and dates in the past.
        {"Pagare affitto 1/2", "2025-02-01", nullptr, "Pagare affitto"},
        {"Cena 31 febbraio", "2025-03-03", nullptr, "Cena"},
        {"Festa 0 marzo", "2025-02-28", nullptr, "Festa"},
        {"Review 13/13", "2026-01-13", nullptr, "Review"},
        {"Inventario 31/12/2025", "2025-12-31", nullptr, "Inventario"},
        {"Study 1-2 hours", "2025-02-01", nullptr, "Study hours"},
        {"Archivio 1/1/0000", nullptr, nullptr, "Archivio 1/1/0000"},

        // Times: "." separates, out-of-range values are not times.
        {"Buy 3.50 euro of bread", nullptr, "03:50", "Buy euro of bread"},
        {"Backup 24:00", nullptr, nullptr, "Backup 24:00"},
        {"Turno 23:59", nullptr, "23:59", "Turno"},
        {"Allarme 7:60", nullptr, nullptr, "Allarme 7:60"},
        {"Yoga 13pm", nullptr, nullptr, "Yoga 13pm"},

        // Only ASCII digits are digits.
        {"Ordine ٣/٤", nullptr, nullptr, "Ordine ٣/٤"},

        // Title clean-up.
        {"Buy vitamin a", nullptr, nullptr, "Buy vitamin"},
        {"  spazi   in   mezzo  ", nullptr, nullptr, "spazi in mezzo"},
        {"", nullptr, nullptr, ""},
    };
    // clang-format on
    for (const Row &row : rows)
        QTest::newRow(row.text) << QString::fromUtf8(row.text) << opt(row.date) << opt(row.time)
                                << QString::fromUtf8(row.title);
}

void TestQuickEntry::parses()
{
    QFETCH(QString, text);
    QFETCH(OptText, date);
    QFETCH(OptText, time);
    QFETCH(QString, title);

    const QuickEntryResult result = parseQuickEntry(text, wednesday());
    QCOMPARE(result.date, date);
    QCOMPARE(result.time, time);
    QCOMPARE(result.title, title);
}

QTEST_GUILESS_MAIN(TestQuickEntry)
#include "test_quickentry.moc"
