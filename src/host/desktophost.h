#pragma once

#include "hostservices.h"

#include <QVariantMap>

#include <functional>
#include <memory>

class QQuickWindow;

namespace vantrel {

class AppWindows;
class SaveDialog;

// Everything the host offers the interface. QML reaches it as the singleton
// `Host`; C++ callers use the HostServices interface.
class DesktopHost final : public HostServices {
    Q_OBJECT
public:
    DesktopHost(std::unique_ptr<Notifier> notifier, std::unique_ptr<SaveDialog> dialog, QStringList deepLinks,
                QObject *parent = nullptr);
    ~DesktopHost() override;

    // Set once the windows exist; until then hideWindow does nothing and no
    // dialog shows.
    void setWindows(AppWindows *windows) { m_windows = windows; }
    // Replaces the message dialog (tests).
    void setMessageSink(std::function<void(const QString &, const QString &)> sink) {
        m_messageSink = std::move(sink);
    }

    [[nodiscard]] Notifier &notifier() const { return *m_notifier; }

    // HostServices
    void saveBackupFile(const QString &content, const QString &defaultFilename, SaveDone done) override;
    void chooseBackupFile() override;
    QString greet(const QString &name) override;
    // The XDG autostart entry.
    [[nodiscard]] bool startAtLogin() const override;
    void setStartAtLogin(bool on) override;
    Status openUrl(const QString &url) override;
    [[nodiscard]] QStringList currentDeepLinks() const override;
    void hideWindow(const QString &label) override;
    void showMessage(const QString &title, const QString &text) override;
    // The same, and `closed` once the user closed it.
    void showMessage(const QString &title, const QString &text, const std::function<void()> &closed);
    // The window dialogs open over: the main window, shown again (and built
    // again after the user closed it) when it is not on the screen. Null
    // before the windows exist.
    [[nodiscard]] QQuickWindow *dialogOwner() const;

    // Notifier
    [[nodiscard]] bool isPermissionGranted() override;
    QString requestPermission() override;
    void notify(const QString &title, const QString &body) override;

    // Hands addresses from another start to the interface.
    void receiveDeepLinks(const QStringList &urls);

private:
    std::unique_ptr<Notifier> m_notifier;
    std::unique_ptr<SaveDialog> m_dialog;
    QStringList m_deepLinks;
    AppWindows *m_windows = nullptr;
    std::function<void(const QString &, const QString &)> m_messageSink;
};

}  // namespace vantrel
