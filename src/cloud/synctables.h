#pragma once

// What the sync pass knows of each of the five tables: its name, how a row
// becomes a record, the record store's operations on it, and how two
// records are compared by content.
#include "cloudclient.h"
#include "records.h"
#include "recordstore.h"
#include "sampledata.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>

#include <array>
#include <type_traits>
#include <utility>

namespace vantrel::sync {

// Rows per upsert request (an attachment counts for its size), and records
// written per transaction of the apply: a transaction stays short, so the
// interface thread's own writes never wait long for one.
constexpr qsizetype SendBatch = 500;
constexpr qsizetype WriteStep = 20;
// Records per page of a local read; attachments carry their files. The
// tracking's marks and confirmed ids (an id each) are read in longer pages.
constexpr int ReadPage = 500;
constexpr int IdPage = 2000;
constexpr int AttachmentReadPage = 20;

constexpr std::array<const char *, 5> TableNames{"projects", "tags", "tasks", "subtasks", "attachments"};

// Notes of the tracking: the lower bound of the next read of a table's
// changes, and the local time of the last full pass.
inline QString sinceKey(const char *table) {
    return QStringLiteral("since:") + QLatin1String(table);
}
inline const QString FullAtKey = QStringLiteral("full_at");

inline bool knownTable(const QString &name) {
    for (const char *t : TableNames) {
        if (name == QLatin1String(t)) return true;
    }
    return false;
}

// The modification time of a fetched row, or an invalid time. The database
// writes microseconds ("2026-12-16T09:30:00.123456+00:00"); they are cut to
// milliseconds, never rounded up, so a bound made from it is never late.
inline QDateTime stampOf(const QJsonObject &row) {
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d[T ]\\d\\d:\\d\\d:\\d\\d)(?:\\.(\\d+))?(.*)$"));
    const QRegularExpressionMatch m = form.match(row.value(QLatin1String("updated_at")).toString());
    if (!m.hasMatch()) return {};
    const QString millis = (m.captured(2) + QStringLiteral("000")).left(3);
    QString zone = m.captured(3);
    if (zone.isEmpty()) zone = QStringLiteral("Z");
    return QDateTime::fromString(
        m.captured(1).replace(QLatin1Char(' '), QLatin1Char('T')) + QLatin1Char('.') + millis + zone,
        Qt::ISODateWithMs);
}

// Empty text reads as no value everywhere; the stored form has none.
inline OptText norm(const OptText &v) {
    return hasValue(v) ? v : std::nullopt;
}

// Each record as a save would store it, without the database's timestamp:
// two records with the same content compare equal.
inline Project content(Project r) {
    r.color = norm(r.color);
    r.icon = norm(r.icon);
    r.parent_id = norm(r.parent_id);
    r.created_at.reset();
    return r;
}
inline Tag content(Tag r) {
    r.color = norm(r.color);
    r.created_at.reset();
    return r;
}
inline Task content(Task r) {
    r.description = norm(r.description);
    r.due_date = norm(r.due_date);
    r.due_time = norm(r.due_time);
    r.project_id = norm(r.project_id);
    r.recurrence_end_date = norm(r.recurrence_end_date);
    if (r.recurrence.isEmpty()) r.recurrence = QStringLiteral("none");
    if (r.recurrence_interval == 0) r.recurrence_interval = 1;
    r.created_at.reset();
    return r;
}
inline Subtask content(Subtask r) {
    r.created_at.reset();
    return r;
}
inline Attachment content(Attachment r) {
    r.type = norm(r.type);
    if (r.size && *r.size == 0) r.size.reset();
    r.created_at.reset();
    return r;
}

// Per-table knowledge: name, messages and the record store's operations.
template <typename T>
struct Table;

