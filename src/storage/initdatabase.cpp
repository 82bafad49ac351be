#include "initdatabase.h"

#include "database.h"
#include "pagestorage.h"
#include "sampledata.h"
#include "storagelog.h"
#include "synctracking.h"

namespace vantrel {

namespace {

const char *const CreateFirstTables[] = {
    "CREATE TABLE IF NOT EXISTS projects (id TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT, icon TEXT, "
    "parent_id TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS tags (id TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT, "
    "created_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS tasks (id TEXT PRIMARY KEY, title TEXT NOT NULL, description TEXT, due_date "
    "TEXT, "
    "due_time TEXT, priority INTEGER DEFAULT 0, status INTEGER DEFAULT 0, project_id TEXT, "
    "pomodoro_count INTEGER DEFAULT 0, recurrence TEXT DEFAULT 'none', recurrence_interval INTEGER DEFAULT "
    "1, "
    "recurrence_end_date TEXT, reminder_1 INTEGER, reminder_2 INTEGER, "
    "created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
    "FOREIGN KEY (project_id) REFERENCES projects(id) ON DELETE SET NULL)",
};

// Columns that databases of earlier versions lack. Each fails once its
// column exists, which is expected and ignored.
const char *const UpgradeStatements[] = {
    "ALTER TABLE tasks ADD COLUMN due_time TEXT;",
    "ALTER TABLE tasks ADD COLUMN pomodoro_count INTEGER DEFAULT 0;",
    "ALTER TABLE tasks ADD COLUMN recurrence TEXT DEFAULT 'none';",
    "ALTER TABLE tasks ADD COLUMN recurrence_interval INTEGER DEFAULT 1;",
    "ALTER TABLE tasks ADD COLUMN recurrence_end_date TEXT;",
    "ALTER TABLE tasks ADD COLUMN reminder_1 INTEGER;",
    "ALTER TABLE tasks ADD COLUMN reminder_2 INTEGER;",
    "ALTER TABLE projects ADD COLUMN parent_id TEXT;",
};

const char *const CreateLastTables[] = {
    "CREATE TABLE IF NOT EXISTS subtasks (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, title TEXT NOT NULL, "
    "status INTEGER DEFAULT 0, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
    "FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS attachments (id TEXT PRIMARY KEY, task_id TEXT NOT NULL, name TEXT NOT NULL, "
    "type TEXT, size INTEGER, content TEXT, created_at DATETIME DEFAULT CURRENT_TIMESTAMP, "
    "FOREIGN KEY (task_id) REFERENCES tasks(id) ON DELETE CASCADE)",
    // The attachments are listed by creation time, which is stored after the
    // content: without the index every listing reads every file's content.
    // Equal times come out in rowid order, as from a sort.
    "CREATE INDEX IF NOT EXISTS attachments_created_at ON attachments (created_at)",
    "CREATE TABLE IF NOT EXISTS deleted_records (id INTEGER PRIMARY KEY AUTOINCREMENT, table_name TEXT NOT "
    "NULL, "
    "record_id TEXT NOT NULL, deleted_at DATETIME DEFAULT CURRENT_TIMESTAMP)",
};

Status runAll(Database &db, const auto &statements) {
    for (const char *sql : statements) {
        if (auto r = db.exec(QString::fromLatin1(sql)); !r) return failure(r.error());
    }
    return success();
}

Status setUpSchema(Database &db) {
    if (auto st = runAll(db, CreateFirstTables); !st) return st;
    for (const char *sql : UpgradeStatements) (void)db.exec(QString::fromLatin1(sql));
    if (Status st = runAll(db, CreateLastTables); !st) return st;
    return SyncTracking::createSchema(db);
}

// The file's user_version records how far its set-up went: from 1 on, the
// sample set has been offered once, and a database the user emptied stays
// empty. A file from before the mark that holds anything at all (projects,
// tags, tasks, subtasks, attachments or unsent tombstones) counts as seeded.
// Decided and seeded inside one write transaction, so two processes starting
// on the same new file seed it once.
constexpr int SeededVersion = 1;

Status readVersion(Database &db, qint64 &version) {
    return db.forEach(QStringLiteral("PRAGMA user_version"), {},
                      [&](const Row &row) { version = row.integer(0); });
}

Status seedIfNew(Database &db, PageStorage &pages, const QDateTime &now) {
    // The common case, a file set up before, is answered without taking the
    // write lock: a command that only reads never waits for a writer.
    qint64 version = 0;
    if (Status st = readVersion(db, version); !st || version >= SeededVersion) return st;
    return db.transaction([&]() -> Status {
        auto st = readVersion(db, version);
        if (!st) return st;
        if (version >= SeededVersion) return success();
        const auto holdsData = [&](bool &any) {
            return db.forEach(
                QStringLiteral("SELECT EXISTS (SELECT 1 FROM projects) OR EXISTS (SELECT 1 FROM tags) "
                               "OR EXISTS (SELECT 1 FROM tasks) OR EXISTS (SELECT 1 FROM subtasks) "
                               "OR EXISTS (SELECT 1 FROM attachments) "
                               "OR EXISTS (SELECT 1 FROM deleted_records)"),
                {}, [&](const Row &row) { any = row.integer(0) != 0; });
        };
        bool any = false;
        if (st = holdsData(any); !st) return st;
        if (!any) {
            seedSampleData(&db, pages, now);
            // A seeding that wrote nothing at all is tried again at the next start.
            if (st = holdsData(any); !st) return st;
            if (!any) return success();
        }
        if (auto r = db.exec(QStringLiteral("PRAGMA user_version = %1").arg(SeededVersion)); !r)
            return failure(r.error());
        return success();
    });
}

}  // namespace

bool createSchema(Database &db, QString *error) {
    const Status st = setUpSchema(db);
    if (!st && error) *error = st.error();
    return st.ok();
}

void initPageStorage(PageStorage &pages, const QDateTime &now) {
    qCInfo(lcStorage).noquote() << "Utilizzo di localStorage per la persistenza (fallback mock).";
    if (!pages.getItem(QStringLiteral("korvel_deleted_records"))) {
        if (auto st = pages.setArray(QStringLiteral("korvel_deleted_records"), {}); !st)
            qCWarning(lcStorage).noquote() << st.error();
    }
    if (!pages.getItem(QStringLiteral("korvel_projects"))) seedSampleData(nullptr, pages, now);
}

std::shared_ptr<Database> initDatabase(const QString &dbPath, PageStorage &pages, const QDateTime &now) {
    auto opened = Database::open(dbPath);
    Status st = opened ? setUpSchema(*opened.value()) : Status(failure(opened.error()));
    if (st) st = seedIfNew(*opened.value(), pages, now);
    if (st) {
        qCInfo(lcStorage).noquote() << "Database SQLite nativo inizializzato con successo.";
        return opened.value();
    }
    qCWarning(lcStorage).noquote() << "Errore durante l'inizializzazione del DB nativo:" << st.error();
    initPageStorage(pages, now);
    return nullptr;
}

}  // namespace vantrel
