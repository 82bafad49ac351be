/*
 * Turns the bytes of a backup into checked records and writes them to a RecordStore. readBackup()
 * parses the JSON, checks the header and passes the five lists through readList(), where a
 * RecordCheck keeps the first problem of a record and the reading stops there, before a store is
 * involved. An Importer then compares the contents with the store's own lists, removes what the
 * file lacks in Replace mode, saves records from the file and finally drops the tombstones of
 * those it wrote. importBackup() and restoreRecords() both run it inside writeTogether(), which
 * groups its writes.
 */
#include "recordimport.h"

#include "recordstore.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTime>

namespace vantrel {

namespace {

// Line and column (both from 1, columns in characters) of a byte offset.
QString positionOf(const QByteArray &bytes, qsizetype offset) {
    offset = qBound<qsizetype>(0, offset, bytes.size());
    const QByteArray before = bytes.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const qsizetype line = before.count('\n') + 1;
    // Decoded before counting, so a letter of two bytes such as "é" moves the column by one, not
    // two.
    const qsizetype column = QString::fromUtf8(before.mid(lineStart)).size() + 1;
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

QString shown(const QJsonValue &v) {
    if (v.isUndefined()) return QStringLiteral("nothing");
    // A QJsonDocument holds only an array or an object, so a plain value is wrapped in a list and
    // the brackets are cut off again: abc becomes ["abc"] and then "abc", with its quotes kept.
    QString text = v.isObject() ? QStringLiteral("an object")
                   : v.isArray()
                       ? QStringLiteral("a list")
                       : QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact))
                             .mid(1)
                             .chopped(1);
    // Keeps messages short: a text of 41 characters or more becomes its first 39 and an ellipsis,
    // 40 in total.
    if (text.size() > 40) text = text.left(39) + QChar(0x2026);
    return text;
}

// Checks the members of one record; the first problem is kept.
class RecordCheck {
public:
    RecordCheck(const QString &list, qsizetype index, const QJsonObject &record) : m_record(record) {
        // The id makes the record easy to find in the file, as in tasks[3] (id "a1"). It is left
        // out when it is missing, empty or not a text, and the index, which counts from 0, must
        // do.
        const QJsonValue id = record.value(QLatin1String("id"));
        m_where = id.isString() && !id.toString().isEmpty()
                      ? QStringLiteral("%1[%2] (id \"%3\")").arg(list).arg(index).arg(id.toString())
                      : QStringLiteral("%1[%2]").arg(list).arg(index);
    }

    [[nodiscard]] const std::optional<QString> &problem() const { return m_problem; }