template <>
struct Table<Project> {
    static constexpr int index = 0;
    static constexpr const char *name = "projects";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare progetti:";
    static Project fromJson(const QJsonObject &o) { return projectFromJson(o); }
    static Result<QList<Project>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getProjectsAfter(after, limit);
    }
    static Status save(RecordStore &s, const Project &r) { return s.saveProject(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) {
        return s.deleteProject(id, true);
    }
    static Result<std::optional<Project>> find(RecordStore &s, const QString &id) {
        return s.findProject(id);
    }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Project &) { return 1; }
    static QList<Project> &written(RecordChanges &c) { return c.projects; }
    static QList<Project> samples(const SampleSet &set) { return set.projects; }
};
template <>
struct Table<Tag> {
    static constexpr int index = 1;
    static constexpr const char *name = "tags";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare tag:";
    static Tag fromJson(const QJsonObject &o) { return tagFromJson(o); }
    static Result<QList<Tag>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getTagsAfter(after, limit);
    }
    static Status save(RecordStore &s, const Tag &r) { return s.saveTag(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) { return s.deleteTag(id, true); }
    static Result<std::optional<Tag>> find(RecordStore &s, const QString &id) { return s.findTag(id); }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Tag &) { return 1; }
    static QList<Tag> &written(RecordChanges &c) { return c.tags; }
    static QList<Tag> samples(const SampleSet &set) { return set.tags; }
};
template <>
struct Table<Task> {
    static constexpr int index = 2;
    static constexpr const char *name = "tasks";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare task:";
    static Task fromJson(const QJsonObject &o) { return taskFromJson(o); }
    static Result<QList<Task>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getTasksAfter(after, limit);
    }
    static Status save(RecordStore &s, const Task &r) { return s.saveTask(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) { return s.deleteTask(id, true); }
    static Result<std::optional<Task>> find(RecordStore &s, const QString &id) { return s.findTask(id); }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Task &) { return 1; }
    static QList<Task> &written(RecordChanges &c) { return c.tasks; }
    static QList<Task> samples(const SampleSet &set) { return set.tasks; }
};
template <>
struct Table<Subtask> {
    static constexpr int index = 3;
    static constexpr const char *name = "subtasks";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare subtask:";
    static Subtask fromJson(const QJsonObject &o) { return subtaskFromJson(o); }
    static Result<QList<Subtask>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getSubtasksAfter(after, limit);
    }
    static Status save(RecordStore &s, const Subtask &r) { return s.saveSubtask(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) {
        return s.deleteSubtask(id, true);
    }
    static Result<std::optional<Subtask>> find(RecordStore &s, const QString &id) {
        return s.findSubtask(id);
    }
    static constexpr qsizetype writeStep = WriteStep;
    static qsizetype weight(const Subtask &) { return 1; }
    static QList<Subtask> &written(RecordChanges &c) { return c.subtasks; }
    static QList<Subtask> samples(const SampleSet &set) { return set.subtasks; }
};
template <>
struct Table<Attachment> {
    static constexpr int index = 4;
    static constexpr const char *name = "attachments";
    static constexpr const char *sendError = "[SyncEngine] Errore nell'inviare allegati:";
    static Attachment fromJson(const QJsonObject &o) { return attachmentFromJson(o); }
    static Result<QList<Attachment>> readAfter(RecordStore &s, const QString &after, int limit) {
        return s.getAttachmentsAfter(after, limit);
    }
    static Status save(RecordStore &s, const Attachment &r) { return s.saveAttachment(r); }
    static Result<RecordChanges> remove(RecordStore &s, const QString &id) {
        return s.deleteAttachment(id, true);
    }
    static Result<std::optional<Attachment>> find(RecordStore &s, const QString &id) {
        return s.findAttachment(id);
    }
    static constexpr qsizetype writeStep = 4;
    // An attachment carries its file: about one row per 512 bytes of it.
    static qsizetype weight(const Attachment &r) { return 1 + (r.content ? r.content->size() / 512 : 0); }
    static QList<Attachment> &written(RecordChanges &c) { return c.attachments; }
    static QList<Attachment> samples(const SampleSet &) { return {}; }
};

// Calls `f(std::type_identity<T>{})` for each table in order, while it
// answers true; answers whether every call did.
template <typename F>
bool eachTable(F &&f) {
    return f(std::type_identity<Project>{}) && f(std::type_identity<Tag>{}) &&
           f(std::type_identity<Task>{}) && f(std::type_identity<Subtask>{}) &&
           f(std::type_identity<Attachment>{});
}

// Calls `f(std::type_identity<T>{})` for the table of index `i`.
template <typename F>
decltype(auto) withTable(int i, F &&f) {
    switch (i) {
        case 0:
            return f(std::type_identity<Project>{});
        case 1:
            return f(std::type_identity<Tag>{});
        case 2:
            return f(std::type_identity<Task>{});
        case 3:
            return f(std::type_identity<Subtask>{});
        default:
            return f(std::type_identity<Attachment>{});
    }
}

}  // namespace vantrel::sync
