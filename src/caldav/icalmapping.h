#pragma once

// One rule between a task and an iCalendar component, used alike by .ics
// files and by CalDAV: SUMMARY, DESCRIPTION, DUE, PRIORITY, STATUS and
// COMPLETED, RRULE, CATEGORIES (the task's #tags), VALARMs relative to the due
// moment (the two reminders) and RELATED-TO;RELTYPE=PARENT (a subtask).
// Writing changes only those of these properties whose meaning differs from
// what the component already says, so everything else another client put in
// it (X- properties, GEO, URL, its own alarms, the exact form of an unchanged
// rule) stays as it was.

#include "records.h"
#include "result.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <memory>

// libical's component type, without its header.
struct icalcomponent_impl;
using icalcomponent = struct icalcomponent_impl;

namespace vantrel {

struct IcalFree {
    void operator()(icalcomponent *c) const;
};
// Owns a component and everything inside it.
using IcalComponent = std::unique_ptr<icalcomponent, IcalFree>;

// What one VTODO (or a VEVENT with a date) means here.
struct TodoFields {
    Task task;               // `id` is the UID; the project comes from X-VANTREL-PROJECT, if any
    QStringList categories;  // CATEGORIES, each also a "#Name" mark in the title or notes
    OptText parentUid;       // RELATED-TO;RELTYPE=PARENT: a subtask of that task
    // An RRULE the records cannot hold (FREQ=YEARLY, BYMONTHDAY, COUNT...), as
    // the server has it. The task reads as `custom` every rough period of the
    // rule, with the date and state of the series' open occurrence (the first
    // one no overriding component marks COMPLETED); the rule is read-only here.
    OptText foreignRule;
    bool isEvent = false;
};

// The name a message gives a component: its UID, else its SUMMARY.
[[nodiscard]] QString componentName(icalcomponent *component);

// Reads one component. A property that cannot be read is an error naming the
// component and the property. A DUE (or an event's DTSTART) in another zone
// comes back in local time. Categories the title and notes do not mention
// are added to the notes as a last line of "#Name" marks.
Result<TodoFields> readTodo(icalcomponent *component);

// Brings `component` in line with the task and the tag names it carries.
// `now` stamps DTSTAMP, LAST-MODIFIED and COMPLETED when anything changed.
// Returns whether anything did. On a component with a rule the records
// cannot hold, the rule, DUE and STATUS stay the series': a task completed
// here (done, or its date moved past the open occurrence) adds an overriding
// component for that occurrence (RECURRENCE-ID, STATUS:COMPLETED) to the
// component's calendar; another rule given here replaces the server's.
bool writeTask(icalcomponent *component, const Task &task, const QStringList &categories,
               const QDateTime &now);
bool writeSubtask(icalcomponent *component, const Subtask &subtask, const QString &parentUid,
                  const QDateTime &now);

// A new, empty VTODO with the UID.
IcalComponent newTodo(const QString &uid);

// The names of the tags a task mentions ("#Name" in its title or notes), in
// the order of `tags`.
[[nodiscard]] QStringList categoriesOf(const Task &task, const QList<Tag> &tags);

// A VCALENDAR, checked for syntax; libical's own complaints about single
// properties are left in the components for readTodo to report.
Result<IcalComponent> parseCalendar(const QByteArray &text);
IcalComponent newCalendar();
// Adds the VTIMEZONE of every zone a DUE or DTSTART inside refers to and the
// calendar lacks, then gives the text.
QByteArray calendarText(icalcomponent *calendar);

// The zone local date-times are written in.
[[nodiscard]] QString localZoneId();

}  // namespace vantrel
