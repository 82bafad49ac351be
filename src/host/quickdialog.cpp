/*
 * Creates QML dialogs from C++ and brings their answer back to a callback. openModuleDialog builds
 * the object, ties it to the engine and attaches a DialogAnswer, a child of the dialog that waits
 * for its answered signal; openMessage takes the same path with a fixed dialog file. The dialog
 * stays alive while the callback reads it and is deleted in a later turn of the event loop.
 */
#include "quickdialog.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace vantrel {

DialogAnswer::DialogAnswer(QObject *dialog, std::function<void(QObject *, bool)> answered)
    : QObject(dialog), m_answered(std::move(answered)) {
    // Connected by name, because the dialog's type is defined in QML and offers no C++ signal to
    // point at.
    connect(dialog, SIGNAL(answered(bool)), this, SLOT(finish(bool)));
}

void DialogAnswer::finish(bool accepted) {
    if (m_done) return;
    // Set before the callback runs, so a further answered signal, even one raised from inside it,
    // does nothing.
    m_done = true;
    QObject *dialog = parent();
    // The answer may open the next dialog (or this one again): the dialog
    // goes once the events of this one are over.
    const auto answered = std::move(m_answered);
    answered(dialog, accepted);
    dialog->deleteLater();
}

bool openModuleDialog(QQmlEngine &engine, const QString &file, const QVariantMap &properties,
                      QQuickWindow *owner, std::function<void(QObject *dialog, bool accepted)> answered,
                      QString *error) {
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Vantrel/qml/%1.qml").arg(file)));
    QVariantMap initial = properties;
    if (owner)
        initial.insert(QStringLiteral("parentWindow"), QVariant::fromValue(static_cast<QWindow *>(owner)));
    QObject *dialog = component.createWithInitialProperties(initial);
    if (!dialog) {
        if (error) *error = component.errorString();
        return false;
    }
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    // Kept with the engine: a dialog the user never answers goes with it.
    dialog->setParent(&engine);
    // Attached before "open" is invoked, so an answer that comes during opening is caught too.
    new DialogAnswer(dialog, std::move(answered));
    QMetaObject::invokeMethod(dialog, "open");
    return true;
}

void openMessage(QQmlEngine &engine, QQuickWindow *owner, const QString &title, const QString &text,
                 bool question, const std::function<void(bool accepted)> &answered) {
    QVariantMap properties{{QStringLiteral("text"), text}, {QStringLiteral("question"), question}};
    if (!title.isEmpty()) properties.insert(QStringLiteral("title"), title);
    QString error;
    const bool opened = openModuleDialog(
        engine, QStringLiteral("HostMessageDialog"), properties, owner,
        [answered](QObject *, bool accepted) {
            if (answered) answered(accepted);
        },
        &error);
    if (!opened) {
        qCWarning(lcHost).noquote() << "A message could not be shown:" << error << "\n" << text;
        // The dialog was never built, so its callback cannot run as well; this call comes before
        // openMessage returns.
        if (answered) answered(false);
    }
}

}  // namespace vantrel
