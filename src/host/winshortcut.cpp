// Alt+Space on Windows: RegisterHotKey without key repeat, read back from
// WM_HOTKEY by a native event filter.
#include "globalshortcut.h"

#ifdef Q_OS_WIN

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <windows.h>

Q_LOGGING_CATEGORY(lcShortcut, "vantrel.shortcut")

namespace vantrel {

namespace {

constexpr int HotKeyId = 0x5641;  // any id unique within the process

class WinGlobalShortcut final : public GlobalShortcut, public QAbstractNativeEventFilter {
public:
    ~WinGlobalShortcut() override {
        if (m_registered) {
            qApp->removeNativeEventFilter(this);
            UnregisterHotKey(nullptr, HotKeyId);
        }
    }

    bool registerShortcut() override {
        // MOD_NOREPEAT: holding the keys sends one WM_HOTKEY.
        if (!RegisterHotKey(nullptr, HotKeyId, MOD_ALT | MOD_NOREPEAT, VK_SPACE)) {
            qCWarning(lcShortcut) << "Alt+Space not registered: error" << GetLastError();
            return false;
        }
        qApp->installNativeEventFilter(this);
        m_registered = true;
        return true;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "windows_generic_MSG") return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_HOTKEY || msg->wParam != HotKeyId) return false;
        Q_EMIT pressed();
        return true;
    }

private:
    bool m_registered = false;
};

}  // namespace

std::unique_ptr<GlobalShortcut> createGlobalShortcut() {
    return std::make_unique<WinGlobalShortcut>();
}

}  // namespace vantrel

#endif  // Q_OS_WIN
