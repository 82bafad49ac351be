#pragma once

#include <QObject>

#include <memory>

namespace vantrel {

// Alt+Space, system-wide, for the life of the process. Key repeat is folded
// away: holding the keys emits `pressed` once.
class GlobalShortcut : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // false when the desktop refused (another program, or another copy of
    // this one, holds the keys); the reason has been logged.
    virtual bool registerShortcut() = 0;

Q_SIGNALS:
    void pressed();
};

// The implementation for the running platform (X11, Windows), or null where
// there is none (Wayland, offscreen).
std::unique_ptr<GlobalShortcut> createGlobalShortcut();

// Key-repeat filter shared by the platform implementations. X11 without
// detectable auto-repeat reports a held key as release/press pairs with the
// same timestamp; with it, as repeated presses. Both fold into one press.
class KeyRepeatFilter {
public:
    // true when this press is a new one the program should act on.
    bool press(unsigned long timestamp);
    void release(unsigned long timestamp);

private:
    bool m_held = false;
    bool m_released = false;
    unsigned long m_lastRelease = 0;
};

}  // namespace vantrel
