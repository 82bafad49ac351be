#pragma once

// The desktop program's side of CalDAV, run on a worker thread: connecting,
// and a round of sync, which carries the lists made, renamed or removed here
// to the server, runs the pass, and works out what the pass changed in the
// records so the interface's store can take just that.

#include "caldavsync.h"
#include "recordstore.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantrel {

// The keychain entry of the server's password (the command line uses it too).
inline const QString CalDavPasswordKey = QStringLiteral("caldav-password");

// Why a connection was refused, in the terms the user is told.
enum class ConnectProblem {
    None,
    BadAddress,     // not an http or https address
    Insecure,       // plain HTTP to another machine would carry the password
    NoAnswer,       // nothing answered at that address
    NotCalDav,      // something answered, but no CalDAV server
    WrongPassword,  // the server refused the user name or password
    NoTaskList,     // a CalDAV server without a list that holds tasks
    Keychain,       // the password could not be kept
    Storage,        // the database could not be written
};

struct ConnectOutcome {
    ConnectProblem problem = ConnectProblem::None;
    QString detail;  // the technical text, for the log (never a password)
    QList<CalDavList> lists;
};

// What a failed discovery means for the user; `answered` tells whether
// anything answered HTTP at the address.
ConnectProblem connectProblemOf(const Discovery &found, bool answered);

// Finds the server's lists at `address` (on the calling thread, which waits).
ConnectOutcome discoverAccount(const QString &address, const QString &user, const QString &password);

// Stores the account and its lists in the database at `databasePath`. The
// projects already here stay local: only those made while connected become
// lists on the server.
Status storeAccount(const QString &databasePath, const QString &address, const QString &user,
                    const QList<CalDavList> &lists);

// Forgets the server: its tracking goes, the records stay.
Status forgetAccount(const QString &databasePath);

// What the interface's store held when the round began.
struct RecordSnapshot {
    QList<Project> projects;
    QList<Tag> tags;
    QList<Task> tasks;
    QList<Subtask> subtasks;
    QList<Attachment> attachments;  // without their content
};

// The records that differ between `before` and what `records` holds now:
// those written (as they are now) and those removed.
Result<RecordChanges> changesSince(const RecordSnapshot &before, RecordStore &records);

struct RoundRequest {
    QString databasePath;
    QString password;
    QDateTime now;
    RecordSnapshot before;
    // Lists whose project was deleted here: true when the user asked to
    // delete the list on the server too.
    QHash<QString, bool> removedLists;
};

struct RoundOutcome {
    bool ok = false;
    QString problem;  // technical, for the log and the status line's short reason
    PassSummary summary;
    RecordChanges changes;
    QStringList stayLocal;     // projects made here that the server would not take as lists
    QStringList createdLists;  // lists made on the server for projects made here
};

// One round: the list changes, then the pass, then what changed.
RoundOutcome runRound(const RoundRequest &request);

// The recurrence rule (RRULE text) the server keeps for a task that the
// records cannot hold, from the component last fetched for it; none when the
// task has no such rule or is not on the server. A stand-in until the
// engine keeps such rules itself.
std::optional<QString> serverOnlyRule(Database &db, const QString &taskId);

}  // namespace vantrel
