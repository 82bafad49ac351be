/*
 * Runs one synchronisation round between the local database and a CalDAV server, and sets up or
 * forgets the account behind it. A round has three steps in a fixed order: ListChanges carries
 * project changes to the server's lists, runCalDavPass does the pass itself, and changesSince
 * compares the tables with the caller's earlier snapshot to report what is different. The
 * caldav_lists table ties lists to projects, while caldav_local_projects names the projects that
 * are not to become lists. Both outlast a round, so each round starts from what the last one
 * recorded.
 */
#include "caldavround.h"

#include "database.h"
#include "davclient.h"
#include "icalmapping.h"
#include "sqliterecordstore.h"

#include <QLoggingCategory>
#include <QSet>
#include <QUuid>

#include <libical/ical.h>

namespace vantrel {

Q_LOGGING_CATEGORY(lcCalDavRound, "vantrel.caldav")

namespace {

// Projects that stay on this machine only: those here when the account was
// connected, and those the server would not take as lists.
const QString LocalProjectsTable = QStringLiteral("caldav_local_projects");

// Can be called again at any time: an existing table and its rows are left as they are.
Status createLocalProjects(Database &db) {
    if (auto r = db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS caldav_local_projects "
                                        "(project_id TEXT PRIMARY KEY)"));
        !r)
        return failure(r.error());
    return success();
}

