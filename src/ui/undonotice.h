#pragma once

#include "appstore.h"
#include "undo.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace vantrel {

// The notice after an undoable change (completing, deleting, moving): it
// names the change in the interface language and offers "Undo" for ten
// seconds; undo() (the button, or Ctrl+Z) puts everything back. Only the last
// change is offered; a newer one replaces it.
class UndoNotice : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    Q_PROPERTY(QString text READ text NOTIFY activeChanged)
    Q_PROPERTY(int timeoutMs READ timeoutMs WRITE setTimeoutMs NOTIFY timeoutMsChanged)

public:
    static constexpr int DefaultTimeoutMs = 10000;

    explicit UndoNotice(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] bool active() const { return m_pending.has_value(); }
    [[nodiscard]] QString text() const;
    [[nodiscard]] int timeoutMs() const { return m_timer.interval(); }
    void setTimeoutMs(int ms);

    // Puts back what the last change changed; false when there is nothing to
    // undo (nothing offered, or the ten seconds are over) or the write failed.
    Q_INVOKABLE bool undo();
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void storeChanged();
    void activeChanged();
    void timeoutMsChanged();
    void undone();

private:
    void offer(const UndoSnapshot &before);

    QPointer<AppStore> m_store;
    std::optional<UndoSnapshot> m_pending;
    QTimer m_timer;
};

}  // namespace vantrel
