#pragma once

// Shared set-up of the storage tests: a temporary folder holding a real
// database file and a page-storage file.

#include "database.h"
#include "initdatabase.h"
#include "pagestorage.h"
#include "recordstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vantrel::test {

inline QDateTime at(int y, int m, int d, int h = 10, int min = 0) {
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

struct Folder {
    QTemporaryDir dir;
    PageStorage pages{dir.path() + QStringLiteral("/pagestorage.json")};

    [[nodiscard]] QString dbPath() const { return dir.path() + QStringLiteral("/korvel.db"); }

    // A set-up database with no rows.
    std::shared_ptr<Database> emptyDatabase() {
        auto db = Database::open(dbPath());
        if (!db || !createSchema(*db.value())) qFatal("cannot create the test database");
        return db.value();
    }
};

// One column of every row of a query, as text, in query order.
inline QStringList column(Database &db, const QString &sql, const QVariantList &values = {}) {
    QStringList out;
    auto st = db.forEach(sql, values,
                         [&](const Row &r) { out << (r.isNull(0) ? QStringLiteral("<null>") : r.text(0)); });
    if (!st) qFatal("query failed: %s", qPrintable(st.error()));
    return out;
}

inline QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace vantrel::test
