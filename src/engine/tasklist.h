#pragma once

#include "listfilter.h"
#include "records.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The tasks of one list, split by status, each part in the order of the given
// task list (the AppStore's order).
struct TaskSelection {
    QList<Task> pending;    // status 0
    QList<Task> completed;  // status 1
};

// Which tasks a list shows: the inbox every task; today, the week and overdue
// the date windows; a tag the tasks whose title or description mentions
// "#<tag name>" (case-insensitive substring); a project the tasks whose
// project is exactly that id (not its sub-projects); the calendar and the
// focus timer none.
[[nodiscard]] bool belongsToList(const Task &task, const ListFilter &filter, const QList<Tag> &tags,
                                 const QDateTime &now);
[[nodiscard]] TaskSelection selectTasks(const QList<Task> &tasks, const QList<Tag> &tags,
                                        const ListFilter &filter, const QDateTime &now);

// belongsToList with the list's dates and tag worked out once, for a walk
// over many tasks.
class ListRule {
public:
    ListRule(const ListFilter &filter, const QList<Tag> &tags, const QDateTime &now);
    [[nodiscard]] bool matches(const Task &task) const;

private:
    ListFilter m_filter;
    QString m_today;
    QString m_weekEnd;
    std::optional<Tag> m_tag;
};

// Whether the task mentions the tag: "#" and the tag's name, in lower case,
// anywhere in the lower-cased title or description.
[[nodiscard]] bool mentionsTag(const Task &task, const Tag &tag);

}  // namespace vantrel
