/*
 * Keeps named text values as the members of one JSON object on disk and reads that file afresh for
 * each call, so nothing is cached in memory between calls. Changes all pass through update(),
 * which takes the lock file, reads the store, lets a callback edit the object and then replaces
 * the file. Plain reads take no lock and see whichever file was last put in place. Arrays are
 * stored as compact JSON text inside the outer object, and editArrays() gives its callback an
 * ArrayEdit that loads them on demand and notes which ones changed.
 */
#include "pagestorage.h"

#include "storagelog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>
#include <QSaveFile>
#include <QThread>

namespace vantrel {

namespace {

QString arrayText(const QJsonArray &value) {
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
}

// Record keys hold their array as JSON text.
Result<QJsonArray> arrayOf(const QJsonObject &items, const QString &key) {
    // Only a missing key is Undefined and reads as empty. A stored null, a bare JSON array or an
    // empty text ends in the failure below, so a value of the wrong form is reported, not taken
    // for "no records".
    const QJsonValue v = items.value(key);
    if (v.isUndefined()) return QJsonArray();
    if (v.isString()) {
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &err);
        if (err.error == QJsonParseError::NoError && doc.isArray()) return doc.array();
    }
    return failure(QStringLiteral("the stored value of \"%1\" is not a JSON array").arg(key));
}

// Waits for the file's lock. QLockFile's own wait doubles its pause up to
// seconds between tries, so with many writers at once a waiting one can miss
// every free moment and give up: tries often instead.
bool takeLock(QLockFile &lock) {
    constexpr qint64 WaitMs = 30000;
    QElapsedTimer waited;
    waited.start();
    while (!lock.tryLock(0)) {
        // Retrying helps only while someone else holds the lock. Another error, such as a folder
        // that cannot be written, ends the wait at once.
        if (lock.error() != QLockFile::LockFailedError || waited.elapsed() >= WaitMs) return false;
        QThread::msleep(5);
    }
    return true;
}

}  // namespace

Result<QJsonArray *> ArrayEdit::array(const QString &key) {
    auto found = m_arrays.find(key);
    if (found == m_arrays.end()) {
        auto read = arrayOf(m_items, key);
        if (!read) return failure(read.error());
        const QJsonArray stored = std::move(read).value();
        // Stores two copies: the first stays as read for the comparison in editArrays(), the
        // second is the one the caller edits.
        found = m_arrays.emplace(key, std::make_pair(stored, stored)).first;
    }
    // Entries of a std::map do not move, so this pointer stays valid while further keys are
    // loaded. Asking for the same key again gives the array with its edits so far.
    return &found->second.second;
}

PageStorage::PageStorage(QString filePath) : m_path(std::move(filePath)) {}

Result<QJsonObject> PageStorage::read() const {
    QFile file(m_path);
    if (!file.exists()) return QJsonObject();
    if (!file.open(QIODevice::ReadOnly))
        return failure(QStringLiteral("cannot read %1: %2").arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A blank file counts as an empty store, like a missing one; without this the parser would
    // report it as broken.
    if (bytes.trimmed().isEmpty()) return QJsonObject();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return failure(QStringLiteral("%1 is not a valid store file (%2); it is left as it is")
                           .arg(m_path, err.error != QJsonParseError::NoError
                                            ? err.errorString()
                                            : QStringLiteral("not a JSON object")));
    return doc.object();
}

Status PageStorage::update(const std::function<Status(QJsonObject &)> &change) {
    const QFileInfo info(m_path);
    if (!QDir().mkpath(info.absolutePath()))
        return failure(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    QLockFile lock(m_path + QStringLiteral(".lock"));
    // Taken before read() and held until `lock` goes out of scope after the commit. A `change`
    // must not call setItem() or another writer of this store, as that would wait for the lock
    // held here.
    if (!takeLock(lock)) return failure(QStringLiteral("%1 is locked by another process").arg(m_path));

    auto current = read();
    if (!current) return failure(current.error());
    QJsonObject items = std::move(current).value();
    // A failing change leaves before the output is opened, so the file on disk stays untouched.
    if (auto st = change(items); !st) return st;

    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly))
        return failure(QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString()));
    const QByteArray bytes = QJsonDocument(items).toJson(QJsonDocument::Indented);
    // QSaveFile writes to a temporary file, and commit() puts it in place of the store. After a
    // short write commit() is not reached and the old file remains.
    if (out.write(bytes) != bytes.size() || !out.commit())
        return failure(QStringLiteral("cannot write %1: %2").arg(m_path, out.errorString()));
    return success();
}

std::optional<QString> PageStorage::getItem(const QString &key) const {
    auto items = read();
    if (!items) {
        // The caller gets the same empty result for an unreadable store as for a missing key, so
        // the log is where the difference shows. getArray() returns the error instead.
        qCWarning(lcStorage).noquote() << items.error();
        return std::nullopt;
    }
    const QJsonValue v = items.value().value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (v.isString()) return v.toString();
    // Written by hand as a JSON value rather than text: hand back its text.
    return QString::fromUtf8(QJsonDocument::fromVariant(v.toVariant()).toJson(QJsonDocument::Compact));
}

Status PageStorage::setItem(const QString &key, const QString &value) {
    return update([&](QJsonObject &items) {
        items.insert(key, value);
        return success();
    });
}

Status PageStorage::removeItem(const QString &key) {
    return update([&](QJsonObject &items) {
        items.remove(key);
        return success();
    });
}

Result<QJsonArray> PageStorage::getArray(const QString &key) const {
    auto items = read();
    if (!items) return failure(items.error());
    return arrayOf(items.value(), key);
}

Status PageStorage::setArray(const QString &key, const QJsonArray &value) {
    return setItem(key, arrayText(value));
}

Status PageStorage::editArrays(const std::function<Status(ArrayEdit &)> &change) {
    return update([&](QJsonObject &items) {
        ArrayEdit edit(items);
        if (auto st = change(edit); !st) return st;
        for (const auto &[key, value] : edit.m_arrays) {
            // Arrays that were only read, or changed back to what they were, keep their stored
            // text.
            if (value.second != value.first) items.insert(key, arrayText(value.second));
        }
        return success();
    });
}

}  // namespace vantrel
