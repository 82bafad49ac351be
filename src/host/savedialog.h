#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QQmlEngine;

namespace vantrel {

// Where the user wants a file saved. A seam: the program shows the system's
// save dialog, tests answer it themselves.
class SaveDialog {
public:
    virtual ~SaveDialog() = default;
    // The chosen path, or nothing when the user cancelled. `defaultFilename`
    // is proposed; the only file type offered is "JSON" (*.json).
    virtual std::optional<QString> askSavePath(const QString &defaultFilename) = 0;
    // The file chosen to be opened (a "JSON" file), or nothing when cancelled.
    virtual std::optional<QString> askOpenPath() { return std::nullopt; }
};

// The system's file dialog: the platform's own (GTK, the desktop portal,
// Windows' and macOS' dialogs) where its platform theme offers one, else the
// program's Qt Quick file dialog, drawn on `engine`. Modal: it holds the UI
// thread while open. Replacing an existing file is confirmed first, by the
// platform's dialog or by a question of the program's.
class SystemSaveDialog final : public SaveDialog {
public:
    // Until an engine is set only the platform's dialog can be shown.
    void setEngine(QQmlEngine *engine) { m_engine = engine; }

    std::optional<QString> askSavePath(const QString &defaultFilename) override;
    std::optional<QString> askOpenPath() override;

private:
    std::optional<QString> ask(bool saving, const QString &defaultFilename);
    std::optional<QString> askWithQuickDialog(bool saving, const QString &defaultFilename);

    QQmlEngine *m_engine = nullptr;
    // Each dialog opens in the folder of the last file chosen in this run;
    // the first in the working folder, as the platform's dialogs do.
    QUrl m_lastFolder;
};

}  // namespace vantrel
