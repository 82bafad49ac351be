/*
 * Converts the six record types to and from QJsonObject and names the columns of five of them.
 * Writing turns absent values into null through small helpers; reading goes through helpers that
 * report no errors, so a member of the wrong type ends up converted, absent or replaced by a
 * default. A reader therefore returns a record for any object, even an empty one, and a caller
 * that needs a valid id has to check it.
 */
#include "records.h"

#include <QJsonValue>

namespace vantrel {

namespace {

// Tests presence, not content: a present but empty text is written as "" and comes back from
// optText as absent, so it does not survive a round trip.
QJsonValue text(const OptText &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}
// Zero is written as 0 and not as null, which keeps a reminder of 0 minutes apart from no
// reminder.
QJsonValue number(const OptInt &v) {
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

void putCreatedAt(QJsonObject &o, const OptText &createdAt) {
    if (createdAt) o.insert(QStringLiteral("created_at"), *createdAt);
}

// Missing, null and "" all read as "no value".
OptText optText(const QJsonObject &o, const char *key) {
    // A missing key gives an undefined value, which fails both type tests below and ends as
    // absent, just like null, a boolean, an array or an object.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString() && !v.toString().isEmpty()) return v.toString();
    // Seventeen significant digits tell any two doubles apart: 42 becomes "42", while 0.1 becomes
    // "0.10000000000000001".
    if (v.isDouble())  // a number where text belongs: keep its text form
        return QString::number(v.toDouble(), 'g', 17);
    return std::nullopt;
}

// For fields that are not optional: a missing value becomes an empty string, without any error.
QString reqText(const QJsonObject &o, const char *key) {
    return optText(o, key).value_or(QString());
}

// Numbers arrive as JSON numbers; numeric text (some back ends send it) is accepted too.
OptInt optInt(const QJsonObject &o, const char *key) {
    const QJsonValue v = o.value(QLatin1String(key));
    // A whole number is taken as it is; the argument is only the fallback for one with a fraction,
    // cut towards zero, so 2.7 reads as 2.
    if (v.isDouble()) return v.toInteger(qint64(v.toDouble()));
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (v.isString()) {
        bool ok = false;
        // The whole text must be a decimal integer that fits 64 bits: " 15 " reads as 15, but
        // "1.5" and "" leave ok false and count as absent.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// The fallback stands in only for an absent or unreadable value; a stored 0 is kept.
qint64 intOr(const QJsonObject &o, const char *key, qint64 fallback) {
    return optInt(o, key).value_or(fallback);
}

}  // namespace

QJsonObject toJson(const Project &r) {
    // QJsonObject sorts its members by name, so the order written here does not matter. The set
    // does: visitJsonMembers in recordjson.h lists the same members, and a new field has to go
    // into both.
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("name"), r.name},
                  {QStringLiteral("color"), text(r.color)},
                  {QStringLiteral("icon"), text(r.icon)},
                  {QStringLiteral("parent_id"), text(r.parent_id)}};
    putCreatedAt(o, r.created_at);
    return o;
}

QJsonObject toJson(const Tag &r) {
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("name"), r.name},
                  {QStringLiteral("color"), text(r.color)}};
    putCreatedAt(o, r.created_at);
    return o;
}

QJsonObject toJson(const Task &r) {
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("title"), r.title},
                  {QStringLiteral("description"), text(r.description)},
                  {QStringLiteral("due_date"), text(r.due_date)},
                  {QStringLiteral("due_time"), text(r.due_time)},
                  {QStringLiteral("priority"), r.priority},
                  {QStringLiteral("status"), r.status},
                  {QStringLiteral("project_id"), text(r.project_id)},
                  {QStringLiteral("pomodoro_count"), r.pomodoro_count},
                  {QStringLiteral("recurrence"), r.recurrence},
                  {QStringLiteral("recurrence_interval"), r.recurrence_interval},
                  {QStringLiteral("recurrence_end_date"), text(r.recurrence_end_date)},
                  {QStringLiteral("reminder_1"), number(r.reminder_1)},
                  {QStringLiteral("reminder_2"), number(r.reminder_2)}};
    putCreatedAt(o, r.created_at);
    return o;
}

QJsonObject toJson(const Subtask &r) {
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("task_id"), r.task_id},
                  {QStringLiteral("title"), r.title},
                  {QStringLiteral("status"), r.status}};
    putCreatedAt(o, r.created_at);
    return o;
}

QJsonObject toJson(const Attachment &r) {
    QJsonObject o{{QStringLiteral("id"), r.id},
                  {QStringLiteral("task_id"), r.task_id},
                  {QStringLiteral("name"), r.name},
                  {QStringLiteral("type"), text(r.type)},
                  {QStringLiteral("size"), number(r.size)},
                  {QStringLiteral("content"), text(r.content)}};
    putCreatedAt(o, r.created_at);
    return o;
}

