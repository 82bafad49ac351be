/*
 * Stands in for the desktop by turning requests into entries in in-memory lists, then emitting
 * recorded() so that bound properties are read again. Saving a file fails and a greeting just
 * returns text, so neither leaves a record. The lists grow until clearRecords empties them.
 */
#include "fallbackhost.h"

#include <QLoggingCategory>
#include <QUrl>

namespace vantrel {

namespace {
Q_LOGGING_CATEGORY(lcFallback, "vantrel.ui")
}

// `done` runs before this returns, so the caller must be ready for its callback at once.
void FallbackHost::saveBackupFile(const QString &, const QString &, SaveDone done) {
    done(failure(QStringLiteral("No desktop host to save the file")));
}

QString FallbackHost::greet(const QString &name) {
    return QStringLiteral("Hello, %1! (no desktop host)").arg(name);
}

Status FallbackHost::openUrl(const QString &url) {
    // The desktop host's rule, so callers see the same refusals.
    if (Status allowed = checkOpenableUrl(url); !allowed) return allowed;
    // Reached only by addresses that passed the check; a refused one leaves the list unchanged and
    // emits nothing.
    m_openedUrls.append(url);
    Q_EMIT recorded();
    return success();
}

void FallbackHost::hideWindow(const QString &label) {
    // Without a desktop there is no window to hide; the quick-add form says so.
    if (label == QLatin1String("quick-add")) qCInfo(lcFallback, "Close quick-add window (browser mock)");
    m_hiddenWindows.append(label);
    Q_EMIT recorded();
}

void FallbackHost::showMessage(const QString &title, const QString &text) {
    qCInfo(lcFallback).noquote() << title << text;
    m_messages.append(title + QLatin1Char('\n') + text);
    Q_EMIT recorded();
}

void FallbackHost::notify(const QString &title, const QString &body) {
    m_notifications.append({title, body});
    Q_EMIT recorded();
}

void FallbackHost::clearRecords() {
    // A later chooseBackupFile then reports an empty path, as after a cancel.
    m_backupFile.clear();
    m_hiddenWindows.clear();
    m_openedUrls.clear();
    m_messages.clear();
    m_notifications.clear();
    Q_EMIT recorded();
}

}  // namespace vantrel
