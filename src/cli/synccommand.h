#pragma once

#include <QTextStream>

namespace vantrel {

// Exit status of `vantrel sync` when nobody is signed in (or no cloud is
// configured, so nobody can be).
inline constexpr int CliNotSignedIn = 3;

// `vantrel sync [--full]`: one synchronisation pass for the user signed in
// on this data folder (`full`: every record sent and every row read).
// Prints one summary line; exits 0 when the pass completed, 1 when it
// failed, CliNotSignedIn when nobody is signed in.
int runSyncCommand(QTextStream &out, QTextStream &err, bool full = false);

}  // namespace vantrel
