#pragma once

namespace vantrel {

class AppStore;
class AppWindows;
class CloudAccount;
class DesktopHost;
class TestControl;
class Tray;

// The desktop tests' commands on the control socket:
//   windows          the two windows' state as JSON
//   tray <id>        the tray menu's item, as if chosen
//   tray-icon        the tray icon's screen rectangle as JSON
//   tasks            the titles in the store's task list as JSON
//   check-reminders  one reminder check now
//   deep-links       the addresses handed over by later starts, as JSON
//   menu             "visible" while the tray menu is open, else "hidden"
//   hide <label>     hides a window as the interface does
//   close-main       closes the main window as its close button does
//   item <name>      the screen rectangle of the main window's first shown
//                    item of that object name as JSON ({} when none)
void addTestCommands(TestControl &control, AppWindows &windows, Tray &tray, AppStore &store,
                     DesktopHost &host, bool hasShortcut);

// The account's commands; alerts are recorded instead of shown, and the
// sign-in's browser address is kept instead of opened:
//   alerts           the texts of the alerts so far, as JSON
//   sign-in          the sidebar's sign-in gesture
//   sync             the sidebar's sync button
//   opened           the addresses the sign-in would have opened, as JSON
//   account          the sidebar's account area as JSON
void addCloudTestCommands(TestControl &control, CloudAccount &account, AppWindows &windows,
                          DesktopHost &host);

}  // namespace vantrel