    void requiredText(const char *name) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if (!v.isString() || v.toString().isEmpty())
            fail(name, QStringLiteral("must be a text that is not empty"), v);
    }
    void requiredTextMayBeEmpty(const char *name) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if (!v.isString()) fail(name, QStringLiteral("must be a text"), v);
    }
    void optionalText(const char *name) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if (!v.isUndefined() && !v.isNull() && !v.isString())
            fail(name, QStringLiteral("must be a text or null"), v);
    }
    void optionalDate(const char *name) {
        // A time after "T" is let through without a look at its content; only the day in front of
        // it is checked.
        static const QRegularExpression shape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(T.*)?$"));
        const QJsonValue v = m_record.value(QLatin1String(name));
        // Missing, null and empty all mean "no date" and pass.
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) return;
        const auto m = shape.match(v.toString());
        // The pattern alone would accept 2024-02-30; QDate rejects it as a day that does not
        // exist. A value that is not a text fails on isString().
        if (!v.isString() || !m.hasMatch() ||
            !QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid())
            fail(name, QStringLiteral("must be a date YYYY-MM-DD or null"), v);
    }
    void optionalTime(const char *name) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) return;
        // The length forces two digits for the hour: "09:05" passes, "9:05" fails on its four
        // characters, and "24:00" fails because there is no such time.
        if (!v.isString() || v.toString().size() != 5 ||
            !QTime::fromString(v.toString(), QStringLiteral("HH:mm")).isValid())
            fail(name, QStringLiteral("must be a time HH:MM or null"), v);
    }
    void integer(const char *name, qint64 min, qint64 max, bool nullable) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if ((v.isUndefined() || v.isNull()) && nullable) return;
        const double d = v.toDouble();
        // JSON numbers arrive as doubles, so a whole number is one that survives the trip through
        // qint64: 3.0 passes, while 2.5 becomes 2 and differs. A number written as text, such as
        // "2", fails on isDouble().
        if (!v.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) ||
            d < static_cast<double>(min) || d > static_cast<double>(max)) {
            // With Unbounded as the maximum the message names just the lower limit, since the
            // upper one would tell the reader nothing.
            const QString range = max == std::numeric_limits<qint64>::max()
                                      ? QStringLiteral("a whole number of at least %1").arg(min)
                                      : QStringLiteral("a whole number from %1 to %2").arg(min).arg(max);
            fail(name,
                 QStringLiteral("must be %1%2").arg(range, nullable ? QStringLiteral(" or null") : QString()),
                 v);
        }
    }
    void oneOf(const char *name, const QStringList &values) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty())) return;
        if (!v.isString() || !values.contains(v.toString()))
            fail(name, QStringLiteral("must be one of %1").arg(values.join(QStringLiteral(", "))), v);
    }
    void reference(const char *name, const QSet<QString> &ids, const char *kind, bool nullable) {
        const QJsonValue v = m_record.value(QLatin1String(name));
        if (nullable && (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))) return;
        // A value that is not a text passes here, so callers run requiredText() or optionalText()
        // on the same member first, and that check reports it.
        if (v.isString() && !ids.contains(v.toString()))
            fail(name,
                 QStringLiteral("names a %1 that is neither in the file nor here").arg(QLatin1String(kind)),
                 v);
    }

private:
    void fail(const char *name, const QString &rule, const QJsonValue &found) {
        // Later problems of the same record are dropped, so the order in which the checks are
        // called decides which one the user sees.
        if (!m_problem)
            m_problem = QStringLiteral("%1: \"%2\" %3, found %4")
                            .arg(m_where, QLatin1String(name), rule, shown(found));
    }

    // A reference, not a copy: the record must outlive the check, as the local one in readList()
    // does.
    const QJsonObject &m_record;
    QString m_where;
    std::optional<QString> m_problem;
};

// Stands for "no upper limit" in RecordCheck::integer(), which compares against this exact value
// to word its message.
const qint64 Unbounded = std::numeric_limits<qint64>::max();

// The records of one list, each checked by `check`; ids unique.
template <typename T>
Result<QList<T>> readList(const QJsonObject &doc, const char *name, T (*fromJson)(const QJsonObject &),
                          const std::function<void(RecordCheck &)> &check) {
    const QJsonValue value = doc.value(QLatin1String(name));
    // A missing list is an error too and is reported as "found nothing"; a backup without tags
    // must still carry an empty "tags" list.
    if (!value.isArray())
        return failure(QStringLiteral("\"%1\" must be a list of records, found %2")
                           .arg(QLatin1String(name), shown(value)));
    const QJsonArray array = value.toArray();
    QList<T> out;
    out.reserve(array.size());
    QSet<QString> ids;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isObject())
            return failure(QStringLiteral("%1[%2] must be a record, found %3")
                               .arg(QLatin1String(name))
                               .arg(i)
                               .arg(shown(array.at(i))));
        const QJsonObject record = array.at(i).toObject();
        RecordCheck c(QLatin1String(name), i, record);
        // The id is checked first, before the checks of the particular list, because the duplicate
        // test below and the lookups by idsOf() depend on a text that is not empty.
        c.requiredText("id");
        c.optionalText("created_at");
        check(c);
        // Stops before fromJson(), so only records that passed their checks are converted. One bad
        // record rejects the whole backup.
        if (c.problem()) return failure(*c.problem());
        const QString id = record.value(QLatin1String("id")).toString();
        // Ids are unique within one list only; a task and a tag may share one.
        if (ids.contains(id))
            return failure(QStringLiteral("%1[%2]: the id \"%3\" appears twice")
                               .arg(QLatin1String(name))
                               .arg(i)
                               .arg(id));
        ids.insert(id);
        out.append(fromJson(record));
    }
    return out;
}

