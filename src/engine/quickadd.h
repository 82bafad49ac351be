#pragma once

#include "appstore.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vantrel {

// The quick-add form's fields as the user left them.
struct QuickAddForm {
    QString text;
    qint64 priority = 0;
    QString date;  // picked LocalDate, or empty
    QString time;  // picked "HH:MM", or empty
    QString recurrence = QStringLiteral("none");
    qint64 interval = 1;
    QString until;     // LocalDate, or empty
    QString reminder;  // minutes as text, or empty for none
};

// The task the quick-add form saves: the picked date/time win over the parsed
// ones, a time without a date gives today, never a project. Nothing when the
// text is blank.
[[nodiscard]] std::optional<NewTask> quickAddTask(const QuickAddForm &form, const QDateTime &now);

}  // namespace vantrel
