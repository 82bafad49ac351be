#pragma once

#include "hostconfig.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QQmlEngine;
class QQuickItem;
class QQuickView;
class QQuickWindow;

namespace vantrel {

// The program's two windows, "main" and "quick-add", on one QML engine.
// Both are created at start: "main" first, shown, and "quick-add" (hidden)
// once the main window is up, or as soon as it is asked for. Closing "main"
// destroys it until the tray's open item or a later start builds it again;
// "quick-add" is only shown and hidden. Every operation on a window that no
// longer exists does nothing.
class AppWindows : public QObject {
    Q_OBJECT
public:
    AppWindows(QQmlEngine &engine, QUrl frameUrl, QObject *parent = nullptr);
    ~AppWindows() override;

    // Creates "main" (shown, focused) then "quick-add" (hidden). false with
    // `error` set when a window could not load its content.
    bool create(QString *error = nullptr);
    // The same in two steps, so that the main window can draw its first
    // frame before the quick-add window is built. Each does nothing for a
    // window that exists.
    bool createMain(QString *error = nullptr);
    // The program's own start: "main" shown at once with only the start-up
    // screen (`text` in the font read from `fontFile`), before any QML is
    // loaded; then, once the records are read, loadMain() builds its
    // interface, and the start-up screen goes as soon as the full layout is
    // up. showMainStarting() does nothing (false) when "main" exists;
    // loadMain() does nothing for a window that has its interface.
    bool showMainStarting(const QString &text, const QString &fontFile);
    bool loadMain(QString *error = nullptr);
    bool createQuickAdd(QString *error = nullptr);

    [[nodiscard]] QQuickView *window(const QString &label) const;
    // The engine both windows and the host's own dialogs are built on.
    [[nodiscard]] QQmlEngine &engine() const { return m_engine; }

    // The global shortcut: hide the quick-add window when it is visible,
    // otherwise show, centre and focus it.
    void toggleQuickAdd();
    // Show, centre and focus the quick-add window (never hides it).
    void showQuickAdd();
    // Show and focus the main window, if it still exists.
    void openMain();
    // The tray's open item and a later start of the program: show the main
    // window, building it again when the user had closed it.
    void reopenMain();
    void hide(const QString &label);

Q_SIGNALS:
    // The main window was closed by the user and has been destroyed.
    void mainClosed();
    // The quick-add window has drawn its first frame since it was shown.
    void quickAddShown();

private Q_SLOTS:
    void liftStartupScreen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QQuickView *makeView(const WindowDefinition &definition);
    bool load(QQuickView *view, const WindowDefinition &definition, QString *error, bool startupScreen);
    QQuickView *build(const WindowDefinition &definition, QString *error);

    QQmlEngine &m_engine;
    QUrl m_frameUrl;
    QPointer<QQuickView> m_main;
    QPointer<QQuickView> m_quickAdd;
    QPointer<QQuickItem> m_startupScreen;
};

// Moves `window` to the centre of the available area of its screen.
void centreOnScreen(QQuickWindow *window);

}  // namespace vantrel
