#include "caldavsync.h"

#include "database.h"
#include "davclient.h"
#include "icalmapping.h"
#include "recordjson.h"
#include "sampledata.h"
#include "sqliterecordstore.h"

#include <QCryptographicHash>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include <libical/ical.h>

#include <algorithm>

namespace vantrel {

Q_LOGGING_CATEGORY(lcCalDav, "vantrel.caldav")

namespace {

QString urlKey(const QUrl &url) {
    return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
}

// A collection's address ends in "/".
QUrl collection(QUrl url) {
    if (!url.path().endsWith(u'/')) url.setPath(url.path() + u'/');
    return url;
}

QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tracking tables

Status CalDavState::createTables() {
    for (const char *sql : {
             "CREATE TABLE IF NOT EXISTS caldav_account (id INTEGER PRIMARY KEY CHECK (id = 1), "
             "url TEXT NOT NULL, user TEXT NOT NULL, last_synced_at TEXT)",
             "CREATE TABLE IF NOT EXISTS caldav_lists (url TEXT PRIMARY KEY, name TEXT NOT NULL, "
             "project_id TEXT, position INTEGER NOT NULL, sync_token TEXT)",
             // One row per component on the server: its address, its ETag, the
             // component as last fetched or sent, and the record it is.
             "CREATE TABLE IF NOT EXISTS caldav_items (url TEXT PRIMARY KEY, list_url TEXT NOT NULL, "
             "kind TEXT NOT NULL, record_id TEXT NOT NULL, etag TEXT, component TEXT NOT NULL)",
             "CREATE INDEX IF NOT EXISTS caldav_items_record ON caldav_items (kind, record_id)",
         }) {
        if (auto r = m_db.exec(QString::fromLatin1(sql)); !r) return failure(r.error());
    }
    // The server's recurrence rule of a task whose rule the records cannot
    // hold; added after the table was first made, so failing once it exists.
    (void)m_db.exec(QStringLiteral("ALTER TABLE caldav_items ADD COLUMN server_rule TEXT"));
    // A digest of the record as it was when it and the component last agreed:
    // a record that still has it needs no comparing with its component.
    (void)m_db.exec(QStringLiteral("ALTER TABLE caldav_items ADD COLUMN record_state TEXT"));
    return success();
}

Result<QHash<QString, QString>> CalDavState::serverRules() {
    if (Status s = createTables(); !s) return failure(s.error());
    QHash<QString, QString> out;
    const Status read =
        m_db.forEach(QStringLiteral("SELECT record_id, server_rule FROM caldav_items WHERE kind = 'task' AND "
                                    "server_rule IS NOT NULL AND server_rule != ''"),
                     {}, [&](const Row &row) { out.insert(row.text(0), row.text(1)); });
    if (!read) return failure(read.error());
    return out;
}

Result<std::optional<CalDavAccount>> CalDavState::account() {
    if (Status s = createTables(); !s) return failure(s.error());
    auto rows = m_db.select(QStringLiteral("SELECT url, user, last_synced_at FROM caldav_account"));
    if (!rows) return failure(rows.error());
    if (rows.value().isEmpty()) return std::optional<CalDavAccount>();
    CalDavAccount a;
    const QVariantMap &row = rows.value().first();
    a.url = row.value(QStringLiteral("url")).toString();
    a.user = row.value(QStringLiteral("user")).toString();
    if (!row.value(QStringLiteral("last_synced_at")).isNull())
        a.lastSyncedAt = row.value(QStringLiteral("last_synced_at")).toString();
    auto lists = m_db.select(
        QStringLiteral("SELECT url, name, project_id, sync_token FROM caldav_lists ORDER BY position"));
    if (!lists) return failure(lists.error());
    for (const QVariantMap &l : lists.value()) {
        CalDavList list;
        list.url = l.value(QStringLiteral("url")).toString();
        list.name = l.value(QStringLiteral("name")).toString();
        if (!l.value(QStringLiteral("project_id")).isNull())
            list.projectId = l.value(QStringLiteral("project_id")).toString();
        list.syncToken = l.value(QStringLiteral("sync_token")).toString();
        a.lists.append(list);
    }
    return std::optional(a);
}

Status CalDavState::connect(const QString &url, const QString &user, const QList<CalDavList> &lists) {
    if (Status s = createTables(); !s) return s;
    return m_db.transaction([&]() -> Status {
        auto known = m_db.select(QStringLiteral("SELECT url, project_id FROM caldav_lists"));
        if (!known) return failure(known.error());
        QHash<QString, QVariant> projectOf;
        for (const QVariantMap &l : known.value())
            projectOf.insert(l.value(QStringLiteral("url")).toString(),
                             l.value(QStringLiteral("project_id")));
        if (auto r = m_db.exec(QStringLiteral("DELETE FROM caldav_account")); !r) return failure(r.error());
        if (auto r = m_db.exec(
                QStringLiteral("INSERT INTO caldav_account (id, url, user) VALUES (1, $1, $2)"), {url, user});
            !r)
            return failure(r.error());
        SqliteRecordStore records(std::shared_ptr<Database>(&m_db, [](Database *) {}));
        for (qsizetype i = 0; i < lists.size(); ++i) {
            const CalDavList &l = lists.at(i);
            QVariant project = projectOf.value(l.url);
            if (i > 0 && project.isNull()) {
                Project p;
                p.id = newId();
                p.name = l.name.isEmpty() ? QUrl(l.url).fileName() : l.name;
                p.icon = QStringLiteral("Folder");
                if (Status s = records.saveProject(p); !s) return s;
                project = p.id;
            }
            if (i == 0) project = QVariant();
            if (auto r = m_db.exec(
                    QStringLiteral(
                        "INSERT INTO caldav_lists (url, name, project_id, position) VALUES ($1, $2, $3, $4) "
                        "ON CONFLICT(url) DO UPDATE SET name = $2, project_id = $3, position = $4"),
                    {l.url, l.name, project, i});
                !r)
                return failure(r.error());
        }
        return success();
    });
}

Status CalDavState::forget() {
    if (Status s = createTables(); !s) return s;
    return m_db.transaction([&]() -> Status {
        for (const char *table : {"caldav_items", "caldav_lists", "caldav_account"}) {
            if (auto r = m_db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))); !r)
                return failure(r.error());
        }
        return success();
    });
}

