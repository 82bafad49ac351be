#pragma once

// The six record types. Field names are the column names and are used
// unchanged in memory, in page storage, in the backup file and in the cloud.
// An absent value is std::nullopt; `created_at` stays absent until the record
// has been read back from the database.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

using OptText = std::optional<QString>;
using OptInt = std::optional<qint64>;

struct Project {
    QString id;
    QString name;
    OptText color;
    OptText icon;
    OptText parent_id;
    OptText created_at;

    bool operator==(const Project &) const = default;
};

struct Tag {
    QString id;
    QString name;
    OptText color;
    OptText created_at;

    bool operator==(const Tag &) const = default;
};

struct Task {
    QString id;
    QString title;
    OptText description;
    OptText due_date;     // LocalDate "YYYY-MM-DD"; may carry a "T..." part from the cloud
    OptText due_time;     // "HH:MM"
    qint64 priority = 0;  // 0 none .. 3 high
    qint64 status = 0;    // 0 open, 1 completed
    OptText project_id;
    qint64 pomodoro_count = 0;
    QString recurrence = QStringLiteral("none");
    qint64 recurrence_interval = 1;
    OptText recurrence_end_date;
    OptInt reminder_1;  // minutes before the due moment; 0 is a value
    OptInt reminder_2;
    OptText created_at;

    bool operator==(const Task &) const = default;
};

struct Subtask {
    QString id;
    QString task_id;
    QString title;
    qint64 status = 0;
    OptText created_at;

    bool operator==(const Subtask &) const = default;
};

struct Attachment {
    QString id;
    QString task_id;
    QString name;
    OptText type;
    OptInt size;
    OptText content;  // data URL, base64
    OptText created_at;

    bool operator==(const Attachment &) const = default;
};

struct DeletedRecord {
    OptInt id;  // assigned by the database; absent in page storage
    QString table_name;
    QString record_id;
    OptText deleted_at;

    bool operator==(const DeletedRecord &) const = default;
};

}  // namespace vantrel

// Records hold only Qt's implicitly shared values, which move in memory
// freely: lists of thousands of them grow without copying each record.
Q_DECLARE_TYPEINFO(vantrel::Project, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vantrel::Tag, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vantrel::Task, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vantrel::Subtask, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vantrel::Attachment, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(vantrel::DeletedRecord, Q_RELOCATABLE_TYPE);

namespace vantrel {

// JSON forms, members in column order; absent values are written as null,
// except `created_at` (and a tombstone's `id`/`deleted_at`), which are left
// out while unknown. Readers treat a missing member, null and "" alike.
QJsonObject toJson(const Project &r);
QJsonObject toJson(const Tag &r);
QJsonObject toJson(const Task &r);
QJsonObject toJson(const Subtask &r);
QJsonObject toJson(const Attachment &r);
QJsonObject toJson(const DeletedRecord &r);

Project projectFromJson(const QJsonObject &o);
Tag tagFromJson(const QJsonObject &o);
Task taskFromJson(const QJsonObject &o);
Subtask subtaskFromJson(const QJsonObject &o);
Attachment attachmentFromJson(const QJsonObject &o);
DeletedRecord deletedRecordFromJson(const QJsonObject &o);

// Column names of each table in column order (the key order of the JSON forms).
const QStringList &projectColumns();
const QStringList &tagColumns();
const QStringList &taskColumns();
const QStringList &subtaskColumns();
const QStringList &attachmentColumns();

// Treats null, absent and empty text alike.
[[nodiscard]] inline bool hasValue(const OptText &v) {
    return v.has_value() && !v->isEmpty();
}

// The day part of a stored date: the text before the first "T". A plain day
// comes back as the same shared text, without a copy.
[[nodiscard]] inline QString dayOf(const QString &date) {
    const qsizetype t = date.indexOf(QLatin1Char('T'));
    return t < 0 ? date : date.left(t);
}

}  // namespace vantrel
