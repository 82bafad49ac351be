#pragma once

#include <QString>
#include <QVariantMap>

#include <memory>

class QQmlEngine;
class QQuickWindow;
class QWindow;

namespace vantrel {

// Builds the window `file` of the interface's QML module (say "AlertWindow")
// on `engine` with `properties`, transient for `owner` when there is one.
// Null with `error` set when it cannot be built. The file is compiled on
// first use, never at start.
[[nodiscard]] std::unique_ptr<QQuickWindow> buildModuleWindow(QQmlEngine &engine, const QString &file,
                                                              const QVariantMap &properties, QWindow *owner,
                                                              QString *error);

// Shows `window` and returns once it is hidden again (closed by the user or
// by its own content), serving events meanwhile like a modal dialog's exec():
// the caller's work resumes in the order it was asked for.
void execWindow(QQuickWindow &window);

// The program's message window (title, text, an accept button and, with
// `cancelText`, a second one) shown and waited for. true when it was
// accepted (its button, Return or Enter); false for the cancel button,
// Escape, closing the window, or a window that could not be built (then the
// text goes to the log).
bool execAlert(QQmlEngine &engine, QWindow *owner, const QString &title, const QString &text,
               const QString &acceptText = QStringLiteral("OK"), const QString &cancelText = QString());

}  // namespace vantrel