Result<bool> tableExists(Database &db, const QString &name) {
    auto rows =
        db.select(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = $1"), {name});
    if (!rows) return failure(rows.error());
    return !rows.value().isEmpty();
}

// Marks every project that no list stands for as local.
Status markUnlistedLocal(Database &db) {
    // The IS NOT NULL in the query below is needed: a single NULL in the subquery would make NOT
    // IN true for no project at all, and nothing would be marked. OR IGNORE lets projects already
    // marked pass.
    if (Status s = createLocalProjects(db); !s) return s;
    if (auto r =
            db.exec(QStringLiteral("INSERT OR IGNORE INTO caldav_local_projects (project_id) SELECT id FROM "
                                   "projects WHERE id NOT IN "
                                   "(SELECT project_id FROM caldav_lists WHERE project_id IS NOT NULL)"));
        !r)
        return failure(r.error());
    return success();
}

Result<std::shared_ptr<Database>> openDatabase(const QString &path) {
    return Database::open(path);
}

// Answers that makeList takes as a lasting no to creating lists, and not as a reason to fail the
// round.
bool refusedList(int status) {
    return status == 403 || status == 405 || status == 501 || status == 507;
}

// A status of 0 means that no HTTP answer came, so the transport's error text is used instead.
// User info is cut from the URL to keep a name or password out of the message.
QString requestProblem(const DavResponse &r, const QUrl &url) {
    const QString what = r.status ? QStringLiteral("answered %1").arg(r.status) : r.error;
    return QStringLiteral("%1 %2").arg(url.toString(QUrl::RemoveUserInfo), what);
}

// Escapes the characters that would break the hand-built XML bodies, so a project called "A & B"
// still gives well-formed XML.
QByteArray xmlText(const QString &text) {
    return text.toHtmlEscaped().toUtf8();
}

// Lists made, renamed and removed here, carried to the server before the
// pass, so that the pass finds every list where the projects say it is.
class ListChanges {
public:
    ListChanges(Database &db, DavClient &client, RoundOutcome &out)
        : m_db(db), m_client(client), m_out(out) {}

    // Works from the lists as they were when the account was read. Those tied to a project are
    // removed or renamed first, then a list is made for each project that has none and isn't
    // local. The first error ends the run; changes already made stay, and the next round goes on
    // from them.
    Status run(const CalDavAccount &account, const QHash<QString, bool> &removed) {
        if (account.lists.isEmpty()) return success();
        auto present = tableExists(m_db, LocalProjectsTable);
        if (!present) return failure(present.error());
        // Connected by the command line: the projects here now stay local.
        if (!present.value()) {
            // Without this, the last loop would create a server list for each project that was
            // here before the account was connected.
            if (Status s = markUnlistedLocal(m_db); !s) return s;
        }
        // The store wants a shared pointer, but the database belongs to the caller. The empty
        // deleter keeps the store from destroying it.
        SqliteRecordStore records(std::shared_ptr<Database>(&m_db, [](Database *) {}));
        auto projects = records.getProjects();
        if (!projects) return failure(projects.error());
        QHash<QString, Project> byId;
        for (const Project &p : std::as_const(projects.value())) byId.insert(p.id, p);
        auto local = m_db.select(QStringLiteral("SELECT project_id FROM caldav_local_projects"));
        if (!local) return failure(local.error());
        QSet<QString> localIds;
        for (const QVariantMap &row : local.value())
            localIds.insert(row.value(QStringLiteral("project_id")).toString());

        QSet<QString> listed;
        // Starts at 1 because the first list stands for the Inbox and not for a project, so it is
        // never renamed or removed here.
        for (qsizetype i = 1; i < account.lists.size(); ++i) {
            const CalDavList &l = account.lists.at(i);
            if (!l.projectId) continue;
            const auto project = byId.constFind(*l.projectId);
            if (project == byId.cend()) {
                // The project is gone here. The list is deleted on the server only if the caller's
                // map says so for this URL; a URL not in the map counts as false and the server
                // keeps its list.
                if (Status s = removeList(l, removed.value(l.url, false)); !s) return s;
                continue;
            }
            listed.insert(project->id);
            if (project->name != l.name) {
                if (Status s = renameList(l, project->name); !s) return s;
            }
        }
        // The calendar home: where the server keeps its lists, the first's parent.
        const QUrl home = QUrl(account.lists.first().url).resolved(QUrl(QStringLiteral("..")));
        qsizetype position = account.lists.size();
        for (const Project &p : std::as_const(projects.value())) {
            // Local projects are skipped, which is also how a project the server once refused is
            // not offered again in each round.
            if (listed.contains(p.id) || localIds.contains(p.id)) continue;
            if (Status s = makeList(home, p, position++); !s) return s;
        }
        return success();
    }

private:
    Status removeList(const CalDavList &l, bool onServer) {
        if (onServer) {
            const DavResponse r = m_client.send("DELETE", QUrl(l.url));
            // 404 counts as done, since the list is already gone. On any other error the local
            // rows stay untouched, so the next round finds the same list without a project and
            // tries again.
            if (!r.ok() && r.status != 404) return failure(requestProblem(r, QUrl(l.url)));
        }
        // Kept on the server: its tasks, now in the Inbox here, follow them
        // to the first list at the pass.
        return m_db.transaction([&]() -> Status {
            if (auto q = m_db.exec(QStringLiteral("DELETE FROM caldav_lists WHERE url = $1"), {l.url}); !q)
                return failure(q.error());
            // The item rows are dropped only along with the server's list. For a kept list they
            // must stay, as they are what still links its tasks to the server.
            if (onServer) {
                if (auto q =
                        m_db.exec(QStringLiteral("DELETE FROM caldav_items WHERE list_url = $1"), {l.url});
                    !q)
                    return failure(q.error());
            }
            return success();
        });
    }

    Status renameList(const CalDavList &l, const QString &name) {
        const QByteArray body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?><d:propertyupdate xmlns:d=\"DAV:\">"
            "<d:set><d:prop><d:displayname>" +
            xmlText(name) + "</d:displayname></d:prop></d:set></d:propertyupdate>";
        const DavResponse r = m_client.send("PROPPATCH", QUrl(l.url), body,
                                            {{"Content-Type", "application/xml; charset=utf-8"}});
        // Stops before the new name is stored, so run() sees the difference again in the next
        // round and repeats the request.
        if (r.status == 0 || r.status >= 500) return failure(requestProblem(r, QUrl(l.url)));
        // A server that keeps its own name keeps it; the list is still this project's.
        if (!r.ok()) qCInfo(lcCalDavRound) << "[CalDAV] the server kept the list's name:" << r.status;
        // The project's name is stored even when the server turned it down. Otherwise the two
        // names would differ in each round and the same request would be sent every time.
        if (auto q =
                m_db.exec(QStringLiteral("UPDATE caldav_lists SET name = $1 WHERE url = $2"), {name, l.url});
            !q)
            return failure(q.error());
        return success();
    }

    Status makeList(const QUrl &home, const Project &p, qsizetype position) {
        // The path is a random UUID and not the project's name, so two projects with the same name
        // get separate lists and no character in a name can upset the URL.
        QUrl url = home.resolved(QUrl(QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/'));
        const QByteArray body =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<c:mkcalendar xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:caldav\"><d:set><d:prop>"
            "<d:displayname>" +
            xmlText(p.name) +
            "</d:displayname><c:supported-calendar-component-set><c:comp name=\"VTODO\"/>"
            "</c:supported-calendar-component-set></d:prop></d:set></c:mkcalendar>";
        const DavResponse r =
            m_client.send("MKCALENDAR", url, body, {{"Content-Type", "application/xml; charset=utf-8"}});
        // A 409 that refused() does not claim lands here and the project becomes local. A 500, or
        // no answer at all, goes on to the check below and fails the round, leaving the project to
        // be tried again.
        if (refusedList(r.status) || (r.status >= 400 && r.status < 500 && !r.refused())) {
            // This server makes no lists for us: the project stays here.
            if (auto q = m_db.exec(
                    QStringLiteral("INSERT OR IGNORE INTO caldav_local_projects (project_id) VALUES ($1)"),
                    {p.id});
                !q)
                return failure(q.error());
            m_out.stayLocal.append(p.name);
            return success();
        }
        if (!r.ok()) return failure(requestProblem(r, url));
        // Written only after the server has accepted the list. From then on the row makes run()
        // treat the project as listed.
        if (auto q = m_db.exec(QStringLiteral("INSERT INTO caldav_lists (url, name, project_id, position) "
                                              "VALUES ($1, $2, $3, $4)"),
                               {url.toString(QUrl::FullyEncoded), p.name, p.id, position});
            !q)
            return failure(q.error());
        m_out.createdLists.append(p.name);
        return success();
    }

    // These are borrowed from runRound, where they are declared before this object and so outlive
    // it.
    Database &m_db;
    DavClient &m_client;
    RoundOutcome &m_out;
};

// The store keeps a record it saved as it saved it: without the time the
// database gave it, and with empty notes where a read finds none. Neither
// alone is a change.
template <typename T>
bool sameRecord(T a, T b) {
    // Both records are taken by value, so clearing fields here does not touch the caller's lists.
    a.created_at.reset();
    b.created_at.reset();
    if constexpr (std::is_same_v<T, Task>) {
        for (Task *t : {&a, &b}) {
            if (t->description && t->description->isEmpty()) t->description.reset();
        }
    }
    return a == b;
}

template <typename T>
void diff(const QList<T> &before, const QList<T> &now, QList<T> &written, QSet<QString> &removed) {
    // Holds pointers into before, which must not change during the call. With A and B before, and
    // a changed A and a new C now, written gets A and C, and removed gets B.
    QHash<QString, const T *> old;
    old.reserve(before.size());
    for (const T &r : before) old.insert(r.id, &r);
    for (const T &r : now) {
        // take() also removes the entry, and gives a null pointer for an id that was not there
        // before. What remains in old after the loop is what has disappeared.
        const T *was = old.take(r.id);
        if (!was || !sameRecord(*was, r)) written.append(r);
    }
    for (auto it = old.cbegin(); it != old.cend(); ++it) removed.insert(it.key());
}

}  // namespace

// The order of the tests decides the answer: a refusal comes before all else, and success needs
// both an empty problem and at least one list.
ConnectProblem connectProblemOf(const Discovery &found, bool answered) {
    if (found.refused) return ConnectProblem::WrongPassword;
    if (found.problem.isEmpty() && !found.lists.isEmpty()) return ConnectProblem::None;
    if (!answered) return ConnectProblem::NoAnswer;
    // Compared word for word with the text that discovery puts in problem, so the two strings must
    // be changed together.
    if (found.problem == QLatin1String("the server has no task list")) return ConnectProblem::NoTaskList;
    return ConnectProblem::NotCalDav;
}

ConnectOutcome discoverAccount(const QString &address, const QString &user, const QString &password) {
    ConnectOutcome out;
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) {
        out.problem = ConnectProblem::BadAddress;
        return out;
    }
    // Tested before the client exists, so for an address turned down here the password is never
    // sent.
    if (!safeAddress(url)) {
        out.problem = ConnectProblem::Insecure;
        return out;
    }
    DavClient client(user, password);
    const Discovery found = discoverLists(client, url);
    // Whether anything answered HTTP at all tells "no server" from "not CalDAV".
    bool answered = found.refused || !found.lists.isEmpty();
    // The extra request is made only when discovery gave no sign of an answer. Any status will do,
    // even 404, because it shows that an HTTP server is there.
    if (!answered) answered = client.send("OPTIONS", url).status != 0;
    out.problem = connectProblemOf(found, answered);
    out.detail = found.problem;
    out.lists = found.lists;
    return out;
}

Status storeAccount(const QString &databasePath, const QString &address, const QString &user,
                    const QList<CalDavList> &lists) {
    auto db = openDatabase(databasePath);
    if (!db) return failure(db.error());
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    CalDavState state(*db.value());
    // Must come before the marking below, which reads caldav_lists to see which projects have a
    // list.
    if (Status s = state.connect(url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded), user, lists); !s)
        return s;
    return db.value()->transaction([&]() -> Status {
        if (Status s = createLocalProjects(*db.value()); !s) return s;
        // Marks left from an earlier account are cleared first, or projects that now have a list
        // would still count as local. Clearing and marking share a transaction so that neither
        // takes effect alone.
        if (auto r = db.value()->exec(QStringLiteral("DELETE FROM caldav_local_projects")); !r)
            return failure(r.error());
        return markUnlistedLocal(*db.value());
    });
}