// ---------------------------------------------------------------------------
// Discovery

namespace {

const QByteArray DiscoveryProps =
    "<d:resourcetype/><d:displayname/><d:current-user-principal/><c:calendar-home-set/>"
    "<c:supported-calendar-component-set/><d:sync-token/><cs:getctag/>";

bool isTaskList(const DavEntry &e) {
    return e.resourceTypes.contains(QLatin1String("calendar")) &&
           (e.components.isEmpty() || e.components.contains(QLatin1String("VTODO")));
}

CalDavList listOf(const DavEntry &e) {
    CalDavList l;
    l.url = urlKey(collection(e.url));
    l.name = e.displayName.isEmpty() ? collection(e.url).path().section(u'/', -2, -2) : e.displayName;
    return l;
}

// PROPFIND depth 0, following redirects on the same server.
Result<std::optional<DavEntry>> probe(DavClient &client, QUrl url, bool &refused) {
    for (int hop = 0; hop < 5; ++hop) {
        const DavResponse r = client.propfind(url, 0, DiscoveryProps);
        if (r.refused()) {
            refused = true;
            return failure(QStringLiteral("the server refused the user name or password"));
        }
        if (r.status >= 300 && r.status < 400 && r.location.isValid()) {
            if (r.location.host() != url.host())
                return failure(QStringLiteral("redirected to another server"));
            url = r.location;
            continue;
        }
        if (r.status == 0) return failure(r.error);
        if (r.status != 207) return std::optional<DavEntry>();
        const QList<DavEntry> entries = parseMultistatus(r.body, url);
        if (entries.isEmpty()) return std::optional<DavEntry>();
        DavEntry e = entries.first();
        e.url = url;
        return std::optional(e);
    }
    return failure(QStringLiteral("too many redirects"));
}

}  // namespace

Discovery discoverLists(DavClient &client, const QUrl &start) {
    Discovery out;
    auto fail = [&](const QString &problem) {
        out.problem = problem;
        return out;
    };
    auto first = probe(client, start, out.refused);
    if (!first) return fail(first.error());
    std::optional<DavEntry> here = first.value();
    if (here && isTaskList(*here)) {
        out.lists.append(listOf(*here));
        return out;
    }
    QUrl home = here ? here->calendarHome : QUrl();
    QUrl principal = here ? here->principal : QUrl();
    if (home.isEmpty() && principal.isEmpty()) {
        QUrl wellKnown = start;
        wellKnown.setPath(QStringLiteral("/.well-known/caldav"));
        auto known = probe(client, wellKnown, out.refused);
        if (!known) return fail(known.error());
        if (known.value()) {
            home = known.value()->calendarHome;
            principal = known.value()->principal;
        }
    }
    if (home.isEmpty() && !principal.isEmpty()) {
        auto p = probe(client, principal, out.refused);
        if (!p) return fail(p.error());
        if (p.value()) home = p.value()->calendarHome;
    }
    if (home.isEmpty()) return fail(QStringLiteral("no calendars found at %1").arg(start.toString()));
    const DavResponse r = client.propfind(collection(home), 1, DiscoveryProps);
    if (r.refused()) {
        out.refused = true;
        return fail(QStringLiteral("the server refused the user name or password"));
    }
    if (r.status != 207) return fail(QStringLiteral("the calendar home answered %1").arg(r.status));
    for (const DavEntry &e : parseMultistatus(r.body, home)) {
        if (isTaskList(e)) out.lists.append(listOf(e));
    }
    if (out.lists.isEmpty()) return fail(QStringLiteral("the server has no task list"));
    // Servers list collections in no set order: by address, the same list is the Inbox every time.
    std::sort(out.lists.begin(), out.lists.end(),
              [](const CalDavList &a, const CalDavList &b) { return a.url < b.url; });
    return out;
}

// ---------------------------------------------------------------------------
// The pass

QString PassSummary::text() const {
    return QStringLiteral("received %1, sent %2, deleted here %3, deleted there %4, conflicts %5")
        .arg(received)
        .arg(sent)
        .arg(deletedHere)
        .arg(deletedThere)
        .arg(conflicts);
}

