#pragma once

#include "appstore.h"
#include "listfilter.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// A task form's fields as the user left them: the quick-add window's and the
// task list's add form.
struct TaskForm {
    QString text;
    qint64 priority = 0;
    QString date;     // picked LocalDate, or empty
    QString time;     // picked "HH:MM", or empty
    QString project;  // picked project id, or empty
    QString recurrence = QStringLiteral("none");
    qint64 interval = 1;
    QString until;     // LocalDate, or empty
    QString reminder;  // minutes as text, or empty for none
};
using QuickAddForm = TaskForm;

// The one rule for the task a form saves. The picked date/time win over the
// parsed ones; a task with a time but no date, or added to today's list, is
// due today. Added to a project's list without a picked project, it goes
// into that project; a project that no longer exists is dropped. `list` is
// the list the form adds to, none for the quick-add window. Nothing when the
// text is blank.
[[nodiscard]] std::optional<NewTask> newTaskFromForm(const TaskForm &form,
                                                     const std::optional<ListFilter> &list,
                                                     const QList<Project> &projects, const QDateTime &now);

// The quick-add window's task: never a project, no list.
[[nodiscard]] std::optional<NewTask> quickAddTask(const QuickAddForm &form, const QDateTime &now);

}  // namespace vantrel