Status forgetAccount(const QString &databasePath) {
    auto db = openDatabase(databasePath);
    if (!db) return failure(db.error());
    CalDavState state(*db.value());
    if (Status s = state.forget(); !s) return s;
    // The table is dropped and not just emptied, because ListChanges::run takes a missing table as
    // the sign that the projects have yet to be marked.
    if (auto r = db.value()->exec(QStringLiteral("DROP TABLE IF EXISTS caldav_local_projects")); !r)
        return failure(r.error());
    return success();
}

// Reads each table again and compares it with the snapshot by id. Any read that fails gives an
// error instead of a partial result, which could pass for "nothing changed".
Result<RecordChanges> changesSince(const RecordSnapshot &before, RecordStore &records) {
    RecordChanges c;
    auto projects = records.getProjects();
    if (!projects) return failure(projects.error());
    diff(before.projects, projects.value(), c.projects, c.removedProjects);
    auto tags = records.getTags();
    if (!tags) return failure(tags.error());
    diff(before.tags, tags.value(), c.tags, c.removedTags);
    auto tasks = records.getTasks();
    if (!tasks) return failure(tasks.error());
    diff(before.tasks, tasks.value(), c.tasks, c.removedTasks);
    auto subtasks = records.getSubtasks();
    if (!subtasks) return failure(subtasks.error());
    diff(before.subtasks, subtasks.value(), c.subtasks, c.removedSubtasks);
    // A pass writes no attachment; it only takes those of a task it removes.
    auto attachments = records.getAttachmentsWithoutContent();
    if (!attachments) return failure(attachments.error());
    QList<Attachment> unchanged;
    // The list named unchanged only takes what diff would report as written. It is dropped, and
    // the removed ids alone are kept.
    diff(before.attachments, attachments.value(), unchanged, c.removedAttachments);
    return c;
}

