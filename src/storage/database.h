#pragma once

#include "result.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace vantrel {

// What a write statement answers.
struct ExecResult {
    qint64 rowsAffected = 0;
    qint64 lastInsertId = 0;
};

// One row of a running SELECT, read by column index. Valid only inside the
// callback of Database::forEach.
class Row {
public:
    // A value's stored type, as SQLite orders them: NULL before numbers,
    // numbers before text, text before blobs.
    enum class Type { Null, Integer, Real, Text, Blob };

    explicit Row(sqlite3_stmt *stmt) : m_stmt(stmt) {}

    [[nodiscard]] int columnCount() const;
    [[nodiscard]] QString columnName(int i) const;
    [[nodiscard]] bool isNull(int i) const;
    [[nodiscard]] Type type(int i) const;     // Null for a missing column
    [[nodiscard]] QString text(int i) const;  // "" for NULL
    [[nodiscard]] std::optional<QString> optText(int i) const;
    [[nodiscard]] qint64 integer(int i, qint64 fallback = 0) const;  // fallback for NULL
    [[nodiscard]] std::optional<qint64> optInteger(int i) const;
    // The value with its stored type: qint64, double, QString, QByteArray or a null QVariant.
    [[nodiscard]] QVariant value(int i) const;
    // Index of a column by name, -1 when the result has no such column.
    [[nodiscard]] int indexOf(const char *name) const;
    // The stored text's UTF-8 bytes, valid until the next step.
    [[nodiscard]] std::string_view bytes(int i) const;

private:
    sqlite3_stmt *m_stmt;
};

// One column's texts while a SELECT runs: a text that came before (a date,
// a time, an owner's id) is handed out again as the same shared copy,
// neither decoded nor allocated a second time. Remembers at most
// `capacity` distinct texts; after that only a text equal to the previous
// row's is shared.
class TextCache {
public:
    explicit TextCache(std::size_t capacity = 4096) : m_capacity(capacity) {}

    [[nodiscard]] QString text(const Row &row, int i);  // "" for NULL
    [[nodiscard]] std::optional<QString> optText(const Row &row, int i);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::size_t m_capacity;
    std::unordered_map<std::string, QString, Hash, std::equal_to<>> m_texts;
    // The previous row's text, the one most often repeated.
    std::string m_lastBytes;
    QString m_last;
    bool m_hasLast = false;
};

// A SQLite connection. Foreign keys are enforced, the journal is WAL and a
// busy timeout lets two processes share the file without "database is
// locked" errors. Statements take positional parameters $1, $2, ... bound in
// order from `values` (a null QVariant binds NULL). Errors carry SQLite's own
// text.
class Database {
public:
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating folder and file when missing) and checks, before
    // anything is written, that the file really is a readable SQLite database:
    // a file of other bytes, a truncated database or a directory of that name
    // is refused and left exactly as it was.
    static Result<std::shared_ptr<Database>> open(const QString &path);

    Result<ExecResult> exec(const QString &sql, const QVariantList &values = {});
    // Rows in query order, each keyed by column name; NULL as a null QVariant.
    Result<QList<QVariantMap>> select(const QString &sql, const QVariantList &values = {});
    // Streams the rows to `onRow` without building maps (the fast path for full loads).
    Status forEach(const QString &sql, const QVariantList &values,
                   const std::function<void(const Row &)> &onRow);

    // Runs `body` inside BEGIN IMMEDIATE ... COMMIT, so a transaction that
    // reads before it writes holds the write lock from its start. Rolls back
    // when `body` fails. Inside an open transaction `body` simply runs.
    Status transaction(const std::function<Status()> &body);
    [[nodiscard]] bool inTransaction() const;

    // Hands back the memory of cached pages not in use (the next read of
    // them goes to the file, or the system's file cache).
    void releaseCache();

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] sqlite3 *handle() const { return m_db; }

    static constexpr int BusyTimeoutMs = 10000;

private:
    Database(sqlite3 *db, QString path) : m_db(db), m_path(std::move(path)) {}

    Result<sqlite3_stmt *> prepare(const QString &sql, bool *cached);
    void release(const QString &sql, sqlite3_stmt *stmt, bool cached);
    Status bind(sqlite3_stmt *stmt, const QVariantList &values);
    Error lastError() const;

    sqlite3 *m_db = nullptr;
    QString m_path;
    // Prepared statements kept for reuse; a statement in use is taken out of
    // the cache, so a nested call with the same text prepares its own.
    QHash<QString, sqlite3_stmt *> m_cache;
};

}  // namespace vantrel
