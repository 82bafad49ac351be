#pragma once

#include "result.h"

#include <QString>

namespace vantrel {

// "Start at login": an XDG autostart entry, com.vantrel.app.desktop in
// $XDG_CONFIG_HOME/autostart (default ~/.config/autostart), that starts the
// desktop program hidden in the tray at the start of the session.

// The entry's path.
[[nodiscard]] QString autostartEntryPath();
// The entry's text: it runs `vantrel-app --hidden` when the program is on
// PATH (TryExec: desktops skip it otherwise).
[[nodiscard]] QString autostartEntryText();

// Whether the entry is there and not switched off (Hidden=true, or GNOME's
// X-GNOME-Autostart-enabled=false, which the desktop's own settings write).
[[nodiscard]] bool autostartEnabled();
// Writes the entry (on) or removes it (off). Removing an entry that is not
// there succeeds. The error names the file and the system's reason.
Status setAutostart(bool enabled);

}  // namespace vantrel
