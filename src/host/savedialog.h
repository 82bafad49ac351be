#pragma once

#include <QString>

#include <optional>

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

// The system's file-save dialog (QFileDialog with the platform's native
// dialog where there is one). Modal: it holds the UI thread while open.
class SystemSaveDialog final : public SaveDialog {
public:
    std::optional<QString> askSavePath(const QString &defaultFilename) override;
    std::optional<QString> askOpenPath() override;
};

}  // namespace vantrel
