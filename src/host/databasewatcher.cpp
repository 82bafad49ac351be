/*
 * Polls a version number on a timer and emits changed() when it differs from the last one seen.
 * start() takes the baseline, check() compares and moves it, and resume() decides whether writes
 * made during a pause are reported.
 */
#include "databasewatcher.h"

#include "database.h"

namespace vantrel {

DatabaseWatcher::DatabaseWatcher(std::function<std::optional<qint64>()> probe, QObject *parent)
    : QObject(parent), m_probe(std::move(probe)) {
    connect(&m_timer, &QTimer::timeout, this, &DatabaseWatcher::check);
}

void DatabaseWatcher::start(int intervalMs) {
    m_last = m_probe();
    m_timer.start(intervalMs);
}

void DatabaseWatcher::resume(bool othersWrote) {
    m_paused = false;
    if (!othersWrote) m_last = m_probe();
}

void DatabaseWatcher::check() {
    if (m_paused) return;
    const std::optional<qint64> now = m_probe();
    // A failed read keeps m_last, so a change is still noticed at the next good read.
    if (!now) return;
    const bool moved = m_last && *now != *m_last;
    m_last = now;
    if (moved) Q_EMIT changed();
}

std::function<std::optional<qint64>()> DatabaseWatcher::dataVersionProbe(Database &db) {
    // The probe holds a reference, so db must outlive it.
    return [&db]() -> std::optional<qint64> {
        std::optional<qint64> version;
        const Status read = db.forEach(QStringLiteral("PRAGMA data_version"), {},
                                       [&version](const Row &row) { version = row.integer(0); });
        if (!read) return std::nullopt;
        return version;
    };
}

}  // namespace vantrel