namespace {

struct Item {
    QString url;
    QString listUrl;
    QString kind;  // "task" or "subtask"
    QString recordId;
    QByteArray etag;
    QByteArray component;  // the whole VCALENDAR text
    QString serverRule;    // a rule the records cannot hold, as the server has it
    QByteArray state;      // the record's digest when it and the component last agreed; empty: unknown
};

const QString TaskKind = QStringLiteral("task");
const QString SubtaskKind = QStringLiteral("subtask");

// The first VTODO of a calendar text, with the calendar that owns it.
struct Todo {
    IcalComponent calendar;
    icalcomponent *todo = nullptr;
};

// The series' own component where the text also holds overrides of single
// occurrences (a RECURRENCE-ID each).
std::optional<Todo> todoOf(const QByteArray &text) {
    auto cal = parseCalendar(text);
    if (!cal) return std::nullopt;
    Todo t;
    t.calendar = std::move(cal).value();
    for (icalcomponent *c = icalcomponent_get_first_component(t.calendar.get(), ICAL_VTODO_COMPONENT); c;
         c = icalcomponent_get_next_component(t.calendar.get(), ICAL_VTODO_COMPONENT)) {
        if (!t.todo) t.todo = c;
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            t.todo = c;
            break;
        }
    }
    if (!t.todo) return std::nullopt;
    return t;
}

// The rule of a component that the records cannot hold, if any.
QString serverRuleOf(const QByteArray &text) {
    if (!text.contains("RRULE")) return {};
    auto todo = todoOf(text);
    if (!todo) return {};
    auto fields = readTodo(todo->todo);
    return fields ? fields.value().foreignRule.value_or(QString()) : QString();
}

// When the server last changed a component: LAST-MODIFIED, else DTSTAMP.
QDateTime serverChangedAt(icalcomponent *todo) {
    for (icalproperty_kind kind : {ICAL_LASTMODIFIED_PROPERTY, ICAL_DTSTAMP_PROPERTY}) {
        if (icalproperty *p = icalcomponent_get_first_property(todo, kind)) {
            const icaltimetype t = icalvalue_get_datetime(icalproperty_get_value(p));
            return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second),
                             QTimeZone::utc());
        }
    }
    return {};
}

class Pass {
public:
    Pass(std::shared_ptr<Database> db, DavClient &client, const QDateTime &now, QList<CalDavList> lists)
        : m_lists(std::move(lists)), m_db(std::move(db)), m_records(m_db), m_client(client), m_now(now) {}

    Result<PassSummary> run() {
        if (Status s = load(); !s) return failure(s.error());
        for (const CalDavList &list : std::as_const(m_lists)) {
            if (Status s = syncList(list); !s) return failure(s.error());
        }
        const QString at = m_now.toUTC().toString(Qt::ISODateWithMs);
        if (auto r = m_db->exec(QStringLiteral("UPDATE caldav_account SET last_synced_at = $1"), {at}); !r)
            return failure(r.error());
        m_summary.bytesSent = m_client.bytesSent();
        m_summary.bytesReceived = m_client.bytesReceived();
        for (const QString &id : std::as_const(m_savedTasks)) {
            if (m_tasks.contains(id)) m_summary.changes.tasks.append(m_tasks.value(id));
        }
        for (const QString &id : std::as_const(m_savedSubtasks)) {
            if (m_subtasks.contains(id)) m_summary.changes.subtasks.append(m_subtasks.value(id));
        }
        return m_summary;
    }

private:
    Status load() {
        auto tasks = m_records.getTasks();
        if (!tasks) return failure(tasks.error());
        for (const Task &t : std::as_const(tasks.value())) m_tasks.insert(t.id, t);
        auto subtasks = m_records.getSubtasks();
        if (!subtasks) return failure(subtasks.error());
        for (const Subtask &s : std::as_const(subtasks.value())) m_subtasks.insert(s.id, s);
        auto tags = m_records.getTags();
        if (!tags) return failure(tags.error());
        m_tags = tags.value();
        const Status read = m_db->forEach(
            QStringLiteral(
                "SELECT url, list_url, kind, record_id, etag, component, server_rule, record_state FROM "
                "caldav_items"),
            {}, [&](const Row &row) {
                Item i{row.text(0),          row.text(1),          row.text(2), row.text(3),
                       row.text(4).toUtf8(), row.text(5).toUtf8(), row.text(6), row.text(7).toUtf8()};
                m_byRecord.insert(i.kind + u':' + i.recordId, i.url);
                m_items.insert(i.url, i);
            });
        if (!read) return failure(read.error());
        // The sample data is this machine's introduction, never the user's tasks on a server.
        for (const QString &language : sampleLanguages()) {
            const SampleSet set = sampleRecords(language, m_now);
            for (const Task &t : set.tasks) m_samples.insert(t.id);
            for (const Subtask &s : set.subtasks) m_samples.insert(s.id);
        }
        return success();
    }

    Status syncList(const CalDavList &list) {
        const QUrl url(list.url);
        const DavResponse head = m_client.propfind(url, 0, "<d:sync-token/><cs:getctag/>");
        if (!head.ok()) return requestFailed(head, url);
        const QList<DavEntry> heads = parseMultistatus(head.body, url);
        QString token = heads.isEmpty() ? QString() : heads.first().syncToken;
        if (token.isEmpty() && !heads.isEmpty()) token = heads.first().ctag;
        bool complete = true;
        if (token.isEmpty() || token != list.syncToken) {
            // The changes since the last pass by the sync token (RFC 6578) where the server keeps
            // one, else a listing of every ETag.
            const bool incremental = !list.syncToken.isEmpty() && !heads.first().syncToken.isEmpty();
            if (Status s = pull(list, incremental, token, complete); !s) return s;
        }
        if (Status s = push(list); !s) return s;
        // The token from before this pass's own writes: the next pass sees
        // them as changes whose ETags it knows already, and fetches nothing.
        if (!complete || m_listAgain) token.clear();
        m_listAgain = false;
        if (auto r = m_db->exec(QStringLiteral("UPDATE caldav_lists SET sync_token = $1 WHERE url = $2"),
                                {token, list.url});
            !r)
            return failure(r.error());
        return success();
    }

