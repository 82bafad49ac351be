// Linked into every test program: the zone, the locale and the headless
// platform are pinned before main, so a test behaves the same run directly as
// under ctest. A test about another zone sets TZ itself and calls tzset().

#include <cstdlib>
#include <ctime>

namespace {

const bool pinned = [] {
    setenv("TZ", "Europe/Rome", 1);
    tzset();
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // a developer may ask for a real window
    return true;
}();

}  // namespace
