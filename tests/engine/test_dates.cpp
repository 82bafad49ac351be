/*
 * Table-driven checks of the local-date functions: writing, reading and validating dates, finding
 * the next occurrence of a recurring task, and placing a due date on a day or in a window. Apart
 * from initTestCase, each test is a pair: the _data slot fills a table, and the slot of the same
 * name runs once per row, fetching the columns by name. Many rows sit on a midnight or a clock
 * change, so they hold only in the zone that initTestCase sets. Where a function needs the current
 * moment, the row supplies it, so results do not depend on the day of the run.
 */
#include "dates.h"

#include <QTest>

#include <ctime>

using namespace vantrel;

namespace {

// Local wall-clock moment in the pinned zone.
QDateTime local(int y, int m, int d, int h = 10, int min = 0) {
    // Qt::LocalTime is resolved through the process's zone, so this gives the intended instant
    // only after initTestCase has set TZ.
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Fixes an instant independently of the zone. Rows use it where the UTC day and the local day
// differ: 23:30 UTC on 4 March is already 00:30 on 5 March in Rome.
QDateTime utc(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// Builds the smallest task the date functions can work on. Empty due or endDate text leaves the
// optional field unset instead of storing an empty string, so such a row exercises a missing
// value.
Task task(const QString &due, const QString &recurrence = QStringLiteral("none"), qint64 status = 0,
          qint64 interval = 1, const QString &endDate = {}) {
    Task t;
    t.id = QStringLiteral("t1");
    t.title = QStringLiteral("Task");
    if (!due.isEmpty()) t.due_date = due;
    t.recurrence = recurrence;
    t.status = status;
    t.recurrence_interval = interval;
    if (!endDate.isEmpty()) t.recurrence_end_date = endDate;
    return t;
}

}  // namespace

class TestDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this before any other slot, and a failure here stops the remaining tests, so a
    // machine without the zone's rules is reported once instead of as many wrong dates.
    void initTestCase() {
        // Rome moves to summer time on 30 March 2025 and back on 26 October.
        qputenv("TZ", "Europe/Rome");
        // Makes the C library read the changed TZ; without it a zone cached earlier could stay in
        // use.
        tzset();
        // Two dates are checked because one offset could come from a fixed zone: noon on 30 March
        // must be two hours ahead of UTC (7200 s), noon the day before only one (3600 s).
        QCOMPARE(local(2025, 3, 30, 12).offsetFromUtc(), 7200);
        QCOMPARE(local(2025, 3, 29, 12).offsetFromUtc(), 3600);
    }

    void formatLocalDate_data() {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local day, not the UTC day") << utc(2025, 3, 4, 23, 30) << "2025-03-05";
        // The change has already happened, so 22:30 UTC plus two hours is 00:30 on the 31st. With
        // the winter offset it would be 23:30 and still the 30th.
        QTest::newRow("first summer-time midnight") << utc(2025, 3, 30, 22, 30) << "2025-03-31";
        // Plus two hours this is exactly 00:00 on 1 August, the first moment that belongs to the
        // new day.
        QTest::newRow("UTC still on the day before, summer") << utc(2025, 7, 31, 22, 0) << "2025-08-01";
        QTest::newRow("just before local midnight") << local(2025, 12, 31, 23, 59) << "2025-12-31";
        // Month and day are padded to two digits, the year is not. Qt's own ISO format would write
        // 0999.
        QTest::newRow("year written without padding") << local(999, 1, 2) << "999-01-02";
    }
    void formatLocalDate() {
        QFETCH(QDateTime, moment);
        QFETCH(QString, expected);
        // The namespace is spelled out because this slot has the same name as the function and
        // would hide it.
        QCOMPARE(vantrel::formatLocalDate(moment), expected);
        // The overload taking a date must agree with the one taking a moment. The moment is
        // converted to local time first, since the UTC rows would otherwise hand over the UTC day.
        QCOMPARE(vantrel::formatLocalDate(moment.toLocalTime().date()), expected);
    }

    void parseLocalDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("plain") << "2025-03-05" << QDate(2025, 3, 5);
        // The text's own day is kept: the Z suffix causes no conversion from UTC to local time.
        QTest::newRow("time part ignored") << "2025-03-05T10:00:00.000Z" << QDate(2025, 3, 5);
        QTest::newRow("single digits") << "2025-3-5" << QDate(2025, 3, 5);
        // An impossible day gives a null date; it is not carried into March as nextOccurrenceDate
        // and formatShortDate do with the same text.
        QTest::newRow("no such day") << "2025-02-30" << QDate();
        QTest::newRow("month 13") << "2025-13-01" << QDate();
        QTest::newRow("two parts") << "2025-03" << QDate();
        // The second dash must neither count as a minus sign nor be skipped as an empty part.
        QTest::newRow("signed part") << "2025--3-05" << QDate();
        // A number conversion that tolerates leading blanks would accept this part, so the row
        // pins that blanks are refused.
        QTest::newRow("blank inside") << "2025-03- 5" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("words") << "domani" << QDate();
    }
    void parseLocalDate() {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QCOMPARE(vantrel::parseLocalDate(text), expected);
    }

