#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

class QQmlEngine;
class QQuickWindow;

namespace vantrel {

// Builds the dialog `file` of the interface's QML module (a Qt Quick Dialogs
// dialog with an `answered(bool)` signal, say "HostMessageDialog") on
// `engine` with `properties`, over `owner`, and opens it. It returns at
// once: `answered` is called once the user accepted (true) or rejected
// (false) the dialog, with the dialog still
// there to be read; the dialog goes away after that. false with `error` set
// when it cannot be built (then `answered` is never called). The file is
// compiled on first use, never at start.
bool openModuleDialog(QQmlEngine &engine, const QString &file, const QVariantMap &properties,
                      QQuickWindow *owner, std::function<void(QObject *dialog, bool accepted)> answered,
                      QString *error);

// The program's message over `owner`: `title`, `text` and OK; with
// `question` also Cancel. `answered` (optional) gets whether it was accepted
// once it is closed; a message that cannot be built goes to the log and
// counts as not accepted.
void openMessage(QQmlEngine &engine, QQuickWindow *owner, const QString &title, const QString &text,
                 bool question = false, const std::function<void(bool accepted)> &answered = {});

// Carries the answered(bool) signal of the module's dialogs to a function.
class DialogAnswer : public QObject {
    Q_OBJECT
public:
    DialogAnswer(QObject *dialog, std::function<void(QObject *, bool)> answered);

public Q_SLOTS:
    void finish(bool accepted);

private:
    std::function<void(QObject *, bool)> m_answered;
    bool m_done = false;
};

}  // namespace vantrel
