#pragma once

#include <QString>

namespace vantrel {

// What the main window shows: a smart list, a project's or a tag's tasks, the
// calendar or the focus timer. Stored and shown to QML as the text of
// `activeFilter`: "today", "week", "overdue", "inbox", "calendar",
// "pomodoro", "tag:<id>", or a project's id.
class ListFilter {
public:
    enum class Kind { Today, Week, Overdue, Inbox, Calendar, Pomodoro, Tag, Project };

    ListFilter() = default;  // today
    [[nodiscard]] static ListFilter parse(const QString &text);
    [[nodiscard]] static ListFilter of(Kind kind) { return ListFilter(kind, {}); }
    [[nodiscard]] static ListFilter tag(const QString &id) { return ListFilter(Kind::Tag, id); }
    [[nodiscard]] static ListFilter project(const QString &id) { return ListFilter(Kind::Project, id); }

    [[nodiscard]] QString format() const;
    [[nodiscard]] Kind kind() const { return m_kind; }
    // The tag's or the project's id; empty for the other kinds.
    [[nodiscard]] const QString &id() const { return m_id; }

    [[nodiscard]] bool is(Kind kind) const { return m_kind == kind; }
    [[nodiscard]] bool isTag(const QString &id) const { return m_kind == Kind::Tag && m_id == id; }
    [[nodiscard]] bool isProject(const QString &id) const { return m_kind == Kind::Project && m_id == id; }
    // A list of tasks, as opposed to the calendar and the focus timer.
    [[nodiscard]] bool showsTaskList() const { return m_kind != Kind::Calendar && m_kind != Kind::Pomodoro; }
    // A list that gathers tasks of every project, grouped by project.
    [[nodiscard]] bool isGrouped() const {
        return m_kind == Kind::Inbox || m_kind == Kind::Today || m_kind == Kind::Week ||
               m_kind == Kind::Overdue || m_kind == Kind::Tag;
    }
    // A list on which a new task gets its project only from the form's pick.
    [[nodiscard]] bool isShared() const {
        return m_kind == Kind::Inbox || m_kind == Kind::Today || m_kind == Kind::Week || m_kind == Kind::Tag;
    }

    bool operator==(const ListFilter &) const = default;

private:
    ListFilter(Kind kind, QString id) : m_kind(kind), m_id(std::move(id)) {}

    Kind m_kind = Kind::Today;
    QString m_id;
};

}  // namespace vantrel
