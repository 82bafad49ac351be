#pragma once

#include <QTextStream>

#include <optional>

namespace vantrel {

class AppStore;
class CloudAccount;
class SyncEngine;

// Exit status of `vantrel sync` when nobody is signed in (or no cloud is
// configured, so nobody can be).
inline constexpr int CliNotSignedIn = 3;

// `vantrel sync [--full]`: one synchronisation pass for the user signed in
// on this data folder (`full`: every record sent and every row read).
// Prints one summary line; exits 0 when the pass completed, 1 when it
// failed, CliNotSignedIn when nobody is signed in.
int runSyncCommand(QTextStream &out, QTextStream &err, bool full = false);

// The passes of `engine` from its construction on, for a command that
// reports them as `vantrel sync` does.
class PassReport {
public:
    PassReport(SyncEngine &engine, AppStore &store, CloudAccount &account);

    // Waits until no pass runs any more (one asked for during the last
    // included), starting one first when `start`, and until the keychain has
    // taken any session renewed meanwhile; then prints sync's line:
    // "synced: ..." on `out` and CliOk when the last pass completed, the
    // reason on `err` and CliFailed when not (or when none ran).
    int finish(QTextStream &out, QTextStream &err, bool start);

private:
    SyncEngine &m_engine;
    AppStore &m_store;
    CloudAccount &m_account;
    std::optional<bool> m_lastPass;
};

}  // namespace vantrel