    // The forms' validator: what may be stored as a date or a time.
    void validEntries_data() {
        // Both validators run on every row, so a good date must also be refused as a time and the
        // other way round. The date rule is stricter than parseLocalDate: unpadded parts and a
        // trailing time, which that function reads, are rejected here.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<bool>("isTime");
        QTest::newRow("date") << "2026-12-15" << true << false;
        QTest::newRow("leap day") << "2024-02-29" << true << false;
        QTest::newRow("no leap day") << "2025-02-29" << false << false;
        QTest::newRow("31 February") << "2025-02-31" << false << false;
        QTest::newRow("30 April") << "2026-04-30" << true << false;
        QTest::newRow("31 April") << "2026-04-31" << false << false;
        QTest::newRow("month 13") << "2026-13-01" << false << false;
        QTest::newRow("month 00") << "2026-00-10" << false << false;
        QTest::newRow("day 00") << "2026-01-00" << false << false;
        // QDate has no year 0, so this is refused although the text has the right shape.
        QTest::newRow("year 0") << "0000-01-01" << false << false;
        QTest::newRow("shortened") << "2026-12-3" << false << false;
        QTest::newRow("single digits") << "2026-1-05" << false << false;
        QTest::newRow("time part") << "2026-12-15T10:00" << false << false;
        QTest::newRow("blank around") << " 2026-12-15" << false << false;
        // Underscores stand where digits have not been typed yet; a half-filled entry must not
        // pass.
        QTest::newRow("mask blanks") << "2026-1_-__" << false << false;
        QTest::newRow("slashes") << "2026/12/15" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("midnight") << "00:00" << false << true;
        QTest::newRow("last minute") << "23:59" << false << true;
        // Hours end at 23, so the end-of-day spelling of midnight is refused and 00:00 is the one
        // accepted form.
        QTest::newRow("hour 24") << "24:00" << false << false;
        QTest::newRow("99:99") << "99:99" << false << false;
        QTest::newRow("minute 60") << "10:60" << false << false;
        QTest::newRow("one hour digit") << "9:30" << false << false;
        QTest::newRow("seconds") << "10:30:00" << false << false;
        QTest::newRow("dot") << "10.30" << false << false;
        QTest::newRow("mask blanks time") << "1_:__" << false << false;
    }
    void validEntries() {
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(bool, isTime);
        QCOMPARE(isValidLocalDate(text), isDate);
        QCOMPARE(isValidTimeOfDay(text), isTime);
    }

