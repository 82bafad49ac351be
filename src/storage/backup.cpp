#include "backup.h"

#include "database.h"
#include "pagestorage.h"
#include "sampledata.h"
#include "storagelog.h"

#include <QJsonObject>

namespace vantrel {

namespace {

// A JSON string as JSON.stringify writes it: the two-character escapes,
// \u00XX for the other control characters, everything else as it is.
void appendString(QString &out, const QString &s) {
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A surrogate without its partner cannot be written as UTF-8: escape it.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += c;
            out += s.at(++i);
            continue;
        }
        if (c.isSurrogate()) {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            continue;
        }
        switch (c.unicode()) {
            case '"':
                out += QLatin1String("\\\"");
                break;
            case '\\':
                out += QLatin1String("\\\\");
                break;
            case '\b':
                out += QLatin1String("\\b");
                break;
            case '\f':
                out += QLatin1String("\\f");
                break;
            case '\n':
                out += QLatin1String("\\n");
                break;
            case '\r':
                out += QLatin1String("\\r");
                break;
            case '\t':
                out += QLatin1String("\\t");
                break;
            default:
                if (c.unicode() < 0x20)
                    out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
                else
                    out += c;
        }
    }
    out += QLatin1Char('"');
}

void appendValue(QString &out, const QJsonValue &v) {
    if (v.isString())
        appendString(out, v.toString());
    else if (v.isDouble())
        out += QString::number(v.toInteger());
    else if (v.isBool())
        out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
    else
        out += QLatin1String("null");
}

constexpr int Indent = 2;

void newline(QString &out, int level) {
    out += QLatin1Char('\n');
    out += QString(level * Indent, QLatin1Char(' '));
}

template <typename T>
void appendList(QString &out, const char *name, const QList<T> &records, const QStringList &columns) {
    out += QLatin1Char(',');
    newline(out, 1);
    appendString(out, QLatin1String(name));
    out += QLatin1String(": [");
    if (records.isEmpty()) {
        out += QLatin1Char(']');
        return;
    }
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        newline(out, 2);
        out += QLatin1Char('{');
        const QJsonObject json = toJson(records.at(i));
        bool first = true;
        for (const QString &column : columns) {
            const auto it = json.constFind(column);
            if (it == json.constEnd())  // created_at of a record not yet read back
                continue;
            if (!first) out += QLatin1Char(',');
            first = false;
            newline(out, 3);
            appendString(out, column);
            out += QLatin1String(": ");
            appendValue(out, it.value());
        }
        newline(out, 2);
        out += QLatin1Char('}');
    }
    newline(out, 1);
    out += QLatin1Char(']');
}

}  // namespace

QString backupText(const QList<Project> &projects, const QList<Tag> &tags, const QList<Task> &tasks,
                   const QList<Subtask> &subtasks, const QList<Attachment> &attachments,
                   const QDateTime &exportedAtUtc) {
    QString out;
    out += QLatin1Char('{');
    newline(out, 1);
    out += QLatin1String("\"exportedAt\": ");
    appendString(out, exportedAtUtc.toUTC().toString(Qt::ISODateWithMs));
    out += QLatin1Char(',');
    newline(out, 1);
    out += QLatin1String("\"app\": \"Vantrel\",");
    newline(out, 1);
    out += QLatin1String("\"version\": \"0.1.0\"");
    appendList(out, "projects", projects, projectColumns());
    appendList(out, "tags", tags, tagColumns());
    appendList(out, "tasks", tasks, taskColumns());
    appendList(out, "subtasks", subtasks, subtaskColumns());
    appendList(out, "attachments", attachments, attachmentColumns());
    out += QLatin1String("\n}");
    return out;
}

QString backupFileName(const QDateTime &nowUtc) {
    return QStringLiteral("vantrel_backup_") + nowUtc.toUTC().date().toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".json");
}

void resetLocalData(const QString &dbPath, PageStorage &pages, const QDateTime &now) {
    if (dbPath.isEmpty()) {
        for (const char *key : {"korvel_projects", "korvel_tags", "korvel_tasks", "korvel_subtasks",
                                "korvel_attachments", "korvel_deleted_records"}) {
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
    seedSampleData(db.value().get(), pages, now);
}

}  // namespace vantrel
