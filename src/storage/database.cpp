/*
 * Runs SQL text over one SQLite connection and turns result columns into Qt values. exec and
 * select are layers over forEach, which gets a statement from prepare, fills it through bind,
 * steps it row by row and hands it back through release. A Row holds just the statement pointer,
 * so it reads whichever row the last step produced. TextCache sits on top of Row and shares
 * repeated strings between rows. Failures come back as values, and SQLite's message has to be
 * fetched before another call on the connection replaces it.
 */
#include "database.h"

#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

namespace vantrel {

// ---- Row ----

int Row::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

QString Row::columnName(int i) const {
    return QString::fromUtf8(sqlite3_column_name(m_stmt, i));
}

// A negative index, as indexOf gives for an absent column, counts as NULL, so text and optText
// accept that result unchecked.
bool Row::isNull(int i) const {
    return i < 0 || sqlite3_column_type(m_stmt, i) == SQLITE_NULL;
}

Row::Type Row::type(int i) const {
    if (i < 0) return Type::Null;
    switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return Type::Integer;
        case SQLITE_FLOAT:
            return Type::Real;
        case SQLITE_TEXT:
            return Type::Text;
        case SQLITE_BLOB:
            return Type::Blob;
        default:
            return Type::Null;
    }
}

QString Row::text(int i) const {
    if (isNull(i)) return {};
    // The text is fetched before the byte count: the call may first convert a number to UTF-8, and
    // the count then belongs to that text. A stored 42 reads as "42", 2 bytes.
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, i));
}

std::optional<QString> Row::optText(int i) const {
    if (isNull(i)) return std::nullopt;
    return text(i);
}

// Returns a view into SQLite's own buffer, not a copy. NULL and a negative index give an empty
// view, just as stored empty text does, so a caller who must tell them apart asks isNull first.
std::string_view Row::bytes(int i) const {
    if (i < 0) return {};
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
    return data ? std::string_view(data, std::size_t(sqlite3_column_bytes(m_stmt, i))) : std::string_view();
}

QString TextCache::text(const Row &row, int i) {
    if (row.isNull(i)) return {};
    const std::string_view bytes = row.bytes(i);
    // The flag keeps an empty text in the first row from passing as a repeat of the initial, empty
    // m_lastBytes. A NULL row returns earlier and leaves the remembered text in place.
    if (m_hasLast && m_lastBytes == bytes) return m_last;
    // Once the map is full it is neither extended nor searched. With capacity 2 and rows a, b, a,
    // the third text is decoded again.
    if (m_texts.size() < m_capacity) {
        auto it = m_texts.find(bytes);
        if (it == m_texts.end())
            it = m_texts.emplace(std::string(bytes), QString::fromUtf8(bytes.data(), qsizetype(bytes.size())))
                     .first;
        m_last = it->second;
    } else {
        // Mostly distinct texts (every record's own time): only a run of
        // equal ones, as an ordered read gives them, is still shared.
        m_last = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }
    // The bytes must be copied, because the view they come from dies with the next step.
    m_lastBytes.assign(bytes);
    m_hasLast = true;
    return m_last;
}

std::optional<QString> TextCache::optText(const Row &row, int i) {
    if (row.isNull(i)) return std::nullopt;
    return text(row, i);
}

// The fallback also covers a missing column and text that is not a whole number, since optInteger
// answers nothing for those.
qint64 Row::integer(int i, qint64 fallback) const {
    return optInteger(i).value_or(fallback);
}

std::optional<qint64> Row::optInteger(int i) const {
    if (i < 0) return std::nullopt;
    switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_stmt, i);
        case SQLITE_FLOAT:
            // The conversion drops the fraction towards zero: 2.9 becomes 2 and -2.9 becomes -2.
            return qint64(sqlite3_column_double(m_stmt, i));
        default: {
            bool ok = false;
            // Text and blobs end up here. " 42 " gives 42, while "4x" gives no value.
            const qint64 n = text(i).trimmed().toLongLong(&ok);
            return ok ? std::optional<qint64>(n) : std::nullopt;
        }
    }
}

// Expects an index below columnCount; -1 is not screened here as it is in type.
QVariant Row::value(int i) const {
    switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(m_stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_stmt, i));
        case SQLITE_TEXT:
            return QVariant(text(i));
        case SQLITE_BLOB:
            // QByteArray takes its own copy, so the value outlives the row.
            return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(m_stmt, i)),
                                       sqlite3_column_bytes(m_stmt, i)));
        default:
            return {};
    }
}

