#pragma once

#include <QString>

namespace vantrel {

// Desktop notifications as the engine sees them. The desktop host implements
// it (freedesktop notifications over D-Bus, tray messages on Windows); tests
// record what was sent.
class Notifier {
public:
    virtual ~Notifier() = default;
    // Whether notifications are permitted now.
    [[nodiscard]] virtual bool isPermissionGranted() = 0;
    // Asks for permission; answers a permission state, "granted" when permitted.
    virtual QString requestPermission() = 0;
    virtual void notify(const QString &title, const QString &body) = 0;
};

}  // namespace vantrel