    Status requestFailed(const DavResponse &r, const QUrl &url) {
        const QString what = r.status ? QStringLiteral("answered %1").arg(r.status) : r.error;
        return failure(QStringLiteral("%1 %2").arg(url.toString(QUrl::RemoveUserInfo), what));
    }

    // The server's changes to one list: what is new or has another ETag is
    // fetched, what is gone is deleted here.
    Status pull(const CalDavList &list, bool incremental, QString &token, bool &complete) {
        const QUrl url(list.url);
        QHash<QString, QByteArray> there;  // changed (or, listing all, every) component and its ETag
        QSet<QString> removed;
        bool listed = false;
        if (incremental) {
            const QByteArray body =
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<d:sync-collection xmlns:d=\"DAV:\">"
                "<d:sync-token>" +
                list.syncToken.toHtmlEscaped().toUtf8() +
                "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop>"
                "</d:sync-collection>";
            const DavResponse r = m_client.report(url, 0, body);
            if (r.status == 207) {
                for (const DavEntry &e : parseMultistatus(r.body, url)) {
                    if (e.status == 404)
                        removed.insert(urlKey(e.url));
                    else if (e.status < 300 && !e.resourceTypes.contains(QLatin1String("collection")))
                        there.insert(urlKey(e.url), e.etag);
                }
                token = multistatusSyncToken(r.body);
            } else if (r.status == 0 || r.status >= 500) {
                return requestFailed(r, url);
            } else {
                incremental = false;  // a token the server no longer knows: list everything
            }
        }
        if (!incremental) {
            const DavResponse listing = m_client.propfind(url, 1, "<d:getetag/><d:resourcetype/>");
            if (!listing.ok()) return requestFailed(listing, url);
            for (const DavEntry &e : parseMultistatus(listing.body, url)) {
                if (e.resourceTypes.contains(QLatin1String("collection")) || e.status >= 300) continue;
                there.insert(urlKey(e.url), e.etag);
            }
            listed = true;
        }
        QStringList fetch;
        for (auto it = there.cbegin(); it != there.cend(); ++it) {
            const auto known = m_items.constFind(it.key());
            if (known == m_items.cend() || known->etag != it.value() || it.value().isEmpty())
                fetch.append(it.key());
        }
        QList<Item> gone;
        for (const Item &i : std::as_const(m_items)) {
            if (i.listUrl == list.url && (listed ? !there.contains(i.url) : removed.contains(i.url)))
                gone.append(i);
        }
        QList<DavEntry> fetched;
        for (qsizetype start = 0; start < fetch.size(); start += 200) {
            QByteArray body =
                "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<c:calendar-multiget xmlns:d=\"DAV:\" "
                "xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:prop><d:getetag/><c:calendar-data/></d:prop>";
            for (const QString &href : fetch.mid(start, 200))
                body += "<d:href>" + QUrl(href).path(QUrl::FullyEncoded).toUtf8() + "</d:href>";
            body += "</c:calendar-multiget>";
            const DavResponse r = m_client.report(url, 1, body);
            if (!r.ok()) return requestFailed(r, url);
            for (const DavEntry &e : parseMultistatus(r.body, url)) {
                if (e.status < 300 && !e.calendarData.isEmpty()) fetched.append(e);
            }
        }
        // Everything the server said is written here together.
        return m_records.writeTogether([&]() -> Status {
            for (const Item &i : std::as_const(gone)) {
                if (Status s = removeHere(i); !s) return s;
            }
            // Tasks before subtasks: a subtask needs its task.
            for (int round = 0; round < 2; ++round) {
                for (const DavEntry &e : std::as_const(fetched)) {
                    auto todo = todoOf(e.calendarData);
                    if (!todo) continue;  // an event or a journal in a task list is not ours
                    auto fields = readTodo(todo->todo);
                    if (!fields) {
                        qCWarning(lcCalDav).noquote() << "[CalDAV] skipped:" << fields.error();
                        continue;
                    }
                    const bool isSubtask = fields.value().parentUid.has_value();
                    if (isSubtask != (round == 1)) continue;
                    Item item{urlKey(e.url),
                              list.url,
                              isSubtask ? SubtaskKind : TaskKind,
                              fields.value().task.id,
                              e.etag,
                              e.calendarData,
                              {},
                              {}};
                    bool applied = false;
                    if (Status s = applyHere(item, *todo, fields.value(), list, applied); !s) return s;
                    if (!applied) complete = false;
                }
            }
            return success();
        });
    }

