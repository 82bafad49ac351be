#pragma once

// Records written straight as JSON text, without building a QJsonObject
// first: the command line prints and exports thousands of them.

#include "records.h"

#include <QString>

namespace vantrel {

// A JSON string as JSON.stringify (and QJsonDocument) writes it: the
// two-character escapes, \u00XX for the other control characters, a
// surrogate without its partner as \uXXXX, everything else as it is.
void appendJsonString(QString &out, const QString &s);

// The record as QJsonDocument's compact form of toJson(record) writes it:
// members in the order of their names, no blanks.
void appendCompactJson(QString &out, const Project &r);
void appendCompactJson(QString &out, const Tag &r);
void appendCompactJson(QString &out, const Task &r);
void appendCompactJson(QString &out, const Subtask &r);
void appendCompactJson(QString &out, const Attachment &r);

// The record as the backup file writes it inside its lists: members in
// column order, one a line, "{" first and the closing line last.
void appendIndentedJson(QString &out, const Project &r);
void appendIndentedJson(QString &out, const Tag &r);
void appendIndentedJson(QString &out, const Task &r);
void appendIndentedJson(QString &out, const Subtask &r);
void appendIndentedJson(QString &out, const Attachment &r);

// The members of toJson(record) in column order, each handed to `out` as
// out(name, value) with value a const QString * (nullptr for null) or a
// qint64; created_at is left out while unknown.
template <typename Out>
void visitJsonMembers(const Project &r, Out &&out);
template <typename Out>
void visitJsonMembers(const Tag &r, Out &&out);
template <typename Out>
void visitJsonMembers(const Task &r, Out &&out);
template <typename Out>
void visitJsonMembers(const Subtask &r, Out &&out);
template <typename Out>
void visitJsonMembers(const Attachment &r, Out &&out);

namespace jsonmember {
inline const QString *text(const OptText &v) {
    return v ? &*v : nullptr;
}
template <typename Out>
void number(Out &out, const char *name, const OptInt &v) {
    if (v)
        out(name, *v);
    else
        out(name, static_cast<const QString *>(nullptr));
}
template <typename Out>
void createdAt(Out &out, const OptText &v) {
    if (v) out("created_at", &*v);
}
}  // namespace jsonmember

template <typename Out>
void visitJsonMembers(const Project &r, Out &&out) {
    using namespace jsonmember;
    out("id", &r.id);
    out("name", &r.name);
    out("color", text(r.color));
    out("icon", text(r.icon));
    out("parent_id", text(r.parent_id));
    createdAt(out, r.created_at);
}

template <typename Out>
void visitJsonMembers(const Tag &r, Out &&out) {
    using namespace jsonmember;
    out("id", &r.id);
    out("name", &r.name);
    out("color", text(r.color));
    createdAt(out, r.created_at);
}

template <typename Out>
void visitJsonMembers(const Task &r, Out &&out) {
    using namespace jsonmember;
    out("id", &r.id);
    out("title", &r.title);
    out("description", text(r.description));
    out("due_date", text(r.due_date));
    out("due_time", text(r.due_time));
    out("priority", r.priority);
    out("status", r.status);
    out("project_id", text(r.project_id));
    out("pomodoro_count", r.pomodoro_count);
    out("recurrence", &r.recurrence);
    out("recurrence_interval", r.recurrence_interval);
    out("recurrence_end_date", text(r.recurrence_end_date));
    number(out, "reminder_1", r.reminder_1);
    number(out, "reminder_2", r.reminder_2);
    createdAt(out, r.created_at);
}

template <typename Out>
void visitJsonMembers(const Subtask &r, Out &&out) {
    using namespace jsonmember;
    out("id", &r.id);
    out("task_id", &r.task_id);
    out("title", &r.title);
    out("status", r.status);
    createdAt(out, r.created_at);
}

template <typename Out>
void visitJsonMembers(const Attachment &r, Out &&out) {
    using namespace jsonmember;
    out("id", &r.id);
    out("task_id", &r.task_id);
    out("name", &r.name);
    out("type", text(r.type));
    number(out, "size", r.size);
    out("content", text(r.content));
    createdAt(out, r.created_at);
}

}  // namespace vantrel