QJsonObject toJson(const DeletedRecord &r) {
    QJsonObject o;
    if (r.id) o.insert(QStringLiteral("id"), *r.id);
    o.insert(QStringLiteral("table_name"), r.table_name);
    o.insert(QStringLiteral("record_id"), r.record_id);
    if (r.deleted_at) o.insert(QStringLiteral("deleted_at"), *r.deleted_at);
    return o;
}

// Filled by position, so the arguments must follow the field order in records.h. Several
// neighbours share a type, and swapping color and icon would still compile.
Project projectFromJson(const QJsonObject &o) {
    return Project{reqText(o, "id"),   reqText(o, "name"),      optText(o, "color"),
                   optText(o, "icon"), optText(o, "parent_id"), optText(o, "created_at")};
}

Tag tagFromJson(const QJsonObject &o) {
    return Tag{reqText(o, "id"), reqText(o, "name"), optText(o, "color"), optText(o, "created_at")};
}

Task taskFromJson(const QJsonObject &o) {
    Task t;
    t.id = reqText(o, "id");
    t.title = reqText(o, "title");
    t.description = optText(o, "description");
    t.due_date = optText(o, "due_date");
    t.due_time = optText(o, "due_time");
    // Numbers are not checked against a range here: a priority of 7 is stored as 7.
    t.priority = intOr(o, "priority", 0);
    t.status = intOr(o, "status", 0);
    t.project_id = optText(o, "project_id");
    t.pomodoro_count = intOr(o, "pomodoro_count", 0);
    t.recurrence = optText(o, "recurrence").value_or(QStringLiteral("none"));
    const qint64 interval = intOr(o, "recurrence_interval", 1);
    // Missing and 0 both become 1; other values, negative ones included, pass unchanged.
    t.recurrence_interval = interval == 0 ? 1 : interval;
    t.recurrence_end_date = optText(o, "recurrence_end_date");
    t.reminder_1 = optInt(o, "reminder_1");
    t.reminder_2 = optInt(o, "reminder_2");
    t.created_at = optText(o, "created_at");
    return t;
}

Subtask subtaskFromJson(const QJsonObject &o) {
    return Subtask{reqText(o, "id"), reqText(o, "task_id"), reqText(o, "title"), intOr(o, "status", 0),
                   optText(o, "created_at")};
}

// An unknown size stays absent instead of becoming 0, and it is not compared with the length of
// content.
Attachment attachmentFromJson(const QJsonObject &o) {
    return Attachment{reqText(o, "id"),  reqText(o, "task_id"), reqText(o, "name"),      optText(o, "type"),
                      optInt(o, "size"), optText(o, "content"), optText(o, "created_at")};
}

DeletedRecord deletedRecordFromJson(const QJsonObject &o) {
    return DeletedRecord{optInt(o, "id"), reqText(o, "table_name"), reqText(o, "record_id"),
                         optText(o, "deleted_at")};
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The same goes for the lists below.
const QStringList &projectColumns() {
    static const QStringList c{QStringLiteral("id"),        QStringLiteral("name"),
                               QStringLiteral("color"),     QStringLiteral("icon"),
                               QStringLiteral("parent_id"), QStringLiteral("created_at")};
    return c;
}

const QStringList &tagColumns() {
    static const QStringList c{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("color"),
                               QStringLiteral("created_at")};
    return c;
}

// Fifteen names, as many as visitJsonMembers hands over for a full task. The arrays in
// recordjson.cpp hold MaxMembers, 16, so one more column fits before that constant must grow.
const QStringList &taskColumns() {
    static const QStringList c{QStringLiteral("id"),
                               QStringLiteral("title"),
                               QStringLiteral("description"),
                               QStringLiteral("due_date"),
                               QStringLiteral("due_time"),
                               QStringLiteral("priority"),
                               QStringLiteral("status"),
                               QStringLiteral("project_id"),
                               QStringLiteral("pomodoro_count"),
                               QStringLiteral("recurrence"),
                               QStringLiteral("recurrence_interval"),
                               QStringLiteral("recurrence_end_date"),
                               QStringLiteral("reminder_1"),
                               QStringLiteral("reminder_2"),
                               QStringLiteral("created_at")};
    return c;
}

const QStringList &subtaskColumns() {
    static const QStringList c{QStringLiteral("id"), QStringLiteral("task_id"), QStringLiteral("title"),
                               QStringLiteral("status"), QStringLiteral("created_at")};
    return c;
}

const QStringList &attachmentColumns() {
    static const QStringList c{QStringLiteral("id"),        QStringLiteral("task_id"),
                               QStringLiteral("name"),      QStringLiteral("type"),
                               QStringLiteral("size"),      QStringLiteral("content"),
                               QStringLiteral("created_at")};
    return c;
}

}  // namespace vantrel