// Returns the recurrence rule that readTodo reports as foreign in the task's stored calendar text.
// A task that isn't tracked, a text that doesn't parse and a task without such a rule all give
// nullopt.
std::optional<QString> serverOnlyRule(Database &db, const QString &taskId) {
    std::optional<QString> rule;
    const Status read = db.forEach(
        QStringLiteral("SELECT component FROM caldav_items WHERE kind = 'task' AND record_id = $1 LIMIT 1"),
        {taskId}, [&](const Row &row) {
            auto calendar = parseCalendar(row.text(0).toUtf8());
            if (!calendar) return;
            icalcomponent *todo =
                icalcomponent_get_first_component(calendar.value().get(), ICAL_VTODO_COMPONENT);
            if (!todo) return;
            auto fields = readTodo(todo);
            if (fields && fields.value().foreignRule) rule = *fields.value().foreignRule;
        });
    if (!read) return std::nullopt;  // no tracking table: never connected
    return rule;
}

RoundOutcome runRound(const RoundRequest &request) {
    RoundOutcome out;
    {
        // The inner block closes this connection and ends the list work before the pass, which is
        // given the path and not this handle.
        auto db = openDatabase(request.databasePath);
        if (!db) {
            out.problem = db.error();
            return out;
        }
        CalDavState state(*db.value());
        auto account = state.account();
        // Two cases share this exit: the account could not be read, or it was read and there is
        // none. The problem text tells them apart.
        if (!account || !account.value()) {
            out.problem = account ? QStringLiteral("not connected") : account.error();
            return out;
        }
        DavClient client(account.value()->user, request.password);
        ListChanges lists(*db.value(), client, out);
        // A failure here skips the pass, since the lists might no longer match the projects it
        // relies on.
        if (Status s = lists.run(*account.value(), request.removedLists); !s) {
            out.problem = s.error();
            return out;
        }
    }
    auto pass = runCalDavPass(request.databasePath, request.password, request.now);
    if (!pass) {
        out.problem = pass.error();
    } else {
        out.ok = true;
        out.summary = pass.value();
    }
    // What changed, whether the pass ended or not: what it wrote is here.
    auto db = openDatabase(request.databasePath);
    // If the changes can't be read, the round counts as failed even after a pass that ended well,
    // because the caller would not learn what is now different in the database.
    if (!db) {
        out.ok = false;
        out.problem = db.error();
        return out;
    }
    SqliteRecordStore records(db.value());
    auto changes = changesSince(request.before, records);
    if (!changes) {
        out.ok = false;
        out.problem = changes.error();
        return out;
    }
    out.changes = std::move(changes).value();
    return out;
}

}  // namespace vantrel
