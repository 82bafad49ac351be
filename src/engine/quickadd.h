#pragma once

#include "appstore.h"
#include "listfilter.h"
#include "quickentry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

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
    // Stretches of the text the user switched off: read as plain words.
    QList<TextRange> keptAsText;
};
using QuickAddForm = TaskForm;

// The text of a form as the parser reads it, with the projects `+Name` may name.
[[nodiscard]] QuickEntryResult parseForm(const TaskForm &form, const QList<Project> &projects,
                                         const QDateTime &now);

// The one rule for the task a form saves. A value the user picked wins over
// the one read from the text (a priority above none, a project, a
// recurrence other than none, a date, a time, an end date); a "+Name" read
// from the text wins over the list's project. A task with a time but no
// date, or added to today's list, is due today. Added to a project's list
// without a project picked or typed, it goes into that project; a project
// that no longer exists is dropped. `list` is the list the form adds to,
// none for the quick-add window. Nothing when the text is blank.
[[nodiscard]] std::optional<NewTask> newTaskFromForm(const TaskForm &form,
                                                     const std::optional<ListFilter> &list,
                                                     const QList<Project> &projects, const QDateTime &now);

// Puts `text` in the form. The stretches switched off keep pointing at the
// same words where the edit left them alone; one the edit went into is
// read again.
void setFormText(TaskForm &form, const QString &text);

// Switches off, for this entry, the recognised part of `parsed` (read from
// the form's text) at `position`, the place just after a part included.
// False when no part is there.
bool keepPartAsText(TaskForm &form, const QuickEntryResult &parsed, qsizetype position);

// Whether the text names anything the form takes: a date, a time, a
// priority, a project or a recurrence.
[[nodiscard]] bool foundAnything(const QuickEntryResult &parsed);

// The "Detected" preview's chips beside the date and time, in `language`:
// [{kind, icon, text}] for the recurrence, its end date, the priority and
// the project (named from `projects`), each only when found.
[[nodiscard]] QVariantList previewChips(const QuickEntryResult &parsed, const QList<Project> &projects,
                                        const QString &language);

// The recognised parts for a view: {start, length, kind} with kind one of
// "date", "time", "recurrence", "until", "priority", "project".
[[nodiscard]] QVariantList quickEntryPartList(const QuickEntryResult &parsed);

// The quick-add window's task: no list, so a project only when picked or
// typed as "+Name".
[[nodiscard]] std::optional<NewTask> quickAddTask(const QuickAddForm &form, const QList<Project> &projects,
                                                  const QDateTime &now);

}  // namespace vantrel