// Compares names case-sensitively from the left and stops at the first match, so of two columns
// with the same name the earlier one is found.
int Row::indexOf(const char *name) const {
    const int n = columnCount();
    for (int i = 0; i < n; ++i) {
        if (qstrcmp(sqlite3_column_name(m_stmt, i), name) == 0) return i;
    }
    return -1;
}

// ---- Database ----

namespace {

constexpr int MaxCachedStatements = 64;

Error sqliteError(sqlite3 *db, int rc) {
    // With a handle, the connection's own message is used and rc is ignored; rc matters only when
    // opening produced no handle.
    if (db) return failure(QString::fromUtf8(sqlite3_errmsg(db)));
    return failure(QString::fromUtf8(sqlite3_errstr(rc)));
}

}  // namespace

Database::~Database() {
    // Cached statements are finalized first, as SQLite keeps a closed connection alive for as long
    // as it has open statements.
    for (sqlite3_stmt *stmt : std::as_const(m_cache)) sqlite3_finalize(stmt);
    sqlite3_close_v2(m_db);
}

Result<std::shared_ptr<Database>> Database::open(const QString &path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return failure(QStringLiteral("%1 is not a database file").arg(path));
    if (!QDir().mkpath(info.absolutePath()))
        return failure(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));

    sqlite3 *raw = nullptr;
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use one Database
    // at the same time.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message is read before closing, since it belongs to the handle. A failed open can
        // still leave a handle that needs closing.
        Error e = sqliteError(raw, rc);
        sqlite3_close_v2(raw);
        return e;
    }
    // From here the shared pointer owns the handle, and the early returns below close it through
    // the destructor.
    std::shared_ptr<Database> db(new Database(raw, path));
    sqlite3_extended_result_codes(raw, 1);
    // Set before the first query, so that even the probe below waits for a lock held by another
    // process.
    sqlite3_busy_timeout(raw, BusyTimeoutMs);

    // Read before anything is written: a file that is not a database (random
    // bytes) answers "file is not a database", a database cut short answers
    // "database disk image is malformed". Either way nothing has touched it.
    if (auto probe = db->exec(QStringLiteral("SELECT count(*) FROM sqlite_master")); !probe)
        return failure(probe.error());

    // SQLite keeps this setting per connection, not in the file, so it is needed at each open;
    // without it ON DELETE clauses may have no effect.
    if (auto fk = db->exec(QStringLiteral("PRAGMA foreign_keys = ON")); !fk) return failure(fk.error());
    // WAL lets a reader and a writer in two processes work side by side. A
    // file that cannot switch (read-only folder) keeps its journal; its
    // writes then fail with SQLite's own error.
    (void)db->exec(QStringLiteral("PRAGMA journal_mode = WAL"));
    (void)db->exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // SQLite's own page cache size (2 MiB) is kept on purpose. A full load
    // reads each page once, sorts the long tables itself, and hands the
    // cache back when it is done (releaseCache), so a larger cache would only
    // cost page faults, and leave holes among the records just read that the
    // allocator cannot give back to the system.
    return db;
}

void Database::releaseCache() {
    sqlite3_db_release_memory(m_db);
}

Error Database::lastError() const {
    return sqliteError(m_db, SQLITE_ERROR);
}

// The caller gets sole use of the statement and must return it through release with the same sql
// and the same cached flag.
Result<sqlite3_stmt *> Database::prepare(const QString &sql, bool *cached) {
    if (auto it = m_cache.find(sql); it != m_cache.end()) {
        sqlite3_stmt *stmt = it.value();
        m_cache.erase(it);
        *cached = true;
        return stmt;
    }
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    const int rc =
        sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) {
        // After a failed prepare stmt is null and finalizing it does nothing, so the error message
        // is still there for lastError.
        sqlite3_finalize(stmt);
        return lastError();
    }
    // Text holding only blanks or comments compiles without an error but yields no statement.
    if (!stmt) return failure(QStringLiteral("empty statement"));
    // Only blanks may follow the first statement: "SELECT 1; " passes, "SELECT 1; SELECT 2" is
    // refused instead of running just its first half.
    if (tail && !QByteArray(tail).trimmed().isEmpty()) {
        sqlite3_finalize(stmt);
        return failure(QStringLiteral("only one statement can be run at a time"));
    }
    *cached = m_cache.size() < MaxCachedStatements;
    return stmt;
}

