/*
 * Checks the mapping between iCalendar components and the task records, in both directions, and
 * then whole files and their import. Most tests are tables: a row gives iCalendar lines or a task
 * in JSON, and the test method of the same name runs it through readTodo or writeTask. writeTask
 * edits a component in place and tells whether it changed anything, so several tests write and
 * then read the same component again. Expected times assume Europe/Rome as the local zone, which
 * must be in force before the run, as nothing here sets it.
 */
#include "icalmapping.h"
#include "icsfile.h"
#include "recordjson.h"
#include "storefixture.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <libical/ical.h>

using namespace vantrel;

namespace {

// The clock handed to writeTask, so that stamps can be compared exactly: 10:00 local is 09:00 UTC
// in March, hence the 20250305T090000Z expected below.
const QDateTime Now(QDate(2025, 3, 5), QTime(10, 0));

// One component inside a calendar of its own; the calendar keeps its zones.
struct Component {
    IcalComponent calendar;
    // Borrowed from the calendar, which owns it; it must not be freed or used once the calendar is
    // gone.
    icalcomponent *c = nullptr;

    // Lines are separated by '|', so no value may contain one. The text goes in before the final
    // END, which lets a row close its component and open a second one; c is still the first.
    explicit Component(const QString &lines, const char *kind = "VTODO") {
        QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n");
        text += QStringLiteral("BEGIN:%1\r\n").arg(QLatin1String(kind));
        for (const QString &line : lines.split(u'|')) text += line + QStringLiteral("\r\n");
        text += QStringLiteral("END:%1\r\nEND:VCALENDAR\r\n").arg(QLatin1String(kind));
        auto parsed = parseCalendar(text.toUtf8());
        // A constructor cannot use QVERIFY to leave the test, so a fixture that does not parse
        // ends the whole run.
        if (!parsed) qFatal("fixture does not parse");
        calendar = std::move(parsed).value();
        c = icalcomponent_get_first_component(calendar.get(), ICAL_ANY_COMPONENT);
    }
    // Covers this component alone; occurrences stored beside it show only in the text of the whole
    // calendar. The string belongs to libical, which reuses its buffers, so it is copied at once.
    [[nodiscard]] QString text() const { return QString::fromUtf8(icalcomponent_as_ical_string(c)); }
};

QByteArray fixture(const char *name) {
    QFile f(QStringLiteral(VANTREL_TEST_DATA "/caldav/%1").arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", name);
    return f.readAll();
}

// The fields a row names, from the task's JSON form.
QJsonObject pick(const Task &t, const QJsonObject &expected) {
    // Fields a row does not name are not compared, and a row with {} checks none. A key the task's
    // JSON lacks is left out of the result, so a misspelt name fails the comparison.
    const QJsonObject all = toJson(t);
    QJsonObject out;
    for (auto it = expected.begin(); it != expected.end(); ++it) out.insert(it.key(), all.value(it.key()));
    return out;
}

// JSON written with single quotes, which read more easily inside C++ strings.
QJsonObject json(const char *text) {
    // Every single quote turns into a double one, so no value in these texts may hold an
    // apostrophe.
    return QJsonDocument::fromJson(QByteArray(text).replace('\'', '"')).object();
}

}  // namespace

class TestIcalMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column "extra" packs three results into one text, and ";;" says that all three are
    // absent. The rule comes last because it has semicolons of its own.
    void read_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QJsonObject>("expected");
        QTest::addColumn<QString>("extra");  // categories;parent;foreign rule