    // The record a server component stands for, written here; a change made
    // here meanwhile is a conflict, and the newer change wins.
    Status applyHere(Item item, Todo &todo, const TodoFields &fields, const CalDavList &list, bool &applied,
                     bool moving = false) {
        const auto known = m_items.constFind(item.url);
        if (known != m_items.cend()) item.recordId = known->recordId;
        if (item.recordId.isEmpty()) item.recordId = newId();  // a component without a UID
        if (fields.parentUid) return applySubtask(item, fields, applied);
        Task incoming = fields.task;
        incoming.id = item.recordId;
        incoming.project_id = list.projectId;
        const auto local = m_tasks.constFind(item.recordId);
        bool inStep = true;
        if (local != m_tasks.cend()) {
            incoming.pomodoro_count = local->pomodoro_count;
            // A project no list stands for lives in the Inbox's list: it stays the task's project.
            if (moving || targetList(*local) == list.url) incoming.project_id = local->project_id;
            if (known != m_items.cend() && changedHere(*known)) {
                ++m_summary.conflicts;
                const QDateTime localAt = QDateTime::fromString(local->created_at.value_or(QString()),
                                                                QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                QDateTime localUtc = localAt;
                localUtc.setTimeZone(QTimeZone::utc());
                if (localUtc.isValid() && localUtc > serverChangedAt(todo.todo)) {
                    // Ours is newer: it goes up over the server's version, which is named in the notes.
                    qCWarning(lcCalDav).noquote()
                        << "[CalDAV] conflict on" << item.recordId
                        << "- kept this version, replaced the server's:" << incoming.title
                        << incoming.due_date.value_or(QString());
                    Task ours = *local;
                    m_summary.conflictTitles.append(ours.title);
                    ours.description = withLine(ours.description, replacedLine(incoming));
                    if (Status s = saveTask(ours); !s) return s;
                    // The server's version is the base the push writes ours onto.
                    if (Status s = remember(item, false); !s) return s;
                    applied = true;
                    return success();
                }
                qCWarning(lcCalDav).noquote()
                    << "[CalDAV] conflict on" << item.recordId
                    << "- took the server's version, replaced this one:" << local->title
                    << local->due_date.value_or(QString());
                m_summary.conflictTitles.append(incoming.title);
                incoming.description = withLine(incoming.description, replacedLine(*local));
                inStep = false;  // the note goes up with the push
            }
        }
        if (Status s = addTags(fields.categories); !s) return s;
        if (local == m_tasks.cend() || !sameTask(*local, incoming)) {
            if (Status s = saveTask(incoming); !s) return s;
            ++m_summary.received;
        }
        applied = true;
        return remember(item, inStep);
    }

    Status applySubtask(Item item, const TodoFields &fields, bool &applied) {
        // The records hold one level: a deeper step belongs to the top task.
        QString parent = *fields.parentUid;
        if (const auto up = m_byRecord.constFind(SubtaskKind + u':' + parent); up != m_byRecord.cend())
            parent = m_subtasks.value(m_items.value(*up).recordId).task_id;
        if (!m_tasks.contains(parent)) return success();  // its task comes first; next pass
        Subtask s;
        s.id = item.recordId;
        s.task_id = parent;
        s.title = fields.task.title;
        s.status = fields.task.status;
        const auto local = m_subtasks.constFind(s.id);
        if (local == m_subtasks.cend() || local->title != s.title || local->status != s.status ||
            local->task_id != s.task_id) {
            if (Status st = m_records.saveSubtask(s); !st) return st;
            m_subtasks.insert(s.id, s);
            m_savedSubtasks.insert(s.id);
            ++m_summary.received;
        }
        applied = true;
        return remember(item);
    }

    static bool sameTask(Task a, Task b) {
        a.created_at.reset();
        b.created_at.reset();
        return a == b;
    }

    static OptText withLine(const OptText &notes, const QString &line) {
        return hasValue(notes) ? *notes + u'\n' + line : line;
    }

    static QString replacedLine(const Task &t) {
        return QStringLiteral("Replaced in a conflict: \"%1\"%2")
            .arg(t.title,
                 hasValue(t.due_date) ? QStringLiteral(" due %1").arg(dayOf(*t.due_date)) : QString());
    }

    Status addTags(const QStringList &categories) {
        for (const QString &name : categories) {
            const bool known = std::any_of(m_tags.cbegin(), m_tags.cend(), [&](const Tag &t) {
                return t.name.trimmed().compare(name, Qt::CaseInsensitive) == 0;
            });
            if (known) continue;
            Tag tag;
            tag.id = newId();
            tag.name = name;
            if (Status s = m_records.saveTag(tag); !s) return s;
            m_tags.append(tag);
            m_summary.changes.tags.append(tag);
        }
        return success();
    }

    Status removeHere(const Item &i) {
        if (i.kind == TaskKind && m_tasks.contains(i.recordId)) {
            auto r = m_records.deleteTask(i.recordId);
            if (!r) return failure(r.error());
            removed(r.value());
            ++m_summary.deletedHere;
        } else if (i.kind == SubtaskKind && m_subtasks.contains(i.recordId)) {
            auto r = m_records.deleteSubtask(i.recordId);
            if (!r) return failure(r.error());
            removed(r.value());
            ++m_summary.deletedHere;
        }
        return forgetItem(i);
    }

    Status saveTask(const Task &t) {
        if (Status s = m_records.saveTask(t); !s) return s;
        m_tasks.insert(t.id, t);
        m_savedTasks.insert(t.id);
        return success();
    }

    // What a deletion here took along, for the summary.
    void removed(const RecordChanges &r) {
        RecordChanges &c = m_summary.changes;
        for (const QString &id : r.removedTasks) {
            m_tasks.remove(id);
            m_savedTasks.remove(id);
            c.removedTasks.insert(id);
        }
        for (const QString &id : r.removedSubtasks) {
            m_subtasks.remove(id);
            m_savedSubtasks.remove(id);
            c.removedSubtasks.insert(id);
        }
        c.removedAttachments.unite(r.removedAttachments);
    }

    // A task whose rule is the server's shows the series as the server has
    // it: the date and state of its open occurrence, and the rule unchanged.
    Status settle(const QString &url) {
        const Item item = m_items.value(url);
        if (item.kind != TaskKind || item.serverRule.isEmpty()) return success();
        const auto local = m_tasks.constFind(item.recordId);
        auto todo = todoOf(item.component);
        if (local == m_tasks.cend() || !todo) return success();
        const auto fields = readTodo(todo->todo);
        if (!fields) return success();
        const Task &there = fields.value().task;
        Task t = *local;
        t.due_date = there.due_date;
        t.due_time = there.due_time;
        t.status = there.status;
        t.recurrence = there.recurrence;
        t.recurrence_interval = there.recurrence_interval;
        t.recurrence_end_date = there.recurrence_end_date;
        if (t == *local) return success();
        return saveTask(t);
    }

    // The record's digest: its every field, and for a task the tag names it carries.
    QByteArray stateOf(const Item &i) const {
        QString text;
        if (i.kind == TaskKind) {
            const auto t = m_tasks.constFind(i.recordId);
            if (t == m_tasks.cend()) return {};
            appendCompactJson(text, *t);
            text += categoriesOf(*t, m_tags).join(u'\n');
        } else {
            const auto st = m_subtasks.constFind(i.recordId);
            if (st == m_subtasks.cend()) return {};
            appendCompactJson(text, *st);
        }
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1).toHex();
    }

