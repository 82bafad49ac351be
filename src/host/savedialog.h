#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QQmlEngine;
class QQuickWindow;

namespace vantrel {

// Where the user wants a file saved, or which one opened. A seam: the
// program shows its file dialog, tests answer it themselves. Both calls may
// return before the answer comes.
class SaveDialog {
public:
    // The chosen path, or nothing when the user cancelled.
    using Answer = std::function<void(std::optional<QString>)>;

    virtual ~SaveDialog() = default;
    // `defaultFilename` is proposed; the only file type offered is "JSON" (*.json).
    virtual void askSavePath(const QString &defaultFilename, Answer answered) = 0;
    // The file chosen to be opened (a "JSON" file).
    virtual void askOpenPath(Answer answered) { answered(std::nullopt); }
};

// The Qt Quick file dialog over the program's window: the platform's own
// (GTK, the desktop portal, Windows' and macOS' dialogs) where its platform
// theme offers one, else Qt's Quick dialog drawn in that window. It returns
// at once and answers once the user closed it. Qt 6.4's dialog takes no
// name for a file that does not exist yet, so the proposed name is shown in
// its title for the user to type. Replacing an existing file is confirmed
// first with a question of the program's; "Cancel" there goes back to the
// file dialog.
class SystemSaveDialog final : public SaveDialog {
public:
    // Until this is set no dialog can be shown. `owner` answers the window
    // to open over when a dialog is asked for (null: none can be shown).
    void setOwner(QQmlEngine *engine, std::function<QQuickWindow *()> owner) {
        m_engine = engine;
        m_owner = std::move(owner);
    }

    void askSavePath(const QString &defaultFilename, Answer answered) override;
    void askOpenPath(Answer answered) override;

private:
    void open(bool saving, const QString &defaultFilename, Answer answered);

    QQmlEngine *m_engine = nullptr;
    std::function<QQuickWindow *()> m_owner;
    // Each dialog opens in the folder of the last file chosen in this run;
    // the first in the working folder, as the platform's dialogs do.
    QUrl m_lastFolder;
};

}  // namespace vantrel
