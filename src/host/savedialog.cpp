/*
 * Asks for a path to save to or open, and hands it to a callback. Both public calls lead to open,
 * whose handler reads the chosen file, remembers its folder and, when a save would replace a file,
 * asks a second question that either answers or calls open again. The engine and window come from
 * setOwner. The handlers hold a plain this, so the object has to outlive its open dialogs.
 */
#include "savedialog.h"

#include "quickdialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QQuickWindow>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace vantrel {

namespace {

// A file's path from the dialog's address. Qt 6.4's own Quick dialog gives
// a typed name as a bare path, without the file scheme.
QString localPath(const QUrl &url) {
    if (url.isLocalFile()) return url.toLocalFile();
    // A typed "/tmp/a.json" has no scheme and passes as it is; a bare "a.json" is not absolute and
    // gives an empty path, which open treats as a cancel.
    if (url.scheme().isEmpty() && QDir::isAbsolutePath(url.path())) return url.path();
    return {};
}

QUrl folderOf(const QString &path) {
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}

}  // namespace

void SystemSaveDialog::askSavePath(const QString &defaultFilename, Answer answered) {
    open(true, defaultFilename, std::move(answered));
}

void SystemSaveDialog::askOpenPath(Answer answered) {
    open(false, QString(), std::move(answered));
}

void SystemSaveDialog::open(bool saving, const QString &defaultFilename, Answer answered) {
    QQuickWindow *owner = m_owner ? m_owner() : nullptr;
    if (!m_engine || !owner) {
        qCWarning(lcHost) << "No file dialog can be shown without the program's window";
        answered(std::nullopt);
        return;
    }
    const QUrl folder = m_lastFolder.isEmpty() ? QUrl::fromLocalFile(QDir::currentPath()) : m_lastFolder;
    QVariantMap properties{{QStringLiteral("saving"), saving}, {QStringLiteral("currentFolder"), folder}};
    if (saving && !defaultFilename.isEmpty())
        properties.insert(QStringLiteral("title"), QStringLiteral("Save As: %1").arg(defaultFilename));

    // The window is held by a QPointer, which turns null if the window is destroyed while the
    // dialog is up.
    const auto chosen = [this, saving, defaultFilename, owner = QPointer<QQuickWindow>(owner), answered](
                            QObject *dialog, bool accepted) {
        if (!accepted) {
            answered(std::nullopt);
            return;
        }
        const QString path = localPath(dialog->property("selectedFile").toUrl());
        if (path.isEmpty()) {
            answered(std::nullopt);
            return;
        }
        // Stored before the replace question, so a "Cancel" there reopens the dialog in the folder
        // just chosen.
        m_lastFolder = folderOf(path);
        if (!saving || !QFileInfo::exists(path) || !owner) {
            answered(path);
            return;
        }
        // Replacing a file is asked first; "Cancel" goes back to the dialog.
        openMessage(
            *m_engine, owner, QStringLiteral("Confirm Save As"),
            QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
            true, [this, path, defaultFilename, answered](bool replace) {
                if (replace)
                    answered(path);
                else
                    open(true, defaultFilename, answered);
            });
    };
    QString error;
    if (!openModuleDialog(*m_engine, QStringLiteral("HostFileDialog"), properties, owner, chosen, &error)) {
        qCWarning(lcHost).noquote() << "The file dialog could not be built:" << error;
        // The handler never runs for a dialog that was not built, so the request is answered here.
        answered(std::nullopt);
    }
}

}  // namespace vantrel