template <typename T>
QSet<QString> idsOf(const QList<T> &records) {
    QSet<QString> out;
    out.reserve(records.size());
    for (const T &r : records) out.insert(r.id);
    return out;
}

}  // namespace

Result<BackupContents> readBackup(const QByteArray &raw, const BackupReferences &known) {
    QByteArray bytes = raw;
    qsizetype shift = 0;
    // A byte order mark at the start is cut off before parsing. The parser then counts from the
    // shortened bytes, so `shift` is added back to find the place in the raw file: an error at
    // offset 10 is byte 13 of the file.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes.remove(0, 3);
        shift = 3;
    }
    if (bytes.trimmed().isEmpty()) return failure(QStringLiteral("The file is empty."));
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return failure(QStringLiteral("Not valid JSON at %1: %2")
                           .arg(positionOf(raw, error.offset + shift), error.errorString()));
    if (!json.isObject())
        return failure(QStringLiteral("The file holds no backup: a JSON object was expected."));
    const QJsonObject doc = json.object();
    if (doc.value(QLatin1String("app")).toString() != QLatin1String("Vantrel"))
        return failure(QStringLiteral("The file is not a Vantrel backup: \"app\" is %1.")
                           .arg(shown(doc.value(QLatin1String("app")))));
    const QJsonValue version = doc.value(QLatin1String("version"));
    // The dot at the end matters: "0.1.7" is accepted, "0.10.0" is not, and neither is a plain
    // "0.1".
    if (!version.isString() || !version.toString().startsWith(QLatin1String("0.1.")))
        return failure(
            QStringLiteral("The backup's version %1 cannot be read; this program reads version 0.1.")
                .arg(shown(version)));
    // May be missing, in which case out.exportedAt ends up empty.
    const QJsonValue exportedAt = doc.value(QLatin1String("exportedAt"));
    if (!exportedAt.isUndefined() && !exportedAt.isString())
        return failure(QStringLiteral("\"exportedAt\" must be a text, found %1").arg(shown(exportedAt)));

    // The lists are read in the order of their references: tasks need the project ids, and
    // subtasks and attachments need the task ids, so those sets must be complete first.
    BackupContents out;
    out.exportedAt = exportedAt.toString();

    auto projects = readList<Project>(doc, "projects", &projectFromJson, [](RecordCheck &c) {
        c.requiredText("name");
        c.optionalText("color");
        c.optionalText("icon");
        c.optionalText("parent_id");
    });
    if (!projects) return failure(projects.error());
    out.projects = std::move(projects).value();

    auto tags = readList<Tag>(doc, "tags", &tagFromJson, [](RecordCheck &c) {
        c.requiredText("name");
        c.optionalText("color");
    });
    if (!tags) return failure(tags.error());
    out.tags = std::move(tags).value();

    QSet<QString> projectIds = idsOf(out.projects);
    // A task may also name a project the caller lists as known, so a file holding only part of the
    // records can still be read.
    for (const QString &id : known.projectIds) projectIds.insert(id);
    auto tasks = readList<Task>(doc, "tasks", &taskFromJson, [&](RecordCheck &c) {
        c.requiredTextMayBeEmpty("title");  // a task typed as a date word alone has an empty title
        c.optionalText("description");
        c.optionalDate("due_date");
        c.optionalTime("due_time");
        // Missing or null is accepted here, as the last argument says; what such a member becomes
        // is left to taskFromJson().
        c.integer("priority", 0, 3, true);
        c.integer("status", 0, 1, true);
        c.optionalText("project_id");
        c.reference("project_id", projectIds, "project", true);
        c.integer("pomodoro_count", 0, Unbounded, true);
        c.oneOf("recurrence",
                {QStringLiteral("none"), QStringLiteral("daily"), QStringLiteral("weekdays"),
                 QStringLiteral("weekly"), QStringLiteral("monthly"), QStringLiteral("custom")});
        c.integer("recurrence_interval", 0, Unbounded, true);
        c.optionalDate("recurrence_end_date");
        c.integer("reminder_1", 0, Unbounded, true);
        c.integer("reminder_2", 0, Unbounded, true);
    });
    if (!tasks) return failure(tasks.error());
    out.tasks = std::move(tasks).value();

    QSet<QString> taskIds = idsOf(out.tasks);
    // Widened in the same way as the project ids, and used for both subtasks and attachments.
    for (const QString &id : known.taskIds) taskIds.insert(id);
    auto subtasks = readList<Subtask>(doc, "subtasks", &subtaskFromJson, [&](RecordCheck &c) {
        c.requiredText("task_id");
        // Not nullable, unlike a task's project: a subtask without a task is refused, and so is an
        // attachment below.
        c.reference("task_id", taskIds, "task", false);
        c.requiredTextMayBeEmpty("title");
        c.integer("status", 0, 1, true);
    });
    if (!subtasks) return failure(subtasks.error());
    out.subtasks = std::move(subtasks).value();

    auto attachments = readList<Attachment>(doc, "attachments", &attachmentFromJson, [&](RecordCheck &c) {
        c.requiredText("task_id");
        c.reference("task_id", taskIds, "task", false);
        c.requiredText("name");
        c.optionalText("type");
        c.integer("size", 0, Unbounded, true);
        c.optionalText("content");
    });
    if (!attachments) return failure(attachments.error());
    out.attachments = std::move(attachments).value();
    return out;
}

