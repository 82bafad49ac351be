#include "quickadd.h"

#include "dates.h"
#include "quickentry.h"

namespace vantrel {

std::optional<NewTask> quickAddTask(const QuickAddForm &form, const QDateTime &now) {
    if (form.text.trimmed().isEmpty())
        return std::nullopt;
    const QuickEntryResult parsed = parseQuickEntry(form.text, now);

    NewTask task;
    task.title = parsed.title;
    task.priority = form.priority;
    // What the user picked wins over what was typed.
    task.due_date = !form.date.isEmpty() ? OptText(form.date) : parsed.date;
    task.due_time = !form.time.isEmpty() ? OptText(form.time) : parsed.time;
    if (!hasValue(task.due_date) && hasValue(task.due_time))
        task.due_date = formatLocalDate(now);
    task.recurrence = form.recurrence.isEmpty() ? QStringLiteral("none") : form.recurrence;
    task.recurrence_interval = form.interval < 1 ? 1 : form.interval;
    if (!form.until.isEmpty())
        task.recurrence_end_date = form.until;
    bool isNumber = false;
    const qint64 minutes = form.reminder.trimmed().toLongLong(&isNumber);
    if (isNumber)
        task.reminder_1 = minutes;
    return task;
}

}  // namespace vantrel