// When a nested call with the same text has already put its statement into the cache, the outer
// one finds the slot taken and is finalized. Resetting ends the statement's hold on its locks, and
// clearing drops the bound values.
void Database::release(const QString &sql, sqlite3_stmt *stmt, bool cached) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (cached && !m_cache.contains(sql))
        m_cache.insert(sql, stmt);
    else
        sqlite3_finalize(stmt);
}

Status Database::bind(sqlite3_stmt *stmt, const QVariantList &values) {
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        // "$3" (or "?3", ":3") takes values[2]; a bare "?" takes its position.
        int index = i - 1;
        // SQLite numbers named parameters by first appearance, so the number has to come from the
        // name. In "$2, $1" parameter 1 is called "$2" and takes values[1].
        if (const char *name = sqlite3_bind_parameter_name(stmt, i)) {
            bool ok = false;
            const int n = QByteArray(name + 1).toInt(&ok);
            if (!ok || n < 1)
                return failure(QStringLiteral("unsupported parameter %1").arg(QString::fromUtf8(name)));
            index = n - 1;
        }
        int rc = SQLITE_OK;
        // A parameter beyond the end of the list binds NULL, and surplus values are ignored.
        const QVariant v = index < values.size() ? values.at(index) : QVariant();
        switch (v.typeId()) {
            case QMetaType::UnknownType:
            case QMetaType::Nullptr:
                rc = sqlite3_bind_null(stmt, i);
                break;
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
                rc = sqlite3_bind_int64(stmt, i, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, i, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once; b is gone before the
                // statement is stepped.
                rc = sqlite3_bind_blob64(stmt, i, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                if (v.isNull()) {
                    rc = sqlite3_bind_null(stmt, i);
                    break;
                }
                const QByteArray b = v.toString().toUtf8();
                // SQLite binds a null pointer as NULL, so empty text is passed as "" to stay text.
                rc = sqlite3_bind_text64(stmt, i, b.isEmpty() ? "" : b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
        }
        if (rc != SQLITE_OK) return lastError();
    }
    return success();
}

Status Database::forEach(const QString &sql, const QVariantList &values,
                         const std::function<void(const Row &)> &onRow) {
    bool cached = false;
    auto prepared = prepare(sql, &cached);
    if (!prepared) return failure(prepared.error());
    sqlite3_stmt *stmt = prepared.value();
    if (auto bound = bind(stmt, values); !bound) {
        release(sql, stmt, cached);
        return bound;
    }
    const Row row(stmt);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (onRow) onRow(row);
    }
    Status result = success();
    // Rows delivered before an error have already reached onRow. The message is taken before
    // release resets the statement.
    if (rc != SQLITE_DONE) result = lastError();
    release(sql, stmt, cached);
    return result;
}

Result<ExecResult> Database::exec(const QString &sql, const QVariantList &values) {
    if (auto st = forEach(sql, values, nullptr); !st) return failure(st.error());
    // Both figures belong to the connection: after a statement such as BEGIN or CREATE TABLE they
    // still describe an earlier write.
    return ExecResult{qint64(sqlite3_changes64(m_db)), qint64(sqlite3_last_insert_rowid(m_db))};
}

Result<QList<QVariantMap>> Database::select(const QString &sql, const QVariantList &values) {
    QList<QVariantMap> rows;
    QStringList names;
    auto st = forEach(sql, values, [&](const Row &row) {
        const int n = row.columnCount();
        if (names.isEmpty()) {
            for (int i = 0; i < n; ++i) names << row.columnName(i);
        }
        QVariantMap map;
        // Columns that share a name share one key, and the rightmost value wins.
        for (int i = 0; i < n; ++i) map.insert(names.at(i), row.value(i));
        rows << map;
    });
    if (!st) return failure(st.error());
    return rows;
}

bool Database::inTransaction() const {
    return sqlite3_get_autocommit(m_db) == 0;
}

Status Database::transaction(const std::function<Status()> &body) {
    // A nested body that fails is not rolled back here; its caller has to pass the failure on for
    // the outermost call to undo the work.
    if (inTransaction()) return body();
    if (auto begin = exec(QStringLiteral("BEGIN IMMEDIATE")); !begin) return failure(begin.error());
    Status result = body();
    if (result) {
        if (auto commit = exec(QStringLiteral("COMMIT")); !commit) result = failure(commit.error());
    }
    // A failed COMMIT can leave the transaction open, while some errors make SQLite roll back by
    // itself, hence the check. The first error is the one returned.
    if (!result && inTransaction()) (void)exec(QStringLiteral("ROLLBACK"));
    return result;
}

}  // namespace vantrel
