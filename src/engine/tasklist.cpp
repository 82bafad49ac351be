/*
 * Decides which tasks belong to a list and splits them by status. A ListRule works out the day
 * strings or the tag once from the filter, and matches() then tests one task at a time against
 * them. selectTasks() walks all tasks with one rule, while belongsToList() builds a rule for a
 * single test.
 */
#include "tasklist.h"

#include "dates.h"

namespace vantrel {

ListRule::ListRule(const ListFilter &filter, const QList<Tag> &tags, const QDateTime &now)
    : m_filter(filter) {
    using K = ListFilter::Kind;
    if (filter.is(K::Today) || filter.is(K::Week) || filter.is(K::Overdue)) {
        m_today = formatLocalDate(now);
        // Both ends count: from the 1st the window runs through the 8th, eight days in all.
        m_weekEnd = formatLocalDate(now.date().addDays(7));
    } else if (filter.is(K::Tag)) {
        for (const Tag &t : tags) {
            if (t.id == filter.id()) {
                m_tag = t;
                break;
            }
        }
    }
}

bool ListRule::matches(const Task &task) const {
    switch (m_filter.kind()) {
        case ListFilter::Kind::Inbox:
            return true;
        case ListFilter::Kind::Today:
        case ListFilter::Kind::Week:
        case ListFilter::Kind::Overdue: {
            if (!hasValue(task.due_date)) return false;
            const QString day = dayOf(*task.due_date);
            if (m_filter.is(ListFilter::Kind::Today)) return day == m_today;
            // Days are compared as strings, so formatLocalDate() and dayOf() must give the same
            // form, one that sorts by date.
            if (m_filter.is(ListFilter::Kind::Overdue)) return day < m_today;
            return day >= m_today && day <= m_weekEnd;
        }
        case ListFilter::Kind::Tag:
            // A tag id not found by the constructor leaves m_tag empty, and the list then matches
            // nothing.
            return m_tag && mentionsTag(task, *m_tag);
        case ListFilter::Kind::Project:
            return task.project_id == m_filter.id();
        case ListFilter::Kind::Calendar:
        case ListFilter::Kind::Pomodoro:
            break;
    }
    return false;
}

bool mentionsTag(const Task &task, const Tag &tag) {
    const QString needle = QLatin1Char('#') + tag.name.toLower();
    return task.title.toLower().contains(needle) ||
           task.description.value_or(QString()).toLower().contains(needle);
}

bool belongsToList(const Task &task, const ListFilter &filter, const QList<Tag> &tags, const QDateTime &now) {
    return ListRule(filter, tags, now).matches(task);
}

TaskSelection selectTasks(const QList<Task> &tasks, const QList<Tag> &tags, const ListFilter &filter,
                          const QDateTime &now) {
    const ListRule rule(filter, tags, now);
    TaskSelection out;
    for (const Task &t : tasks) {
        // A task with any other status lands in neither part, even for the inbox.
        if ((t.status == 0 || t.status == 1) && rule.matches(t))
            (t.status == 0 ? out.pending : out.completed).append(t);
    }
    return out;
}

}  // namespace vantrel
