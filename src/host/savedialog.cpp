#include "savedialog.h"

#include <QFileDialog>

namespace vantrel {

std::optional<QString> SystemSaveDialog::askSavePath(const QString &defaultFilename) {
    // No title, no starting folder and no owner window: the system's defaults
    // apply, so the dialog opens where the user last saved something.
    const QString path =
        QFileDialog::getSaveFileName(nullptr, QString(), defaultFilename, QStringLiteral("JSON (*.json)"));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> SystemSaveDialog::askOpenPath() {
    const QString path =
        QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("JSON (*.json)"));
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace vantrel