namespace {

// The writes of one import, the same for the database and for page storage.
class Importer {
public:
    Importer(RecordStore &records, ImportMode mode, bool overwrite = false)
        : m_records(records), m_mode(mode), m_overwrite(overwrite) {}

    Status run(const BackupContents &c) {
        // All five lists are read before the first write, so a failing read ends the import with
        // nothing changed. They also serve as the picture of the store that removeAbsent() and
        // write() compare the file with.
        auto projects = m_records.getProjects();
        auto tags = m_records.getTags();
        auto tasks = m_records.getTasks();
        auto subtasks = m_records.getSubtasks();
        auto attachments = m_records.getAttachments();
        // Holds a null pointer for each list that was read and a pointer to the error otherwise;
        // the first error in this order is returned.
        for (const QString *e : {projects ? nullptr : &projects.error(), tags ? nullptr : &tags.error(),
                                 tasks ? nullptr : &tasks.error(), subtasks ? nullptr : &subtasks.error(),
                                 attachments ? nullptr : &attachments.error()}) {
            if (e) return failure(*e);
        }
        // Dependants go first, so a removed task takes no kept subtask along.
        if (m_mode == ImportMode::Replace) {
            if (auto st = removeAbsent(attachments.value(), c.attachments, "attachments",
                                       &RecordStore::deleteAttachment);
                !st)
                return st;
            if (auto st = removeAbsent(subtasks.value(), c.subtasks, "subtasks", &RecordStore::deleteSubtask);
                !st)
                return st;
            if (auto st = removeAbsent(tasks.value(), c.tasks, "tasks", &RecordStore::deleteTask); !st)
                return st;
            if (auto st = removeAbsent(tags.value(), c.tags, "tags", &RecordStore::deleteTag); !st) return st;
            if (auto st = removeAbsent(projects.value(), c.projects, "projects", &RecordStore::deleteProject);
                !st)
                return st;
        }
        // Saving runs the other way round from removing: projects come before the tasks that name
        // them, and tasks before their subtasks and attachments, so a record's target is written
        // ahead of it.
        if (auto st = write(projects.value(), c.projects, "projects", &RecordStore::saveProject); !st)
            return st;
        if (auto st = write(tags.value(), c.tags, "tags", &RecordStore::saveTag); !st) return st;
        if (auto st = write(tasks.value(), c.tasks, "tasks", &RecordStore::saveTask); !st) return st;
        if (auto st = write(subtasks.value(), c.subtasks, "subtasks", &RecordStore::saveSubtask); !st)
            return st;
        if (auto st = write(attachments.value(), c.attachments, "attachments", &RecordStore::saveAttachment);
            !st)
            return st;
        // Comes last because m_written is complete only after the five writes.
        return dropTombstones();
    }

