#pragma once

#include "result.h"

#include <QString>

namespace vantrel {

// The desktop entry that starts the program and receives korvel:// links.
// `appPath` is the absolute path of the desktop program.
[[nodiscard]] QString desktopEntryText(const QString &appPath, bool withIcon);

// Writes com.vantrel.app.desktop into $XDG_DATA_HOME/applications (default
// ~/.local/share), installs the icon when it is at hand, makes the entry the
// handler of x-scheme-handler/korvel and refreshes the desktop database when
// xdg-mime and update-desktop-database exist. Answers the entry's path.
Result<QString> registerDesktopEntry();

}  // namespace vantrel
