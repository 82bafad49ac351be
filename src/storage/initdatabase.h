#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

namespace vantrel {

class Database;
class PageStorage;

// Start-up of local storage: opens the database at `dbPath`, creates the
// tables and upgrades those of earlier versions, and seeds a new database
// with the sample set. Answers the open database, or null when it cannot be
// opened or set up; then page storage takes over (its first-start steps have
// run) and the file is left as it was. Never fails towards the caller.
std::shared_ptr<Database> initDatabase(const QString &dbPath, PageStorage &pages, const QDateTime &now);

// The first start on page storage: the tombstone key is created when
// missing, and the sample set is written when there is no project key yet
// (an empty project list is the user's and is left alone).
void initPageStorage(PageStorage &pages, const QDateTime &now);

// Creates the six tables and runs the upgrade statements; for tools that
// build databases (benchmarks, fixtures). False with the error on failure.
bool createSchema(Database &db, QString *error = nullptr);

}  // namespace vantrel
