/*
 * Builds the JSON backup by hand, either whole in backupText or in pieces in writeBackup, and
 * resets local data to the samples. Both writers share appendHead, the list helpers and
 * appendTail, so their layout stays the same. The calls have to follow that order, because each
 * list starts with the comma that separates it from what came before. All pieces gather in one
 * string, which streamList hands on and empties between records.
 */
#include "backup.h"

#include "database.h"
#include "pagestorage.h"
#include "recordjson.h"
#include "recordstore.h"
#include "sampledata.h"
#include "storagelog.h"

#include <functional>

namespace vantrel {

namespace {

constexpr qsizetype Indent = 2;

void newline(QString &out, int level) {
    // The deepest level is 3: a record's members.
    static constexpr char Breaks[] = "\n      ";
    // Takes the line break and two spaces per level from the front of Breaks: level 2 takes 1 + 2
    // * 2 = 5 characters. Level 3 takes all 7, so a deeper level needs a longer array.
    out += QLatin1String(Breaks, 1 + level * Indent);
}

// One record of a list: `index` counts the records written before it.
template <typename T>
void appendRecord(QString &out, const T &record, qsizetype index) {
    if (index > 0) out += QLatin1Char(',');
    newline(out, 2);
    appendIndentedJson(out, record);
}

void beginList(QString &out, const char *name) {
    out += QLatin1Char(',');
    newline(out, 1);
    appendJsonString(out, QLatin1String(name));
    out += QLatin1String(": [");
}

void endList(QString &out, qsizetype count) {
    // Skipped for an empty list, so that its brackets stay together as "[]".
    if (count > 0) newline(out, 1);
    out += QLatin1Char(']');
}

template <typename T>
void appendList(QString &out, const char *name, const QList<T> &records) {
    beginList(out, name);
    for (qsizetype i = 0; i < records.size(); ++i) appendRecord(out, records.at(i), i);
    endList(out, records.size());
}

void appendHead(QString &out, const QDateTime &exportedAtUtc) {
    out += QLatin1Char('{');
    newline(out, 1);
    out += QLatin1String("\"exportedAt\": ");
    appendJsonString(out, exportedAtUtc.toUTC().toString(Qt::ISODateWithMs));
    out += QLatin1Char(',');
    newline(out, 1);
    out += QLatin1String("\"app\": \"Vantrel\",");
    newline(out, 1);
    out += QLatin1String("\"version\": \"0.1.0\"");
}

void appendTail(QString &out) {
    out += QLatin1String("\n}");
}

// Text is handed on once this much has gathered, so that an export of any
// size holds one piece of the document at a time.
constexpr qsizetype PieceSize = qsizetype{64} * 1024;

template <typename T>
using Visitor = std::function<void(const T &)>;

// Writes one list record by record as `visit` reads it.
template <typename T>
Status streamList(QString &out, const char *name, const std::function<Status(const Visitor<T> &)> &visit,
                  const std::function<void(const QString &)> &write) {
    beginList(out, name);
    qsizetype count = 0;
    Status read = visit([&](const T &record) {
        appendRecord(out, record, count++);
        // Checked only after a whole record, so a piece can exceed PieceSize by the length of its
        // last record. The size counts UTF-16 units, 65536 of them, and not bytes.
        if (out.size() >= PieceSize) {
            write(out);
            out.resize(0);  // keeps the buffer for the next piece
        }
    });
    if (!read) return read;
    endList(out, count);
    return success();
}

}  // namespace

QString backupText(const QList<Project> &projects, const QList<Tag> &tags, const QList<Task> &tasks,
                   const QList<Subtask> &subtasks, const QList<Attachment> &attachments,
                   const QDateTime &exportedAtUtc) {
    QString out;
    appendHead(out, exportedAtUtc);
    appendList(out, "projects", projects);
    appendList(out, "tags", tags);
    appendList(out, "tasks", tasks);
    appendList(out, "subtasks", subtasks);
    appendList(out, "attachments", attachments);
    appendTail(out);
    return out;
}

Status writeBackup(RecordStore &records, const QDateTime &exportedAtUtc,
                   const std::function<void(const QString &)> &write) {
    QString out;
    // Twice the limit leaves room for the record that crosses it, so the buffer seldom has to
    // grow.
    out.reserve(PieceSize * 2);
    appendHead(out, exportedAtUtc);
    Status st = streamList<Project>(
        out, "projects", [&](const Visitor<Project> &f) { return records.visitProjects(f); }, write);
    // After a failed list the remaining ones are skipped, and the first error reaches the caller.
    if (st)
        st = streamList<Tag>(
            out, "tags", [&](const Visitor<Tag> &f) { return records.visitTags(f); }, write);
    if (st)
        st = streamList<Task>(
            out, "tasks", [&](const Visitor<Task> &f) { return records.visitTasks(f); }, write);
    if (st)
        st = streamList<Subtask>(
            out, "subtasks", [&](const Visitor<Subtask> &f) { return records.visitSubtasks(f); }, write);
    if (st)
        st = streamList<Attachment>(
            out, "attachments", [&](const Visitor<Attachment> &f) { return records.visitAttachments(f); },
            write);
    if (!st) return st;
    appendTail(out);
    // Hands on what is left below the limit together with the closing brace; a small backup
    // arrives in this one call.
    write(out);
    return success();
}

// The UTC date can differ from the local one: 00:30 on 1 May at UTC+2 gives a name with 30 April.
QString backupFileName(const QDateTime &nowUtc) {
    return QStringLiteral("vantrel_backup_") + nowUtc.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

void resetLocalData(const QString &dbPath, PageStorage &pages, const QDateTime &now) {
    if (dbPath.isEmpty()) {
        for (const char *key : {"korvel_projects", "korvel_tags", "korvel_tasks", "korvel_subtasks",
                                "korvel_attachments", "korvel_deleted_records"}) {
            // A key that cannot be removed is logged, and the loop and the seeding still go on.
            if (auto st = pages.removeItem(QLatin1String(key)); !st)
                qCWarning(lcStorage).noquote() << st.error();
        }
        seedSampleData(nullptr, pages, now);
        return;
    }
    auto db = Database::open(dbPath);
    if (!db) {
        qCWarning(lcStorage).noquote() << db.error();
        return;
    }
    // db keeps the handle alive until the seeding has returned; get() only lends the pointer.
    seedSampleData(db.value().get(), pages, now);
}

}  // namespace vantrel
