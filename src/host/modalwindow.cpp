/*
 * Builds windows from the QML module and runs them modally. execAlert ties the steps together:
 * buildModuleWindow creates the alert, execWindow blocks in a nested event loop until it is
 * hidden, and the window's `accepted` property then gives the answer.
 */
#include "modalwindow.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace vantrel {

std::unique_ptr<QQuickWindow> buildModuleWindow(QQmlEngine &engine, const QString &file,
                                                const QVariantMap &properties, QWindow *owner,
                                                QString *error) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/%1.qml").arg(file)));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    // When the root object is not a window the cast gives null, and `object` still owns it and
    // deletes it on return. On success ownership must pass to `window` alone, or it would be
    // deleted twice.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(object.get()));
    if (!window) {
        if (error)
            *error = component.isError() ? component.errorString() : file + QStringLiteral(" is no window");
        return nullptr;
    }
    (void)object.release();  // now owned as the window
    // Keeps the QML engine's garbage collector from deleting a window that the unique_ptr owns.
    QQmlEngine::setObjectOwnership(window.get(), QQmlEngine::CppOwnership);
    if (owner) window->setTransientParent(owner);
    return window;
}

void execWindow(QQuickWindow &window) {
    QEventLoop loop;
    const QPointer<QQuickWindow> guard(&window);
    QObject::connect(&window, &QWindow::visibleChanged, &loop, [&loop](bool visible) {
        if (!visible) loop.quit();
    });
    // Destruction also ends the wait, since a window deleted while open might otherwise leave the
    // loop running.
    QObject::connect(&window, &QObject::destroyed, &loop, &QEventLoop::quit);
    window.show();
    window.requestActivate();
    // The window may already have been hidden or destroyed during show() or requestActivate(). A
    // quit() sent before exec() has no effect, so entering the loop then would wait forever.
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
}

bool execAlert(QQmlEngine &engine, QWindow *owner, const QString &title, const QString &text,
               const QString &acceptText, const QString &cancelText) {
    QVariantMap properties{{QStringLiteral("text"), text},
                           {QStringLiteral("acceptText"), acceptText},
                           {QStringLiteral("cancelText"), cancelText}};
    // With an empty title the property is not set at all, which leaves the window's own default in
    // force.
    if (!title.isEmpty()) properties.insert(QStringLiteral("title"), title);
    QString error;
    const std::unique_ptr<QQuickWindow> window =
        buildModuleWindow(engine, QStringLiteral("AlertWindow"), properties, owner, &error);
    if (!window) {
        qCWarning(lcHost).noquote() << "A message could not be shown:" << error << "\n" << text;
        return false;
    }
    execWindow(*window);
    // Closing only hides the window; the unique_ptr keeps it alive so that the property can still
    // be read.
    return window->property("accepted").toBool();
}

}  // namespace vantrel
