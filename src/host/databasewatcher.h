#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace vantrel {

class Database;

// Notices changes that other processes (the command line, another copy of
// the program) commit to the database file, so the running program can
// reload without a restart. SQLite's data_version changes on a connection
// exactly when another connection has committed; this connection's own writes
// leave it be, and the sync worker's (a connection of its own) are looked past.
class DatabaseWatcher : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 2000;

    // `probe` answers the current data_version, or nothing when it cannot be
    // read (then the check is skipped).
    explicit DatabaseWatcher(std::function<std::optional<qint64>()> probe, QObject *parent = nullptr);

    // Takes the current version as seen and checks from then on.
    void start(int intervalMs = DefaultIntervalMs);
    // No checks until the next start (a writer of this process commits on
    // a connection of its own meanwhile).
    void stop() { m_timer.stop(); }
    // One check now; emits `changed` when the version moved since the last one.
    void check();
    // This process writes from a connection of its own for a while (the
    // sync worker): no check until `resume`, which looks past those writes
    // unless another connection committed meanwhile (then the next check
    // reports the change).
    void pause() { m_paused = true; }
    void resume(bool othersWrote);

    // The probe for a connection: PRAGMA data_version.
    static std::function<std::optional<qint64>()> dataVersionProbe(Database &db);

Q_SIGNALS:
    void changed();

private:
    std::function<std::optional<qint64>()> m_probe;
    std::optional<qint64> m_last;
    bool m_paused = false;
    QTimer m_timer;
};

}  // namespace vantrel
