#include "globalshortcut.h"

namespace vantrel {

bool KeyRepeatFilter::press(unsigned long timestamp) {
    if (m_held) return false;
    m_held = true;
    // A press stamped with the very moment of the last release is the
    // server's synthetic repeat, not the user pressing again.
    return !(m_released && timestamp == m_lastRelease);
}

void KeyRepeatFilter::release(unsigned long timestamp) {
    m_held = false;
    m_released = true;
    m_lastRelease = timestamp;
}

#if !defined(Q_OS_WIN) && !defined(VANTREL_HAVE_X11)
std::unique_ptr<GlobalShortcut> createGlobalShortcut() {
    return nullptr;
}
#endif

}  // namespace vantrel
