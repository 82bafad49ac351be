#include "quickadd.h"

#include "dates.h"
#include "quickentry.h"

#include <algorithm>

namespace vantrel {

namespace {

// An empty field is "not picked"; then the parsed value, if any, applies.
OptText pickedOr(const QString &picked, const OptText &parsed) {
    return !picked.isEmpty() ? OptText(picked) : parsed;
}

}  // namespace

std::optional<NewTask> newTaskFromForm(const TaskForm &form, const std::optional<ListFilter> &list,
                                       const QList<Project> &projects, const QDateTime &now) {
    if (form.text.trimmed().isEmpty()) return std::nullopt;
    const QuickEntryResult parsed = parseQuickEntry(form.text, now);

    NewTask task;
    task.title = parsed.title;
    task.priority = form.priority;

    QString project = form.project;
    if (project.isEmpty() && list && list->is(ListFilter::Kind::Project)) project = list->id();
    const bool projectExists =
        std::any_of(projects.cbegin(), projects.cend(), [&](const Project &p) { return p.id == project; });
    if (!project.isEmpty() && projectExists) task.project_id = project;

    task.due_date = pickedOr(form.date, parsed.date);
    task.due_time = pickedOr(form.time, parsed.time);
    if (!hasValue(task.due_date) && (hasValue(task.due_time) || (list && list->is(ListFilter::Kind::Today))))
        task.due_date = formatLocalDate(now);

    task.recurrence = form.recurrence.isEmpty() ? QStringLiteral("none") : form.recurrence;
    task.recurrence_interval = form.interval < 1 ? 1 : form.interval;
    if (!form.until.isEmpty()) task.recurrence_end_date = form.until;
    bool isNumber = false;
    const qint64 minutes = form.reminder.trimmed().toLongLong(&isNumber);
    if (isNumber) task.reminder_1 = minutes;
    return task;
}

std::optional<NewTask> quickAddTask(const QuickAddForm &form, const QDateTime &now) {
    QuickAddForm withoutProject = form;
    withoutProject.project.clear();
    return newTaskFromForm(withoutProject, std::nullopt, {}, now);
}

}  // namespace vantrel
