/*
 * Keeps the snapshot of the latest undoable change until it is undone, dismissed or timed out. The
 * store's signal reaches offer(), which saves the snapshot and starts the timer; undo() hands it
 * back to the store. Timeout, undo and a store switch all end in dismiss().
 */
#include "undonotice.h"

#include "extratexts.h"
#include "rebind.h"

#include <QLoggingCategory>

namespace vantrel {

namespace {
Q_LOGGING_CATEGORY(lcUndo, "vantrel.undo")
}

UndoNotice::UndoNotice(QObject *parent) : QObject(parent) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &UndoNotice::dismiss);
}

void UndoNotice::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        connect(m_store, &AppStore::undoableChange, this, &UndoNotice::offer);
        // text() shares activeChanged as its notify signal, so emitting it makes bindings fetch
        // the translated text.
        connect(m_store, &AppStore::languageChanged, this, [this] {
            if (active()) Q_EMIT activeChanged();
        });
    }
    // A snapshot taken from the previous store must not be restored into the new one.
    dismiss();
    Q_EMIT storeChanged();
}

QString UndoNotice::text() const {
    if (!m_pending || !m_store) return {};
    return extraText(undoNoticeKey(m_pending->kind), m_store->language());
}

void UndoNotice::setTimeoutMs(int ms) {
    if (ms == m_timer.interval()) return;
    m_timer.setInterval(ms);
    Q_EMIT timeoutMsChanged();
}

void UndoNotice::offer(const UndoSnapshot &before) {
    m_pending = before;
    // Restarts a running countdown, giving a newer change the full interval.
    m_timer.start();
    Q_EMIT activeChanged();
}

bool UndoNotice::undo() {
    if (!m_pending || !m_store) return false;
    // Copied because dismiss() empties m_pending; a failed restore is therefore not offered again.
    const UndoSnapshot snapshot = *m_pending;
    dismiss();
    if (Status s = m_store->restoreSnapshot(snapshot); !s) {
        qCWarning(lcUndo).noquote() << "Undo failed:" << s.error();
        return false;
    }
    Q_EMIT undone();
    return true;
}

void UndoNotice::dismiss() {
    m_timer.stop();
    if (!m_pending) return;
    m_pending.reset();
    Q_EMIT activeChanged();
}

}  // namespace vantrel