        QTest::newRow("whole day") << "UID:a|SUMMARY:Pay rent|DUE;VALUE=DATE:20250310"
                                   << "VTODO"
                                   << json("{'title':'Pay rent','due_date':'2025-03-10','due_time':null}")
                                   << ";;";
        // New York is already on summer time on 10 March 2025 (UTC-4) and Rome is not yet (UTC+1):
        // 10:00 there is 14:00 UTC, which is 15:00 here.
        QTest::newRow("another zone comes in local time")
            << "UID:a|DUE;TZID=America/New_York:20250310T100000"
            << "VTODO" << json("{'due_date':'2025-03-10','due_time':'15:00'}") << ";;";
        // One hour ahead of UTC, 23:30 becomes 00:30 on the next day, so the date has to move
        // along with the time.
        QTest::newRow("UTC late at night is tomorrow here")
            << "UID:a|DUE:20250310T233000Z"
            << "VTODO" << json("{'due_date':'2025-03-11','due_time':'00:30'}") << ";;";
        QTest::newRow("floating time is the local clock")
            << "UID:a|DUE:20250310T093000"
            << "VTODO" << json("{'due_date':'2025-03-10','due_time':'09:30'}") << ";;";
        // Ten iCalendar levels fold into four, with a lower number meaning more urgent there and
        // less urgent here. The rows sit on the edges: 4 is the last high one, 6 the first low
        // one.
        QTest::newRow("priorities: 1-4 high") << "UID:a|PRIORITY:4"
                                              << "VTODO" << json("{'priority':3}") << ";;";
        QTest::newRow("priorities: 5 medium") << "UID:a|PRIORITY:5"
                                              << "VTODO" << json("{'priority':2}") << ";;";
        QTest::newRow("priorities: 6-9 low") << "UID:a|PRIORITY:6"
                                             << "VTODO" << json("{'priority':1}") << ";;";
        QTest::newRow("priorities: 0 none") << "UID:a|PRIORITY:0"
                                            << "VTODO" << json("{'priority':0}") << ";;";
        QTest::newRow("completed") << "UID:a|STATUS:COMPLETED|COMPLETED:20250302T090000Z"
                                   << "VTODO" << json("{'status':1}") << ";;";
        // The COMPLETED moment is enough by itself to make the task done.
        QTest::newRow("completed without a status") << "UID:a|COMPLETED:20250302T090000Z"
                                                    << "VTODO" << json("{'status':1}") << ";;";
        QTest::newRow("in process is open") << "UID:a|STATUS:IN-PROCESS|PERCENT-COMPLETE:40"
                                            << "VTODO" << json("{'status':0}") << ";;";
        QTest::newRow("daily") << "UID:a|DUE;VALUE=DATE:20250310|RRULE:FREQ=DAILY"
                               << "VTODO" << json("{'recurrence':'daily','recurrence_end_date':null}")
                               << ";;";
        QTest::newRow("every 3 days is custom")
            << "UID:a|DUE;VALUE=DATE:20250310|RRULE:FREQ=DAILY;INTERVAL=3"
            << "VTODO" << json("{'recurrence':'custom','recurrence_interval':3}") << ";;";
        // The days are listed out of order on purpose: the set counts, not the sequence.
        QTest::newRow("weekdays") << "UID:a|DUE;VALUE=DATE:20250310|RRULE:FREQ=WEEKLY;BYDAY=FR,MO,TU,WE,TH"
                                  << "VTODO" << json("{'recurrence':'weekdays'}") << ";;";
        // 10 March 2025 is a Monday, so BYDAY=MO adds nothing to the due date and the rule is
        // plain weekly.
        QTest::newRow("weekly on the due day") << "UID:a|DUE;VALUE=DATE:20250310|RRULE:FREQ=WEEKLY;BYDAY=MO"
                                               << "VTODO" << json("{'recurrence':'weekly'}") << ";;";
        QTest::newRow("monthly until a day")
            << "UID:a|DUE;VALUE=DATE:20250310|RRULE:FREQ=MONTHLY;UNTIL=20250630"
            << "VTODO" << json("{'recurrence':'monthly','recurrence_end_date':'2025-06-30'}") << ";;";
        // In June the local zone is two hours ahead, so 22:30 UTC on the 30th is 00:30 on 1 July.
        QTest::newRow("until a UTC moment is its local day")
            << "UID:a|DUE:20250310T100000Z|RRULE:FREQ=DAILY;UNTIL=20250630T223000Z"
            << "VTODO" << json("{'recurrence':'daily','recurrence_end_date':'2025-07-01'}") << ";;";
        // The record can only say "every 365 days", which is not the same as yearly, so the rule's
        // own text is handed over beside it as foreignRule.
        QTest::newRow("yearly is kept as a rule of its own")
            << "UID:a|DUE;VALUE=DATE:20250412|RRULE:FREQ=YEARLY"
            << "VTODO" << json("{'recurrence':'custom','recurrence_interval':365,'recurrence_end_date':null}")
            << ";;FREQ=YEARLY";
        QTest::newRow("every other week is kept as a rule of its own")
            << "UID:a|DUE;VALUE=DATE:20250310|RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO"
            << "VTODO" << json("{'recurrence':'custom','recurrence_interval':14}")
            << ";;FREQ=WEEKLY;INTERVAL=2;BYDAY=MO";
        // Only two of the four count. The fixed moment and the alarm ten minutes after the due
        // time are passed over; -PT15M gives 15 and -P1D gives 1440. The last names no RELATED,
        // which means the start, but with no DTSTART it is measured from the due moment.
        QTest::newRow("alarms before the due moment are the reminders")
            << "UID:a|DUE:20250310T100000Z"
               "|BEGIN:VALARM|ACTION:DISPLAY|TRIGGER;VALUE=DATE-TIME:20250309T080000Z|END:VALARM"
               "|BEGIN:VALARM|ACTION:DISPLAY|TRIGGER;RELATED=END:-PT15M|END:VALARM"
               "|BEGIN:VALARM|ACTION:DISPLAY|TRIGGER;RELATED=END:PT10M|END:VALARM"
               "|BEGIN:VALARM|ACTION:DISPLAY|TRIGGER:-P1D|END:VALARM"
            << "VTODO" << json("{'reminder_1':15,'reminder_2':1440}") << ";;";
        // Here the same kind of trigger does refer to DTSTART, a day before the due moment, so
        // five minutes before it says nothing about the due time.
        QTest::newRow("an alarm before the start of a task with one is not a reminder")
            << "UID:a|DTSTART:20250309T100000Z|DUE:20250310T100000Z"
               "|BEGIN:VALARM|ACTION:DISPLAY|TRIGGER:-PT5M|END:VALARM"
            << "VTODO" << json("{'reminder_1':null}") << ";;";
        // "#work" in the title already stands for the category Work, whatever the case, so only
        // Home Office is added, on a line of its own after the notes.
        QTest::newRow("categories become marks the task lacks")
            << "UID:a|SUMMARY:Call Bob #work|DESCRIPTION:About the offer|CATEGORIES:Work,Home Office"
            << "VTODO" << json("{'description':'About the offer\\n#Home Office'}") << "Work,Home Office;;";
        QTest::newRow("categories without notes") << "UID:a|SUMMARY:Call Bob|CATEGORIES:Home"
                                                  << "VTODO" << json("{'description':'#Home'}") << "Home;;";
        QTest::newRow("a child task") << "UID:a|SUMMARY:Step|RELATED-TO;RELTYPE=PARENT:p"
                                      << "VTODO" << json("{'title':'Step'}") << ";p;";
        // RELTYPE defaults to PARENT when it is left out.
        QTest::newRow("a parent relation by default") << "UID:a|RELATED-TO:p"
                                                      << "VTODO" << json("{}") << ";p;";
        QTest::newRow("a sibling is no parent") << "UID:a|RELATED-TO;RELTYPE=SIBLING:p"
                                                << "VTODO" << json("{}") << ";;";
        // An event has no DUE, so DTSTART takes its place and an alarm before the start becomes a
        // reminder: one hour gives 60.
        QTest::newRow("an event's start is its due moment")
            << "UID:e|SUMMARY:Dentist|DTSTART:20250311T083000Z|BEGIN:VALARM|ACTION:DISPLAY|TRIGGER:-PT1H|END:"
               "VALARM"
            << "VEVENT" << json("{'due_date':'2025-03-11','due_time':'09:30','reminder_1':60}") << ";;";
    }

    void read() {
        QFETCH(QString, lines);
        QFETCH(QString, kind);
        QFETCH(QJsonObject, expected);
        QFETCH(QString, extra);
        Component c(lines, kind.toLatin1().constData());
        const auto fields = readTodo(c.c);
        // The condition keeps error() from being called on a good result.
        QVERIFY2(fields.ok(), qPrintable(fields.ok() ? QString() : fields.error()));
        const TodoFields &f = fields.value();
        QCOMPARE(pick(f.task, expected), expected);
        const QStringList parts = extra.split(u';');
        QCOMPARE(f.categories.join(u','), parts.at(0));
        QCOMPARE(f.parentUid.value_or(QString()), parts.at(1));
        // Takes everything from the third field on, because the rule itself contains semicolons;
        // parts.at(2) would stop at "FREQ=WEEKLY".
        QCOMPARE(f.foreignRule.value_or(QString()), extra.section(u';', 2));
    }

    // A rule the records cannot hold: the task shows the first occurrence no
    // override marks done (and no EXDATE removes).
    void serverRuleOccurrences_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QJsonObject>("expected");
        const QString yearly = QStringLiteral("UID:y|DUE;VALUE=DATE:20250412|RRULE:FREQ=YEARLY");
        // Closes the series and opens a second VTODO with the same UID, which the END added by
        // Component then closes. The occurrence is therefore a sibling of the series, and
        // readTodo, given only the series, has to find it through the calendar.
        const auto instance = [](const char *id, const char *status) {
            return QStringLiteral("|END:VTODO|BEGIN:VTODO|UID:y|RECURRENCE-ID%1|STATUS:%2")
                .arg(QLatin1String(id), QLatin1String(status));
        };
        QTest::newRow("nothing done yet") << yearly << json("{'due_date':'2025-04-12','status':0}");
        QTest::newRow("a done occurrence is passed") << yearly + instance(";VALUE=DATE:20250412", "COMPLETED")
                                                     << json("{'due_date':'2026-04-12','status':0}");
        QTest::newRow("an occurrence still open is not")
            << yearly + instance(";VALUE=DATE:20250412", "NEEDS-ACTION")
            << json("{'due_date':'2025-04-12','status':0}");
        // The rule gives 15 January, 1 February and 15 February. The first is done and the second
        // excluded, so the third is shown. The interval of 30 is the record's approximation of a
        // month.
        QTest::newRow("an excluded one is passed too")
            << "UID:y|DUE;VALUE=DATE:20250115|RRULE:FREQ=MONTHLY;BYMONTHDAY=1,15|EXDATE;VALUE=DATE:20250201" +
                   instance(";VALUE=DATE:20250115", "COMPLETED")
            << json("{'due_date':'2025-02-15','status':0,'recurrence_interval':30}");
        // COUNT=2 leaves only 2025 and 2026. A cancelled occurrence is passed like a completed
        // one, so none is open and the task itself reads as done.
        QTest::newRow("every occurrence done is done")
            << "UID:y|DUE;VALUE=DATE:20250412|RRULE:FREQ=YEARLY;COUNT=2" +
                   instance(";VALUE=DATE:20250412", "COMPLETED") +
                   instance(";VALUE=DATE:20260412", "CANCELLED")
            << json("{'status':1,'recurrence':'custom'}");
        // The occurrence is named by its start, not its due time. With 10 March done the next
        // start is 24 March at 09:00 in New York; the due moment stays an hour later, 10:00 there
        // and 15:00 here, as Rome changes its clocks only on the 30th.
        QTest::newRow("the due moment keeps its distance from the start, in local time")
            << "UID:y|DTSTART;TZID=America/New_York:20250310T090000|DUE;TZID=America/New_York:20250310T100000"
               "|RRULE:FREQ=WEEKLY;INTERVAL=2" +
                   instance(";TZID=America/New_York:20250310T090000", "COMPLETED")
            << json("{'due_date':'2025-03-24','due_time':'15:00','recurrence_interval':14}");
    }

    void serverRuleOccurrences() {
        QFETCH(QString, lines);
        QFETCH(QJsonObject, expected);
        Component c(lines);
        const auto fields = readTodo(c.c);
        QVERIFY2(fields.ok(), qPrintable(fields.ok() ? QString() : fields.error()));
        QCOMPARE(pick(fields.value().task, expected), expected);
    }

    // Completing such a task here marks its open occurrence done beside the
    // series (RECURRENCE-ID, STATUS:COMPLETED), whose rule, DUE and STATUS
    // stay as the server has them.
    void completeServerRuleOccurrence() {
        Component c(QStringLiteral(
            "UID:y|DTSTAMP:20250301T080000Z|SUMMARY:Birthday|DUE;VALUE=DATE:20250412|RRULE:FREQ=YEARLY"));
        Task t = readTodo(c.c).value().task;
        // The task list completes a repeating task by moving its date on by the interval.
        t.due_date = QStringLiteral("2026-04-12");
        // The due date moved on from 2025 to 2026 is taken as the 2025 occurrence being done, not
        // as a new DUE for the series.
        QVERIFY(writeTask(c.c, t, {}, Now));
        // The text of the whole calendar, since the completed occurrence is a component beside the
        // series. The checks on c.text() below look at the series alone.
        const QString text = QString::fromUtf8(calendarText(c.calendar.get()));
        for (const char *line : {"RECURRENCE-ID;VALUE=DATE:20250412\r\n", "STATUS:COMPLETED\r\n",
                                 "COMPLETED:20250305T090000Z\r\n"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
        for (const char *line : {"RRULE:FREQ=YEARLY\r\n", "DUE;VALUE=DATE:20250412\r\n"})
            QVERIFY2(c.text().contains(QLatin1String(line)), qPrintable(c.text()));
        QVERIFY(!c.text().contains(QLatin1String("STATUS:COMPLETED")));
        t = readTodo(c.c).value().task;
        QCOMPARE(t.due_date, OptText(QStringLiteral("2026-04-12")));
        QCOMPARE(t.status, 0);
        // Read back unchanged, nothing is written.
        QVERIFY(!writeTask(c.c, t, {}, Now));

        // Marked done outright: the open occurrence only.
        t.status = 1;
        // The task now stands at 2026, so this closes the 2026 occurrence and the next open one is
        // 2027.
        QVERIFY(writeTask(c.c, t, {}, Now));
        QCOMPARE(readTodo(c.c).value().task.due_date, OptText(QStringLiteral("2027-04-12")));
        QVERIFY(QString::fromUtf8(calendarText(c.calendar.get()))
                    .contains(QLatin1String("RECURRENCE-ID;VALUE=DATE:20260412")));

        // Another rule given here replaces the server's, and its instances go.
        t = readTodo(c.c).value().task;
        // Changed on a task read afresh, so the rule is the only difference from what the
        // component holds. A leftover instance would refer to a date of the old rule.
        t.recurrence = QStringLiteral("weekly");
        QVERIFY(writeTask(c.c, t, {}, Now));
        const QString replaced = QString::fromUtf8(calendarText(c.calendar.get()));
        QVERIFY(replaced.contains(QLatin1String("RRULE:FREQ=WEEKLY")));
        QVERIFY(!replaced.contains(QLatin1String("RECURRENCE-ID")));
    }

    // Messages name the component by its UID, or by its summary if it has none, and then the
    // property at fault. Where a row ends in a colon and a space, the wording after it is left
    // open.
    void readErrors_data() {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("error");
        QTest::newRow("a date that is none") << "UID:t-1|SUMMARY:Pay|DUE:2025-03-10 noon"
                                             << "VTODO \"t-1\": DUE: ";
        QTest::newRow("no UID: named by its summary") << "SUMMARY:Pay rent|DUE:soon"
                                                      << "VTODO \"Pay rent\": DUE: ";
        QTest::newRow("a rule that is none") << "UID:t-2|RRULE:FREQ=SOMETIMES"
                                             << "VTODO \"t-2\": RRULE: ";
        QTest::newRow("a zone nobody knows") << "UID:t-3|DUE;TZID=Mars/Olympus:20250310T100000"
                                             << "VTODO \"t-3\": DUE: unknown time zone \"Mars/Olympus\"";
    }

    void readErrors() {
        QFETCH(QString, lines);
        QFETCH(QString, error);
        // These texts must still get through parseCalendar, or Component would end the run;
        // refusing the bad value is readTodo's part.
        Component c(lines);
        const auto fields = readTodo(c.c);
        QVERIFY(!fields.ok());
        QVERIFY2(fields.error().startsWith(error), qPrintable(fields.error()));
    }

    // What is written, and that it reads back as the same task.
    void write_data() {
        QTest::addColumn<QJsonObject>("task");
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("lines");
        // Going out, the local priorities 3, 2 and 1 become 1, 5 and 9, each inside the range that
        // reads back as the same level.
        QTest::newRow("a time in the local zone")
            << json("{'title':'Call','due_date':'2025-03-10','due_time':'15:00','priority':3}")
            << QStringList()
            << QStringList{"SUMMARY:Call", "DUE;TZID=Europe/Rome:20250310T150000", "PRIORITY:1"};
        QTest::newRow("a whole day") << json("{'title':'Rent','due_date':'2025-03-10','priority':2}")
                                     << QStringList() << QStringList{"DUE;VALUE=DATE:20250310", "PRIORITY:5"};
        QTest::newRow("low, done") << json("{'title':'Old','priority':1,'status':1}") << QStringList()
                                   << QStringList{"PRIORITY:9", "STATUS:COMPLETED",
                                                  "COMPLETED:20250305T090000Z"};
        // The due date has no time, so UNTIL is a plain date as well.
        QTest::newRow("every 3 days until a day")
            << json(
                   "{'title':'Water','due_date':'2025-03-10','recurrence':'custom','recurrence_interval':3, "
                   "'recurrence_end_date':'2025-04-01'}")
            << QStringList() << QStringList{"RRULE:FREQ=DAILY;UNTIL=20250401;INTERVAL=3"};
        // The last day counts to its end: 23:59:59 on 31 March is 21:59:59 UTC, as summer time has
        // begun the day before.
        QTest::newRow("weekdays with a time end in UTC")
            << json(
                   "{'title':'Standup','due_date':'2025-03-10','due_time':'09:00','recurrence':'weekdays', "
                   "'recurrence_end_date':'2025-03-31'}")
            << QStringList() << QStringList{"RRULE:FREQ=WEEKLY;UNTIL=20250331T215959Z;BYDAY=MO,TU,WE,TH,FR"};
        // A reminder of 0 is one at the due moment itself and gets its own alarm; it is not the
        // same as having no reminder.
        QTest::newRow("two reminders")
            << json(
                   "{'title':'Go','due_date':'2025-03-10','due_time':'09:00','reminder_1':0,'reminder_2':30}")
            << QStringList() << QStringList{"TRIGGER;RELATED=END:PT0S", "TRIGGER;RELATED=END:-PT30M"};
        // The line "#Home" is left out of DESCRIPTION because CATEGORIES carries it, and reading
        // puts it back. "#work" is part of the title and stays there.
        QTest::newRow("marks are the categories; the added line is not in the notes")
            << json("{'title':'Call #work','description':'About it\\n#Home'}") << QStringList{"Work", "Home"}
            << QStringList{"DESCRIPTION:About it", "CATEGORIES:Work", "CATEGORIES:Home"};
    }

    void write() {
        QFETCH(QJsonObject, task);
        QFETCH(QStringList, categories);
        QFETCH(QStringList, lines);
        task.insert(QStringLiteral("id"), QStringLiteral("t"));
        const Task t = taskFromJson(task);
        IcalComponent cal = newCalendar();
        icalcomponent *todo = newTodo(t.id).release();
        icalcomponent_add_component(cal.get(), todo);
        QVERIFY(writeTask(todo, t, categories, Now));
        const QString text = QString::fromUtf8(calendarText(cal.get()));
        // The line break pins the end of each line, so "SUMMARY:Call" is not met by a longer
        // title. Expected lines have to stay short, since iCalendar output folds long ones.
        for (const QString &line : lines)
            QVERIFY2(text.contains(line + QStringLiteral("\r\n")), qPrintable(text));

        // Through the text and back: the same task.
        auto again = parseCalendar(text.toUtf8());
        QVERIFY(again.ok());
        const auto read =
            readTodo(icalcomponent_get_first_component(again.value().get(), ICAL_VTODO_COMPONENT));
        QVERIFY(read.ok());
        Task back = read.value().task;
        // Compares the full JSON, so a field the row never mentions must not pick up a value on
        // the way either.
        QCOMPARE(toJson(back), toJson(t));
        QCOMPARE(read.value().categories, categories);
    }

    // Another client's fields survive an edit made here, and a task written
    // back unchanged changes nothing at all.
    void editKeepsForeignFields() {
        const QString lines = QStringLiteral(
            "UID:k|DTSTAMP:20250301T080000Z|SUMMARY:Plan|DESCRIPTION:Notes|PRIORITY:2"
            "|DUE;TZID=America/New_York:20250310T100000|RRULE:FREQ=YEARLY;BYMONTH=3|CATEGORIES:Travel"
            "|URL:https://example.org/x|GEO:45.5;9.25|X-OTHER;X-P=1:kept|RELATED-TO;RELTYPE=SIBLING:s"
            "|BEGIN:VALARM|ACTION:AUDIO|TRIGGER;VALUE=DATE-TIME:20250309T080000Z|END:VALARM"
            "|BEGIN:VALARM|ACTION:DISPLAY|DESCRIPTION:x|TRIGGER;RELATED=END:-PT15M|END:VALARM");
        Component c(lines);
        const QString before = c.text();
        const auto read = readTodo(c.c);
        QVERIFY(read.ok());
        const Task task = read.value().task;
        // The category shows up as an extra line in the notes. Writing the task back has to take
        // it off again, or DESCRIPTION would differ and the component would count as changed.
        QCOMPARE(task.description, OptText(QStringLiteral("Notes\n#Travel")));
        QVERIFY(!writeTask(c.c, task, read.value().categories, Now));
        QCOMPARE(c.text(), before);

        Task edited = task;
        edited.title = QStringLiteral("Plan the trip");
        edited.status = 1;
        edited.reminder_1 = 60;
        QVERIFY(writeTask(c.c, edited, read.value().categories, Now));
        const QString after = c.text();
        // Priority and due time are kept as the other client wrote them. PRIORITY:2 reads as 3
        // here and would be written as 1, and the New York time would turn into 15:00 in Rome, but
        // neither field was edited, so neither is rewritten.
        for (const char *kept :
             {"URL:https://example.org/x", "GEO:45.5", "X-OTHER;X-P=1:kept", "RELATED-TO;RELTYPE=SIBLING:s",
              "TRIGGER;VALUE=DATE-TIME:20250309T080000Z", "RRULE:FREQ=YEARLY;BYMONTH=3",
              "DESCRIPTION:Notes\r\n", "DUE;TZID=America/New_York:20250310T100000", "PRIORITY:2",
              "CATEGORIES:Travel"})
            QVERIFY2(after.contains(QLatin1String(kept)), kept);
        for (const char *changed :
             {"SUMMARY:Plan the trip", "TRIGGER;RELATED=END:-PT1H", "LAST-MODIFIED:20250305T090000Z"})
            QVERIFY2(after.contains(QLatin1String(changed)), changed);
        // The 15-minute alarm has been replaced by the one for 60 minutes, not joined by it, while
        // the audio alarm with its fixed moment stays.
        QVERIFY(!after.contains(QLatin1String("-PT15M")));
        // Completed here: the occurrence, beside the series, which stays open.
        QVERIFY(!after.contains(QLatin1String("STATUS:COMPLETED")));
        const QString all = QString::fromUtf8(calendarText(c.calendar.get()));
        // There is no DTSTART, so the occurrence is named by the series' DUE, in the zone that DUE
        // is written in.
        QVERIFY2(all.contains(QLatin1String("RECURRENCE-ID;TZID=America/New_York:20250310T100000")),
                 qPrintable(all));
        QCOMPARE(readTodo(c.c).value().task.due_date, OptText(QStringLiteral("2026-03-10")));
    }

    void readFile() {
        // The records already have one tag, "family". The file's category Family matches it in
        // spite of the capital, which leaves Travel as the only new tag.
        const auto read = readIcs(fixture("thunderbird.ics"), {{Tag{"t1", "family", {}, {}}}, {}, {}});
        QVERIFY2(read.ok(), qPrintable(read.ok() ? QString() : read.error()));
        const IcsContents &c = read.value();
        // One text per task, as id@date time. A whole-day task such as birthday ends in a blank
        // because it has no time.
        QStringList tasks;
        for (const Task &t : c.tasks)
            tasks << t.id + u'@' + t.due_date.value_or(QString()) + u' ' + t.due_time.value_or(QString());
        // The undated event is no task; the dated one is.
        QCOMPARE(tasks, (QStringList{"plan-trip@2025-03-10 15:00", "birthday@2025-04-12 ",
                                     "dentist@2025-03-11 09:30"}));
        const Task &trip = c.tasks.first();
        QCOMPARE(trip.priority, 3);
        QCOMPARE(trip.reminder_1, OptInt(30));
        QCOMPARE(trip.description, OptText(QStringLiteral("Book the train\n#Travel #Family")));
        // A grandchild hangs on the top task: the records hold one level.
        QCOMPARE(c.subtasks.size(), 2);
        QCOMPARE(c.subtasks.at(0).task_id, QStringLiteral("plan-trip"));
        QCOMPARE(c.subtasks.at(0).status, 1);
        QCOMPARE(c.subtasks.at(1).task_id, QStringLiteral("plan-trip"));
        // Only the category no tag has yet becomes a tag.
        QCOMPARE(c.newTags.size(), 1);
        QCOMPARE(c.newTags.first().name, QStringLiteral("Travel"));
    }

    // One bad component fails the whole file, and the message names the component so that the user
    // can find it. The two UIDs in the second row have no RECURRENCE-ID, so neither can pass as an
    // occurrence of the other.
    void fileErrors_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("a bad date") << fixture("bad-due.ics") << "VTODO \"broken-due\": DUE: ";
        const QByteArray head = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
        QTest::newRow("a UID twice") << head +
                                            "BEGIN:VTODO\r\nUID:x\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:"
                                            "x\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
                                     << "VTODO \"x\": UID: appears twice";
        QTest::newRow("a child without its parent")
            << head + "BEGIN:VTODO\r\nUID:c\r\nRELATED-TO:gone\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"
            << "VTODO \"c\": RELATED-TO: no task \"gone\"";
        // Each names the other as its parent, so following the parents upwards would never reach a
        // top task.
        QTest::newRow("parents in a circle") << head +
                                                    "BEGIN:VTODO\r\nUID:a\r\nRELATED-TO:b\r\nEND:"
                                                    "VTODO\r\nBEGIN:VTODO\r\nUID:b\r\nRELATED-TO:a\r\n"
                                                    "END:VTODO\r\nEND:VCALENDAR\r\n"
                                             << "VTODO \"a\": RELATED-TO: ";
        QTest::newRow("no calendar") << QByteArray("hello") << "not an iCalendar file";
    }

    void fileErrors() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        const auto read = readIcs(bytes, {});
        QVERIFY(!read.ok());
        QVERIFY2(read.error().startsWith(error), qPrintable(read.error()));
    }

    // Merge adds what is missing; replace makes the tasks the file's and
    // leaves tombstones for what it removes. Both in one transaction.
    void importModes() {
        test::StoreFixture f;
        RecordStore &records = *f.records;
        // The only task that is not in the file: merging must leave it alone and replacing must
        // remove it.
        const Task kept = f.addTask(QStringLiteral("Here before"));
        // Read against no existing tags, so Travel and Family both count as new, unlike in
        // readFile.
        const auto contents = readIcs(fixture("thunderbird.ics"), {{}, {}, {}});
        QVERIFY(contents.ok());

        auto merged = importIcs(records, contents.value(), ImportMode::Merge);
        QVERIFY(merged.ok());
        QCOMPARE(merged.value().added, 2 + 3 + 2);  // tags, tasks, subtasks
        QCOMPARE(records.getTasks().value().size(), 4);
        auto again = importIcs(records, contents.value(), ImportMode::Merge);
        QVERIFY(again.ok());
        // The three tasks and two subtasks are there by now; the two tags are not part of this
        // count.
        QCOMPARE(again.value().skipped, 5);

        auto replaced = importIcs(records, contents.value(), ImportMode::Replace);
        QVERIFY(replaced.ok());
        // Only the task the file lacks counts as removed, and it alone leaves a tombstone; the
        // file's own three tasks do not, though they were there before.
        QCOMPARE(replaced.value().removed, 1);
        QVERIFY(!records.findTask(kept.id).value().has_value());
        QCOMPARE(records.getDeletedRecords().value().size(), 1);
        QCOMPARE(records.getTasks().value().size(), 3);

        // A write that fails leaves everything as it was.
        f.failAllWrites();
        // Taken after writes have been made to fail, as reading still works. The import must
        // report the failure and leave this list as it is.
        const auto tasksBefore = records.getTasks().value();
        QVERIFY(!importIcs(records, contents.value(), ImportMode::Replace).ok());
        QCOMPARE(records.getTasks().value(), tasksBefore);
    }
};

QTEST_GUILESS_MAIN(TestIcalMapping)
#include "test_icalmapping.moc"