    // The record says what its component says: noted, so that the next pass
    // need not compare them.
    Status agreed(const QString &url) {
        Item &i = m_items[url];
        const QByteArray state = stateOf(i);
        if (state == i.state) return success();
        if (auto r = m_db->exec(QStringLiteral("UPDATE caldav_items SET record_state = $1 WHERE url = $2"),
                                {QString::fromLatin1(state), url});
            !r)
            return failure(r.error());
        i.state = state;
        return success();
    }

    // Tracks a component; `agreed` when the record here says what it says.
    Status remember(Item i, bool agreed = true) {
        i.serverRule = i.kind == TaskKind ? serverRuleOf(i.component) : QString();
        i.state = agreed ? stateOf(i) : QByteArray();
        if (auto r = m_db->exec(
                QStringLiteral(
                    "INSERT INTO caldav_items (url, list_url, kind, record_id, etag, component, "
                    "server_rule, record_state) VALUES ($1, $2, $3, $4, $5, $6, $7, $8) ON CONFLICT(url) "
                    "DO UPDATE SET list_url = $2, kind = $3, record_id = $4, etag = $5, component = $6, "
                    "server_rule = $7, record_state = $8"),
                {i.url, i.listUrl, i.kind, i.recordId, QString::fromUtf8(i.etag),
                 QString::fromUtf8(i.component), i.serverRule.isEmpty() ? QVariant() : QVariant(i.serverRule),
                 i.state.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(i.state))});
            !r)
            return failure(r.error());
        m_items.insert(i.url, i);
        m_byRecord.insert(i.kind + u':' + i.recordId, i.url);
        return success();
    }

    Status forgetItem(const Item &i) {
        if (auto r = m_db->exec(QStringLiteral("DELETE FROM caldav_items WHERE url = $1"), {i.url}); !r)
            return failure(r.error());
        m_items.remove(i.url);
        m_byRecord.remove(i.kind + u':' + i.recordId);
        return success();
    }

    // The component as this machine's record would write it, and whether
    // that differs from what the server has.
    bool writeOnto(Todo &todo, const Item &i) {
        if (i.kind == TaskKind) {
            const Task &t = m_tasks[i.recordId];
            return writeTask(todo.todo, t, categoriesOf(t, m_tags), m_now);
        }
        const Subtask &s = m_subtasks[i.recordId];
        return writeSubtask(todo.todo, s, s.task_id, m_now);
    }

    bool exists(const Item &i) const {
        return i.kind == TaskKind ? m_tasks.contains(i.recordId) : m_subtasks.contains(i.recordId);
    }

    bool changedHere(const Item &i) {
        if (!exists(i)) return false;
        auto todo = todoOf(i.component);
        return !todo || writeOnto(*todo, i);
    }

    // This machine's changes to one list: edits and deletions of what the
    // server has, then the records it does not have yet.
    Status push(const CalDavList &list) {
        const QList<Item> items = m_items.values();
        for (const Item &i : items) {
            if (i.listUrl != list.url) continue;
            if (!exists(i)) {
                const DavResponse r = m_client.send("DELETE", QUrl(i.url), {}, {{"If-Match", i.etag}});
                if (r.ok() || r.status == 404) {
                    if (Status s = forgetItem(i); !s) return s;
                    ++m_summary.deletedThere;
                    continue;
                }
                if (r.status == 412) {
                    // Changed there since: the server's version comes back here at the next pass.
                    if (Status s = forgetItem(i); !s) return s;
                    m_listAgain = true;
                    continue;
                }
                return requestFailed(r, QUrl(i.url));
            }
            const QString target =
                i.kind == TaskKind
                    ? targetList(m_tasks[i.recordId])
                    : m_items.value(m_byRecord.value(TaskKind + u':' + m_subtasks[i.recordId].task_id))
                          .listUrl;
            if (!target.isEmpty() && target != i.listUrl) {
                if (Status s = move(i, target); !s) return s;
                continue;
            }
            // Unchanged here since the record and the component last agreed.
            if (!i.state.isEmpty() && i.state == stateOf(i)) continue;
            auto todo = todoOf(i.component);
            if (!todo) continue;
            if (writeOnto(*todo, i)) {
                const QByteArray text = calendarText(todo->calendar.get());
                if (Status s = put(i, text, false); !s) return s;
                // Not taken (changed there meanwhile): the change here stays for the conflict.
                if (m_items.value(i.url).component != text) continue;
            }
            if (Status s = settle(i.url); !s) return s;
            if (Status s = agreed(i.url); !s) return s;
        }
        // New here: tasks of this list's project (the Inbox's for the first
        // list, and for projects no list stands for), then their subtasks.
        QList<QPair<Item, QByteArray>> writes;
        for (const Task &t : std::as_const(m_tasks)) {
            if (m_byRecord.contains(TaskKind + u':' + t.id) || m_samples.contains(t.id)) continue;
            if (targetList(t) != list.url) continue;
            IcalComponent cal = newCalendar();
            icalcomponent *todo = newTodo(t.id).release();
            icalcomponent_add_component(cal.get(), todo);
            writeTask(todo, t, categoriesOf(t, m_tags), m_now);
            writes.append({Item{itemUrl(list, t.id), list.url, TaskKind, t.id, {}, {}, {}, {}},
                           calendarText(cal.get())});
        }
        if (Status s = putAll(writes); !s) return s;
        writes.clear();
        for (const Subtask &st : std::as_const(m_subtasks)) {
            if (m_byRecord.contains(SubtaskKind + u':' + st.id) || m_samples.contains(st.id)) continue;
            const QString parent = m_byRecord.value(TaskKind + u':' + st.task_id);
            if (parent.isEmpty() || m_items.value(parent).listUrl != list.url) continue;
            IcalComponent cal = newCalendar();
            icalcomponent *todo = newTodo(st.id).release();
            icalcomponent_add_component(cal.get(), todo);
            writeSubtask(todo, st, st.task_id, m_now);
            writes.append({Item{itemUrl(list, st.id), list.url, SubtaskKind, st.id, {}, {}, {}, {}},
                           calendarText(cal.get())});
        }
        return putAll(writes);
    }

    // The list a task belongs in: its project's, else (the Inbox, or a
    // project no list stands for) the first.
    QString targetList(const Task &t) const {
        if (hasValue(t.project_id)) {
            for (const CalDavList &l : m_lists) {
                if (l.projectId == t.project_id) return l.url;
            }
        }
        return m_lists.isEmpty() ? QString() : m_lists.first().url;
    }

    // A task moved to another project moves to that project's list, with
    // every field of its component: written there first, then removed here.
    // The old copy may have changed on the server since it was read (its
    // DELETE answers 412): that version is taken in as any server change is
    // (the newer change wins, the move stands) and the removal tried again
    // with its ETag. A copy that still will not go takes the new one back, so
    // that no list holds the task twice; the move stays for the next pass.
    Status move(const Item &i, const QString &target) {
        auto todo = todoOf(i.component);
        if (!todo) return success();
        writeOnto(*todo, i);
        const auto list = std::find_if(m_lists.cbegin(), m_lists.cend(),
                                       [&](const CalDavList &l) { return l.url == target; });
        const QString movedUrl = itemUrl(*list, i.recordId);
        // Written there by a pass whose removal here did not go through: updated, not made again.
        const auto before = m_items.constFind(movedUrl);
        const bool made = before != m_items.cend() && before->listUrl == target;
        const Item moved = made ? *before : Item{movedUrl, target, i.kind, i.recordId, {}, {}, {}, {}};
        if (made) {
            auto there = todoOf(moved.component);
            if (there && writeOnto(*there, moved)) {
                if (Status s = put(moved, calendarText(there->calendar.get()), false); !s) return s;
            }
        } else if (Status s = put(moved, calendarText(todo->calendar.get()), true); !s) {
            return s;
        }
        if (m_items.value(movedUrl).listUrl != target || m_items.value(movedUrl).etag == "stale")
            return success();  // not written there: next pass
        Item old = i;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const DavResponse r = m_client.send("DELETE", QUrl(old.url), {}, {{"If-Match", old.etag}});
            if (r.ok() || r.status == 404) return forgetMoved(old, movedUrl);
            if (r.status != 412) return requestFailed(r, QUrl(old.url));
            const DavResponse now = m_client.send("GET", QUrl(old.url));
            if (now.status == 404) return forgetMoved(old, movedUrl);
            if (!now.ok()) return requestFailed(now, QUrl(old.url));
            if (now.etag == old.etag || now.etag.isEmpty()) continue;  // the same version: once more
            if (Status s = takeInMoved(old, now, movedUrl); !s) return s;
            old = m_items.value(old.url);
        }
        qCInfo(lcCalDav).noquote() << "[CalDAV] the old copy of a moved task stays for now:" << i.recordId;
        const Item copy = m_items.value(movedUrl);
        const DavResponse r = m_client.send("DELETE", QUrl(copy.url), {}, {{"If-Match", copy.etag}});
        if (!r.ok() && r.status != 404) return requestFailed(r, QUrl(copy.url));
        if (auto q = m_db->exec(QStringLiteral("DELETE FROM caldav_items WHERE url = $1"), {copy.url}); !q)
            return failure(q.error());
        m_items.remove(copy.url);
        m_byRecord.insert(i.kind + u':' + i.recordId, i.url);
        m_listAgain = true;
        return success();
    }

    // The old copy of a moved task changed on the server: its version comes
    // in as any server change, in the list the task moves to, and the copy
    // there is brought in line.
    Status takeInMoved(const Item &old, const DavResponse &now, const QString &movedUrl) {
        auto todo = todoOf(now.body);
        if (!todo) return success();
        auto fields = readTodo(todo->todo);
        if (!fields) return failure(fields.error());
        Item fresh = old;
        fresh.etag = now.etag;
        fresh.component = now.body;
        const auto list = std::find_if(m_lists.cbegin(), m_lists.cend(),
                                       [&](const CalDavList &l) { return l.url == old.listUrl; });
        bool applied = false;
        Status took = m_records.writeTogether(
            [&] { return applyHere(fresh, *todo, fields.value(), *list, applied, true); });
        if (!took) return took;
        m_byRecord.insert(old.kind + u':' + old.recordId, movedUrl);
        const Item copy = m_items.value(movedUrl);
        auto there = todoOf(copy.component);
        if (there && writeOnto(*there, copy)) return put(copy, calendarText(there->calendar.get()), false);
        return success();
    }

    Status forgetMoved(const Item &old, const QString &movedUrl) {
        if (auto q = m_db->exec(QStringLiteral("DELETE FROM caldav_items WHERE url = $1"), {old.url}); !q)
            return failure(q.error());
        m_items.remove(old.url);
        m_byRecord.insert(old.kind + u':' + old.recordId, movedUrl);
        return success();
    }

    static QString itemUrl(const CalDavList &list, const QString &uid) {
        return urlKey(
            QUrl(list.url).resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(uid)) + ".ics")));
    }

    static DavRequest putRequest(const Item &item, const QByteArray &text, bool create) {
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/calendar; charset=utf-8"}};
        headers.append(create ? qMakePair(QByteArray("If-None-Match"), QByteArray("*"))
                              : qMakePair(QByteArray("If-Match"), item.etag));
        return {"PUT", QUrl(item.url), text, headers};
    }

    Status put(const Item &item, const QByteArray &text, bool create) {
        return tookPut(item, text, create, m_client.sendAll({putRequest(item, text, create)}, 1).first());
    }

    // New components, several on the wire at once, the server's answers kept
    // in one transaction per batch: what it took is kept even when another
    // write failed, and the first failure ends the pass after.
    Status putAll(const QList<QPair<Item, QByteArray>> &writes) {
        constexpr qsizetype Batch = 60;
        for (qsizetype start = 0; start < writes.size(); start += Batch) {
            const QList<QPair<Item, QByteArray>> batch = writes.mid(start, Batch);
            QList<DavRequest> requests;
            for (const auto &[item, text] : batch) requests.append(putRequest(item, text, true));
            const QList<DavResponse> answers = m_client.sendAll(requests);
            Status first = success();
            Status kept = m_records.writeTogether([&]() -> Status {
                for (qsizetype i = 0; i < batch.size(); ++i) {
                    const Status s = tookPut(batch.at(i).first, batch.at(i).second, true, answers.at(i));
                    if (!s && first) first = s;
                }
                return success();
            });
            if (!kept) return kept;
            if (!first) return first;
        }
        return success();
    }

    Status tookPut(Item item, const QByteArray &text, bool create, const DavResponse &r) {
        if (r.status == 412) {
            // Someone else wrote it first: the next pass fetches theirs and settles the conflict.
            qCInfo(lcCalDav).noquote() << "[CalDAV] changed on the server meanwhile:" << item.recordId;
            m_listAgain = true;
            if (create) return success();
            item.etag = "stale";
            return remember(item, false);
        }
        if (!r.ok()) return requestFailed(r, QUrl(item.url));
        item.etag = r.etag;
        item.component = text;
        ++m_summary.sent;
        return remember(item);
    }

    QList<CalDavList> m_lists;
    std::shared_ptr<Database> m_db;
    SqliteRecordStore m_records;
    DavClient &m_client;
    QDateTime m_now;
    QHash<QString, Task> m_tasks;
    QHash<QString, Subtask> m_subtasks;
    QList<Tag> m_tags;
    QHash<QString, Item> m_items;        // by address
    QHash<QString, QString> m_byRecord;  // "kind:id" -> address
    QSet<QString> m_samples;
    QSet<QString> m_savedTasks;  // written here this pass, for the summary
    QSet<QString> m_savedSubtasks;
    PassSummary m_summary;
    bool m_listAgain = false;  // a write met a newer version: list the collection again next time
};

}  // namespace

Result<PassSummary> runCalDavPass(const QString &databasePath, const QString &password,
                                  const QDateTime &now) {
    auto db = Database::open(databasePath);
    if (!db) return failure(db.error());
    CalDavState state(*db.value());
    auto account = state.account();
    if (!account) return failure(account.error());
    if (!account.value()) return failure(QStringLiteral("not connected"));
    DavClient client(account.value()->user, password);
    Pass pass(db.value(), client, now, account.value()->lists);
    return pass.run();
}

}  // namespace vantrel
