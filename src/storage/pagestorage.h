#pragma once

#include "result.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace vantrel {

// The record keys one change of PageStorage::editArrays works on, read from
// the store as it is under the lock.
class ArrayEdit {
public:
    // The array of `key` to read or change; a missing key is an empty array,
    // a key that does not hold an array is an error.
    Result<QJsonArray *> array(const QString &key);

private:
    friend class PageStorage;
    explicit ArrayEdit(const QJsonObject &items) : m_items(items) {}

    const QJsonObject &m_items;
    // The keys asked for: as read, and as changed since.
    std::map<QString, std::pair<QJsonArray, QJsonArray>> m_arrays;
};

// The persistent key-value store of the interface: the language
// ("korvel_language"), the time of the last sync ("korvel_last_synced") and,
// when the database cannot be opened, the six record keys. Values are text.
// The whole store lives in one JSON file that is replaced atomically on every
// write, so a crash never leaves half a store behind.
class PageStorage {
public:
    // `filePath` is the store's file; it is created on the first write.
    explicit PageStorage(QString filePath);

    [[nodiscard]] std::optional<QString> getItem(const QString &key) const;
    Status setItem(const QString &key, const QString &value);
    Status removeItem(const QString &key);

    // A key holding a JSON array of records. A missing key reads as an empty
    // array; a key whose value is not a JSON array is an error and is never
    // repaired or overwritten silently.
    Result<QJsonArray> getArray(const QString &key) const;
    Status setArray(const QString &key, const QJsonArray &value);
    // Reads, lets `change` edit and writes back record keys under the lock,
    // all in one replace of the file: a change that reads a key before it
    // writes it never loses another process's write in between. Nothing is
    // written when `change` fails.
    Status editArrays(const std::function<Status(ArrayEdit &)> &change);

    [[nodiscard]] const QString &filePath() const { return m_path; }

private:
    // The store as it is on disk now: another process may have written since.
    [[nodiscard]] Result<QJsonObject> read() const;
    // Reads, lets `change` edit, writes back; under a lock file so two
    // processes never lose each other's keys.
    Status update(const std::function<Status(QJsonObject &)> &change);

    QString m_path;
};

}  // namespace vantrel