    // Counted while run() works, so it describes a whole import only once run() has succeeded.
    ImportSummary summary;

private:
    template <typename T>
    Status removeAbsent(const QList<T> &local, const QList<T> &file, const char *table,
                        Result<RecordChanges> (RecordStore::*remove)(const QString &, bool)) {
        // With a, b and c in the store and b, c and d in the file, only a is removed; d is left
        // for write().
        const QSet<QString> keep = idsOf(file);
        for (const T &r : local) {
            if (keep.contains(r.id)) continue;
            if (auto st = m_records.trackDeletion(QLatin1String(table), r.id); !st) return st;
            // Without tombstones of its own: the one above is the record's.
            if (auto st = (m_records.*remove)(r.id, true); !st) return failure(st.error());
            ++summary.removed;
        }
        return success();
    }

    template <typename T>
    Status write(const QList<T> &local, const QList<T> &file, const char *table,
                 Status (RecordStore::*save)(const T &)) {
        const QSet<QString> present = idsOf(local);
        for (const T &r : file) {
            const bool exists = present.contains(r.id);
            // With b and c in the store and c and d in the file, a plain merge skips c and adds d.
            // With m_overwrite set, or in Replace mode, c is saved over the stored one and counted
            // as updated.
            if (exists && m_mode == ImportMode::Merge && !m_overwrite) {
                ++summary.skipped;
                continue;
            }
            if (auto st = (m_records.*save)(r); !st) return st;
            // Every save renews created_at; the file's value keeps the order of the lists.
            if (hasValue(r.created_at)) {
                if (auto st = m_records.setCreatedAt(QLatin1String(table), r.id, *r.created_at); !st)
                    return st;
            }
            exists ? ++summary.updated : ++summary.added;
            // Skipped records never get here, so dropTombstones() leaves any tombstones of theirs
            // alone.
            m_written.append({QLatin1String(table), r.id});
        }
        return success();
    }

    // A record written back is no longer deleted: its tombstones go, so a
    // synchronisation does not delete it in the cloud.
    Status dropTombstones() {
        if (m_written.isEmpty()) return success();
        auto tombstones = m_records.getDeletedRecords();
        if (!tombstones) return failure(tombstones.error());
        // Compared by table and id together, since the same id may occur in two tables and a
        // tombstone of the other one must stay.
        const QSet<QPair<QString, QString>> written(m_written.cbegin(), m_written.cend());
        QList<DeletedRecord> back;
        for (const DeletedRecord &t : tombstones.value()) {
            if (written.contains({t.table_name, t.record_id})) back.append(t);
        }
        return m_records.removeDeletedRecords(back);
    }

    RecordStore &m_records;
    ImportMode m_mode;
    bool m_overwrite;
    QList<QPair<QString, QString>> m_written;
};

}  // namespace

Status restoreRecords(RecordStore &records, const BackupContents &contents) {
    // Merge mode removes nothing, and `true` lets the contents win over stored records with the
    // same id, so this puts records back without touching the ones the contents do not name.
    Importer importer(records, ImportMode::Merge, true);
    return records.writeTogether([&] { return importer.run(contents); });
}

Result<ImportSummary> importBackup(RecordStore &records, const BackupContents &contents, ImportMode mode) {
    Importer importer(records, mode);
    // The counts are handed out only when the whole group of writes succeeded; after a failure the
    // caller gets the error and no partial summary.
    if (Status st = records.writeTogether([&] { return importer.run(contents); }); !st)
        return failure(st.error());
    return importer.summary;
}

}  // namespace vantrel
