#pragma once

// Two-way sync of the tasks with a CalDAV server (RFC 4791): each task list
// on the server is a project here, the default list the Inbox. The tracking
// lives in tables of its own beside the records (caldav_account,
// caldav_lists, caldav_items), apart from the hosted cloud's.
//
// A pass runs in straight code on the thread that calls it (a worker), with
// its own database connection and its own network client. Local changes are
// found by writing each task onto the component last fetched for it: what
// the mapping would change is what changed here, so a change stays pending
// until the server has taken it, and nothing needs a hook in the record
// actions. Deletions here are the tracked components whose record is gone.

#include "records.h"
#include "recordstore.h"
#include "result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace vantrel {

class Database;
class DavClient;

struct CalDavList {
    QString url;
    QString name;
    OptText projectId;  // none: the Inbox (the default list)
    QString syncToken;  // the collection's sync token (or CTag) at the last pass
};

struct CalDavAccount {
    QString url;
    QString user;
    OptText lastSyncedAt;  // ISO 8601, UTC
    QList<CalDavList> lists;
};

// The tracking tables of one database.
class CalDavState {
public:
    explicit CalDavState(Database &db) : m_db(db) {}

    Status createTables();
    Result<std::optional<CalDavAccount>> account();
    // Connects: the account and its lists, each list but the first getting a
    // project of its name (an existing list keeps its project).
    Status connect(const QString &url, const QString &user, const QList<CalDavList> &lists);
    // Forgets the server: the tracking goes, the records stay.
    Status forget();
    // The tasks whose recurrence rule the records cannot hold (FREQ=YEARLY,
    // BYMONTHDAY, COUNT...): task id -> the RRULE as the server has it. Such
    // a task reads as `custom` (every rough period of the rule) with the date
    // of its open occurrence; the rule is read-only here, and completing the
    // task completes that occurrence only. For showing the rule beside the task.
    Result<QHash<QString, QString>> serverRules();

private:
    Database &m_db;
};

// The task lists found from a server root (by /.well-known/caldav, the
// current user's principal and its calendar home) or a collection's address.
struct Discovery {
    QList<CalDavList> lists;
    bool refused = false;  // the server turned the user name or password down
    QString problem;
};
Discovery discoverLists(DavClient &client, const QUrl &url);

struct PassSummary {
    int received = 0;  // tasks and subtasks written here from the server
    int sent = 0;      // written to the server
    int deletedHere = 0;
    int deletedThere = 0;
    int conflicts = 0;
    QStringList conflictTitles;  // the title each resolved conflict kept
    qint64 bytesSent = 0;
    qint64 bytesReceived = 0;
    // The records the pass wrote here (tasks, subtasks, new tags) and the ids
    // it removed, for AppStore::applyRecordChanges on the interface thread.
    // Projects come only with a connect; after a failed pass, reload.
    RecordChanges changes;

    [[nodiscard]] QString text() const;
};

// One pass over every list of the account in the database at `databasePath`.
// A request that fails ends the pass: what the server confirmed is kept,
// everything else stays pending for the next one. Runs in straight code on
// the calling thread, which must be a worker with an event loop of its own (a
// QThread): it opens its own database connection and network client, and
// waits for each answer. One pass at a time per database.
Result<PassSummary> runCalDavPass(const QString &databasePath, const QString &password, const QDateTime &now);

}  // namespace vantrel
