// Alt+Space on X11: a passive key grab on the root window through Qt's own
// xcb connection, read back by a native event filter.
#include "globalshortcut.h"

#ifdef VANTREL_HAVE_X11

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcShortcut, "vantrel.shortcut")

namespace vantrel {

namespace {

// The keysym is layout independent, while a grab needs a keycode, so registerShortcut() translates
// it for the current keyboard.
constexpr xcb_keysym_t KeysymSpace = 0x0020;
// Lock (Caps Lock) and Mod2 (Num Lock) must not stop the shortcut, so each is
// grabbed with every combination of them.
constexpr std::array<uint16_t, 4> IgnoredModifierSets = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                         XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr uint16_t Alt = XCB_MOD_MASK_1;

// registerShortcut() grabs the key and installs the object as an event filter; nativeEventFilter()
// then turns key events into pressed(), and the destructor undoes both steps.
class X11GlobalShortcut final : public GlobalShortcut, public QAbstractNativeEventFilter {
public:
    X11GlobalShortcut(xcb_connection_t *connection) : m_conn(connection) {}

    ~X11GlobalShortcut() override {
        // A failed registration has already released its grabs and installed no filter, so there
        // is nothing to undo.
        if (m_registered) {
            qApp->removeNativeEventFilter(this);
            for (uint16_t extra : IgnoredModifierSets) xcb_ungrab_key(m_conn, m_keycode, m_root, Alt | extra);
            // Ungrab requests may still sit in xcb's output buffer; the flush sends them now.
            xcb_flush(m_conn);
        }
    }

    bool registerShortcut() override {
        const xcb_setup_t *setup = xcb_get_setup(m_conn);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (!screens.rem) {
            qCWarning(lcShortcut) << "Alt+Space not registered: no X screen";
            return false;
        }
        m_root = screens.data->root;

        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_conn);
        xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, KeysymSpace) : nullptr;
        // Stays 0 when the lookup finds nothing. X keycodes start at 8, so the test for 0 below
        // covers each failed step.
        if (codes) m_keycode = codes[0];
        std::free(codes);
        if (symbols) xcb_key_symbols_free(symbols);
        if (m_keycode == 0) {
            qCWarning(lcShortcut) << "Alt+Space not registered: the keyboard has no Space key";
            return false;
        }

        // X matches a grab's modifiers exactly: with Caps Lock on the press carries Alt | Lock,
        // which a grab for Alt alone would miss.
        for (uint16_t extra : IgnoredModifierSets) {
            // owner_events off: the press and its release are always reported
            // on the root window, even while one of our own windows has the focus.
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_conn, 0, m_root, Alt | extra, m_keycode,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's answer, so a refused grab is known before the filter is
            // installed.
            if (xcb_generic_error_t *error = xcb_request_check(m_conn, cookie)) {
                qCWarning(lcShortcut) << "Alt+Space not registered: the keys are held by another program"
                                      << "(X error" << error->error_code << ")";
                std::free(error);
                // Earlier combinations may already be grabbed. Ungrabbing one that this client
                // does not hold has no effect, so all of them can be released.
                for (uint16_t undo : IgnoredModifierSets)
                    xcb_ungrab_key(m_conn, m_keycode, m_root, Alt | undo);
                xcb_flush(m_conn);
                return false;
            }
        }
        qApp->installNativeEventFilter(this);
        m_registered = true;
        return true;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit only marks events sent by another client, so it is masked off before
        // comparing.
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
        // Key releases share the layout of key presses, so one cast serves both.
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->detail != m_keycode || key->event != m_root) return false;
        if (type == XCB_KEY_PRESS) {
            if ((key->state & Alt) && m_repeat.press(key->time)) Q_EMIT pressed();
        } else {
            // Alt is not tested here because it may be let go before Space.
            m_repeat.release(key->time);
        }
        // Returning true keeps Qt from processing the event further.
        return true;
    }

private:
    xcb_connection_t *m_conn;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_keycode = 0;
    bool m_registered = false;
    KeyRepeatFilter m_repeat;
};

}  // namespace

// Returns null when Qt is not running on X11, so the caller must check the result.
std::unique_ptr<GlobalShortcut> createGlobalShortcut() {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) {
        qCInfo(lcShortcut) << "No X11 display: Alt+Space is not available";
        return nullptr;
    }
    return std::make_unique<X11GlobalShortcut>(x11->connection());
}

}  // namespace vantrel

#endif  // VANTREL_HAVE_X11
