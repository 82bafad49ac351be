#include "tasklist.h"

#include "dates.h"

namespace vantrel {

namespace {

// The filter value resolved once per selection, so that a list of thousands
// of tasks costs one date computation, not one per task.
class ListRule {
public:
    ListRule(const QString &filter, const QList<Tag> &tags, const QDateTime &now) : m_filter(filter) {
        if (filter == QLatin1String("inbox")) {
            m_kind = Kind::All;
        } else if (filter == QLatin1String("today") || filter == QLatin1String("week") ||
                   filter == QLatin1String("overdue")) {
            m_kind = filter == QLatin1String("today") ? Kind::Today
                     : filter == QLatin1String("week") ? Kind::Week
                                                       : Kind::Overdue;
            m_today = formatLocalDate(now);
            m_weekEnd = formatLocalDate(now.date().addDays(7));
        } else if (filter.startsWith(QLatin1String("tag:"))) {
            m_kind = Kind::Tag;
            const QString id = filter.section(QLatin1Char(':'), 1);
            for (const Tag &t : tags) {
                if (t.id == id) {
                    m_tag = &t;
                    break;
                }
            }
        }
    }

    [[nodiscard]] bool matches(const Task &task) const {
        switch (m_kind) {
        case Kind::All:
            return true;
        case Kind::Today:
        case Kind::Week:
        case Kind::Overdue: {
            if (!hasValue(task.due_date))
                return false;
            const QString day = dayOf(*task.due_date);
            if (m_kind == Kind::Today)
                return day == m_today;
            if (m_kind == Kind::Overdue)
                return day < m_today;
            return day >= m_today && day <= m_weekEnd;
        }
        case Kind::Tag:
            return m_tag && mentionsTag(task, *m_tag);
        case Kind::Project:
            break;
        }
        return task.project_id == m_filter;
    }

private:
    enum class Kind { All, Today, Week, Overdue, Tag, Project };
    Kind m_kind = Kind::Project;
    QString m_filter;
    QString m_today;
    QString m_weekEnd;
    const Tag *m_tag = nullptr;
};

}  // namespace

bool mentionsTag(const Task &task, const Tag &tag) {
    const QString needle = QLatin1Char('#') + tag.name.toLower();
    return task.title.toLower().contains(needle) || task.description.value_or(QString()).toLower().contains(needle);
}

bool belongsToList(const Task &task, const QString &filter, const QList<Tag> &tags, const QDateTime &now) {
    return ListRule(filter, tags, now).matches(task);
}

TaskSelection selectTasks(const QList<Task> &tasks, const QList<Tag> &tags, const QString &filter,
                          const QDateTime &now) {
    const ListRule rule(filter, tags, now);
    TaskSelection out;
    for (const Task &t : tasks) {
        if ((t.status == 0 || t.status == 1) && rule.matches(t))
            (t.status == 0 ? out.pending : out.completed).append(t);
    }
    return out;
}

}  // namespace vantrel