    void nextOccurrenceDate_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("kind");
        // A cell must have exactly the column's type, which is why the rows write 1LL and not 1.
        QTest::addColumn<qint64>("interval");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        // Wednesday 5 March 2025, 10:00. It affects the result only when the start text cannot be
        // read; otherwise counting begins at the start date, even one far from this day.
        const QDateTime wed = local(2025, 3, 5);
        QTest::newRow("daily") << "2025-03-05"
                               << "daily" << 1LL << wed << "2025-03-06";
        QTest::newRow("daily over the year end") << "2025-12-31"
                                                 << "daily" << 1LL << wed << "2026-01-01";
        QTest::newRow("daily into summer time") << "2025-03-29"
                                                << "daily" << 1LL << wed << "2025-03-30";
        QTest::newRow("daily from the short day") << "2025-03-30"
                                                  << "daily" << 1LL << wed << "2025-03-31";
        // This day has 25 hours. Adding 24 hours to its midnight would end at 23:00 on the same
        // date, so the step has to be a calendar day.
        QTest::newRow("daily from the long day") << "2025-10-26"
                                                 << "daily" << 1LL << wed << "2025-10-27";
        QTest::newRow("weekly over summer time") << "2025-03-26"
                                                 << "weekly" << 1LL << wed << "2025-04-02";
        // The month goes up by one and the surplus days carry over: 31 February in a 28-day month
        // is 3 March. QDate::addMonths would stop at 28 February, so it cannot replace this rule.
        QTest::newRow("monthly 31 Jan") << "2025-01-31"
                                        << "monthly" << 1LL << wed << "2025-03-03";
        // With 29 days in February the surplus is two days, hence 2 March.
        QTest::newRow("monthly 31 Jan, leap year") << "2024-01-31"
                                                   << "monthly" << 1LL << wed << "2024-03-02";
        // April has 30 days, so 31 April becomes 1 May.
        QTest::newRow("monthly 31 Mar") << "2025-03-31"
                                        << "monthly" << 1LL << wed << "2025-05-01";
        QTest::newRow("monthly 31 Dec") << "2025-12-31"
                                        << "monthly" << 1LL << wed << "2026-01-31";
        QTest::newRow("monthly over summer time") << "2025-03-15"
                                                  << "monthly" << 1LL << wed << "2025-04-15";
        QTest::newRow("weekdays Wed") << "2025-03-05"
                                      << "weekdays" << 1LL << wed << "2025-03-06";
        // 7 March 2025 is a Friday; the weekend is skipped to Monday the 10th. The Saturday and
        // Sunday rows reach the same Monday.
        QTest::newRow("weekdays Fri") << "2025-03-07"
                                      << "weekdays" << 1LL << wed << "2025-03-10";
        QTest::newRow("weekdays Sat") << "2025-03-08"
                                      << "weekdays" << 1LL << wed << "2025-03-10";
        QTest::newRow("weekdays Sun") << "2025-03-09"
                                      << "weekdays" << 1LL << wed << "2025-03-10";
        QTest::newRow("custom 10") << "2025-03-05"
                                   << "custom" << 10LL << wed << "2025-03-15";
        QTest::newRow("custom 3 over summer time") << "2025-03-29"
                                                   << "custom" << 3LL << wed << "2025-04-01";
        // Intervals below 1 are raised to 1. Otherwise 0 would return the start date again and a
        // negative value would step backwards.
        QTest::newRow("custom 0 means 1") << "2025-03-05"
                                          << "custom" << 0LL << wed << "2025-03-06";
        QTest::newRow("custom negative means 1") << "2025-03-05"
                                                 << "custom" << -4LL << wed << "2025-03-06";
        // Without a known recurrence the start comes back unchanged, even though it lies before
        // the current day.
        QTest::newRow("none keeps the date") << "2025-01-10"
                                             << "none" << 1LL << wed << "2025-01-10";
        QTest::newRow("unknown kind keeps the date") << "2025-01-10"
                                                     << "yearly" << 1LL << wed << "2025-01-10";
        // The start is normalised before the step: 30 February 2025 is 2 March, and one day more
        // gives 3 March.
        QTest::newRow("day beyond the month carries") << "2025-02-30"
                                                      << "daily" << 1LL << wed << "2025-03-03";
        // Month 13 of 2025 is January 2026, so the start is 1 January and the result the 2nd.
        QTest::newRow("month beyond the year carries") << "2025-13-01"
                                                       << "daily" << 1LL << wed << "2026-01-02";
        QTest::newRow("unpadded parts") << "2025-3-5"
                                        << "daily" << 1LL << wed << "2025-03-06";
        // Anything that is not three numbers counts from today.
        QTest::newRow("empty start") << ""
                                     << "daily" << 1LL << wed << "2025-03-06";
        // Unlike parseLocalDate, this function does not cut off a time. The last part is no
        // number, so the 10 January date is dropped and counting starts from 5 March.
        QTest::newRow("start with a time part") << "2025-01-10T09:00:00"
                                                << "daily" << 1LL << wed << "2025-03-06";
        QTest::newRow("two parts") << "2025-01"
                                   << "daily" << 1LL << wed << "2025-03-06";
        QTest::newRow("words") << "domani"
                               << "weekly" << 1LL << wed << "2025-03-12";
        // The moment is 00:30 on 5 March in Rome, so today plus one is the 6th. Taking the UTC day
        // would give the 5th.
        QTest::newRow("today is the local day") << ""
                                                << "daily" << 1LL << utc(2025, 3, 4, 23, 30) << "2025-03-06";
    }
    void nextOccurrenceDate() {
        QFETCH(QString, start);
        QFETCH(QString, kind);
        QFETCH(qint64, interval);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(vantrel::nextOccurrenceDate(start, kind, interval, now), expected);
    }

    void occursOnDate_data() {
        QTest::addColumn<Task>("task");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("expected");
        const QString wed = QStringLiteral("2025-03-05");
        QTest::newRow("no due date") << task({}) << wed << false;
        QTest::newRow("plain task on its day") << task(wed) << wed << true;
        QTest::newRow("plain task next day") << task(wed) << "2025-03-06" << false;
        QTest::newRow("due date with time part") << task("2025-03-05T10:00:00") << wed << true;
        // Status 1 marks the task as done. It still shows on its due day but no longer repeats, as
        // the next row shows.
        QTest::newRow("completed daily on its day") << task(wed, "daily", 1) << wed << true;
        QTest::newRow("completed daily next day") << task(wed, "daily", 1) << "2025-03-06" << false;
        QTest::newRow("daily before the due day")
            << task(wed, "daily", 0, 1, "2025-03-10") << "2025-03-04" << false;
        // The end date is inclusive: the 10th still counts, the 11th does not.
        QTest::newRow("daily on the end day")
            << task(wed, "daily", 0, 1, "2025-03-10") << "2025-03-10" << true;
        QTest::newRow("daily after the end day")
            << task(wed, "daily", 0, 1, "2025-03-10") << "2025-03-11" << false;
        // The time is ignored, so an end at midnight does not shut out the 10th itself.
        QTest::newRow("end day with time part")
            << task(wed, "daily", 0, 1, "2025-03-10T00:00:00") << "2025-03-10" << true;
        QTest::newRow("daily, due date with time part")
            << task("2025-03-05T08:00:00", "daily") << "2025-03-06" << true;
        QTest::newRow("weekdays on Saturday") << task(wed, "weekdays") << "2025-03-08" << false;
        QTest::newRow("weekdays on Monday") << task(wed, "weekdays") << "2025-03-10" << true;
        QTest::newRow("weekly same weekday") << task(wed, "weekly") << "2025-03-12" << true;
        QTest::newRow("weekly other weekday") << task(wed, "weekly") << "2025-03-13" << false;
        // Four weeks after 5 March, with the clock change in between; the weekday has to come from
        // the calendar, not from elapsed hours.
        QTest::newRow("weekly over summer time") << task(wed, "weekly") << "2025-04-02" << true;
        QTest::newRow("monthly 31st in March") << task("2025-01-31", "monthly") << "2025-03-31" << true;
        // Here only the same day of the month matches. nextOccurrenceDate gives 3 March for this
        // start, so the two functions follow different rules for short months.
        QTest::newRow("monthly 31st, no carry-over")
            << task("2025-01-31", "monthly") << "2025-03-03" << false;
        // February has no 31st, so the month is left out instead of using its last day.
        QTest::newRow("monthly 31st, short month") << task("2025-01-31", "monthly") << "2025-02-28" << false;
        // Midnight to midnight is only 71 hours here. Dividing by 24 and cutting off gives 2 days,
        // not 3, and the occurrence would be missed.
        QTest::newRow("custom 3, first after summer time")
            << task("2025-03-29", "custom", 0, 3) << "2025-04-01" << true;
        QTest::newRow("custom 3, second after summer time")
            << task("2025-03-29", "custom", 0, 3) << "2025-04-04" << true;
        QTest::newRow("custom 3, between") << task("2025-03-29", "custom", 0, 3) << "2025-04-02" << false;
        // The opposite case: three days last 73 hours, so rounding up would count 4.
        QTest::newRow("custom 3 over the autumn change")
            << task("2025-10-24", "custom", 0, 3) << "2025-10-27" << true;
        // As in nextOccurrenceDate, an interval of 0 counts as 1.
        QTest::newRow("custom 0 is every day") << task(wed, "custom", 0, 0) << "2025-03-07" << true;
        QTest::newRow("empty recurrence") << task(wed, "") << "2025-03-06" << false;
        QTest::newRow("unknown kind") << task(wed, "yearly") << "2026-03-05" << false;
        // If 30 February carried to 2 March, a daily task would occur on the 5th; false shows that
        // an impossible due date matches nothing.
        QTest::newRow("due date not a real day") << task("2025-02-30", "daily") << wed << false;
        QTest::newRow("argument not a real day") << task(wed, "daily") << "2025-03-32" << false;
    }
    void occursOnDate() {
        // The fetched variable hides the helper task() inside this slot.
        QFETCH(Task, task);
        QFETCH(QString, day);
        QFETCH(bool, expected);
        QCOMPARE(vantrel::occursOnDate(task, day), expected);
    }

    void isInDateWindow_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("expected");
        const QDateTime wed = local(2025, 3, 5);
        QTest::newRow("today") << "today"
                               << "2025-03-05" << wed << true;
        QTest::newRow("today, time part") << "today"
                                          << "2025-03-05T23:00:00" << wed << true;
        QTest::newRow("today, tomorrow") << "today"
                                         << "2025-03-06" << wed << false;
        // The moment is 00:30 on 5 March local time while UTC is still on the 4th, so the window
        // has to follow the local day.
        QTest::newRow("today, local day at 00:30") << "today"
                                                   << "2025-03-05" << utc(2025, 3, 4, 23, 30) << true;
        QTest::newRow("week, today") << "week"
                                     << "2025-03-05" << wed << true;
        // The window runs from today to the same weekday next week, both included: 5 to 12 March,
        // eight dates in all.
        QTest::newRow("week, next Wednesday") << "week"
                                              << "2025-03-12" << wed << true;
        QTest::newRow("week, next Thursday") << "week"
                                             << "2025-03-13" << wed << false;
        QTest::newRow("week, yesterday") << "week"
                                         << "2025-03-04" << wed << false;
        // Late on the last winter-time evening, adding 7 x 24 h would land a day too far.
        QTest::newRow("week end over summer time") << "week"
                                                   << "2025-04-05" << local(2025, 3, 29, 23, 30) << true;
        // 168 hours after 23:30 on 29 March is 00:30 on 6 April, which would wrongly let this date
        // in. Seven calendar days end on the 5th.
        QTest::newRow("week beyond, summer time") << "week"
                                                  << "2025-04-06" << local(2025, 3, 29, 23, 30) << false;
        QTest::newRow("overdue, yesterday") << "overdue"
                                            << "2025-03-04" << wed << true;
        QTest::newRow("overdue, time part") << "overdue"
                                            << "2025-03-04T23:59:00" << wed << true;
        // A task is overdue only from the day after its due date, so today and overdue do not
        // overlap.
        QTest::newRow("overdue, today") << "overdue"
                                        << "2025-03-05" << wed << false;
        QTest::newRow("no due date") << "overdue"
                                     << "" << wed << false;
        QTest::newRow("not a window") << "inbox"
                                      << "2025-03-05" << wed << false;
    }
    void isInDateWindow() {
        QFETCH(QString, filter);
        QFETCH(QString, due);
        QFETCH(QDateTime, now);
        QFETCH(bool, expected);
        QCOMPARE(vantrel::isInDateWindow(filter, task(due), now), expected);
    }

    void formatShortDate_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        // CLDR's day-and-abbreviated-month forms, in each locale's own order.
        QTest::newRow("it") << "2025-03-05"
                            << "it"
                            << "5 mar";
        QTest::newRow("en") << "2025-03-05"
                            << "en"
                            << "Mar 5";
        QTest::newRow("es") << "2025-03-05"
                            << "es"
                            << "5 mar";
        QTest::newRow("fr") << "2025-03-05"
                            << "fr"
                            << "5 mars";
        // The texts come from Qt's locale data: the day takes a dot in German, while a month takes
        // one only when it is really shortened, as with Dez. but not März.
        QTest::newRow("de") << "2025-03-05"
                            << "de"
                            << "5. März";
        QTest::newRow("de, December") << "2025-12-24"
                                      << "de"
                                      << "24. Dez.";
        QTest::newRow("fr, day of summer time") << "2025-03-30"
                                                << "fr"
                                                << "30 mars";
        QTest::newRow("unknown language is Italian") << "2025-12-24"
                                                     << "xx"
                                                     << "24 dic";
        QTest::newRow("empty language is Italian") << "2025-06-01"
                                                   << ""
                                                   << "1 giu";
        // Carries like nextOccurrenceDate: 30 February 2025 is shown as 2 March.
        QTest::newRow("day beyond the month carries") << "2025-02-30"
                                                      << "en"
                                                      << "Mar 2";
        // Text that cannot be read as a date comes back untouched, so the user still sees what is
        // stored.
        QTest::newRow("not a date") << "domani"
                                    << "en"
                                    << "domani";
        // A trailing time counts as unreadable here, so the whole text is returned instead of a
        // shortened date.
        QTest::newRow("time part") << "2025-03-05T10:00"
                                   << "en"
                                   << "2025-03-05T10:00";
        QTest::newRow("empty") << ""
                               << "en"
                               << "";
    }
    void formatShortDate() {
        QFETCH(QString, day);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(vantrel::formatShortDate(day, language), expected);
    }
};

// Creates a QCoreApplication without a GUI, so the tests need no display. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDates)
#include "test_dates.moc"
