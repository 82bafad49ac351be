#include "savedialog.h"

#include "modalwindow.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformtheme.h>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQuickWindow>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcHost)

namespace vantrel {

namespace {

const QString &jsonFilter() {
    static const QString filter = QStringLiteral("JSON (*.json)");
    return filter;
}

QUrl fileIn(const QUrl &folder, const QString &name) {
    const QString dir = folder.isEmpty() ? QDir::currentPath() : folder.toLocalFile();
    return QUrl::fromLocalFile(QDir(dir).filePath(name));
}

QUrl folderOf(const QString &path) {
    return QUrl::fromLocalFile(QFileInfo(path).absolutePath());
}

// The platform theme's own file dialog, the first choice of Qt's file dialogs too.
// Nothing in the outer optional when the platform has none (or it could not
// be shown); then the inner one holds the choice.
std::optional<std::optional<QString>> askPlatform(bool saving, const QString &defaultFilename,
                                                  const QUrl &folder) {
    if (QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs)) return std::nullopt;
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    if (!theme || !theme->usePlatformNativeDialog(QPlatformTheme::FileDialog)) return std::nullopt;
    std::unique_ptr<QPlatformFileDialogHelper> helper(static_cast<QPlatformFileDialogHelper *>(
        theme->createPlatformDialogHelper(QPlatformTheme::FileDialog)));
    if (!helper) return std::nullopt;

    const QSharedPointer<QFileDialogOptions> options = QFileDialogOptions::create();
    options->setAcceptMode(saving ? QFileDialogOptions::AcceptSave : QFileDialogOptions::AcceptOpen);
    options->setFileMode(saving ? QFileDialogOptions::AnyFile : QFileDialogOptions::ExistingFile);
    options->setNameFilters({jsonFilter()});
    options->setInitiallySelectedNameFilter(jsonFilter());
    if (!folder.isEmpty()) options->setInitialDirectory(folder);
    if (saving && !defaultFilename.isEmpty())
        options->setInitiallySelectedFiles({fileIn(folder, defaultFilename)});
    helper->setOptions(options);
    if (!folder.isEmpty()) helper->setDirectory(folder);
    if (saving && !defaultFilename.isEmpty()) helper->selectFile(fileIn(folder, defaultFilename));

    enum class Outcome { Open, Accepted, Rejected } outcome = Outcome::Open;
    QEventLoop loop;
    QObject::connect(helper.get(), &QPlatformDialogHelper::accept, &loop, [&] {
        outcome = Outcome::Accepted;
        loop.quit();
    });
    QObject::connect(helper.get(), &QPlatformDialogHelper::reject, &loop, [&] {
        outcome = Outcome::Rejected;
        loop.quit();
    });
    // No owner window: the system places it.
    if (!helper->show(Qt::Dialog, Qt::ApplicationModal, nullptr)) {
        qCInfo(lcHost) << "The platform's file dialog could not be shown; using the program's own";
        return std::nullopt;
    }
    // Some helpers run their dialog inside exec(), others only show it.
    helper->exec();
    if (outcome == Outcome::Open) loop.exec(QEventLoop::DialogExec);
    helper->hide();

    if (outcome != Outcome::Accepted) return std::optional<QString>();
    const QList<QUrl> files = helper->selectedFiles();
    if (files.isEmpty() || files.first().toLocalFile().isEmpty()) return std::optional<QString>();
    return std::optional<QString>(files.first().toLocalFile());
}

// Fits Qt 6.4's Quick file dialog to its window. It is a popup centred at
// its own size in the window that holds it: it fills the window instead, and
// follows it when resized. Its file name field takes what is typed only once
// editing ends, and Return there does nothing: Return accepts the dialog.
void fitQuickDialog(QQuickWindow &window) {
    const auto fit = [&window] {
        for (QObject *child : window.children()) {
            if (!child->inherits("QQuickPopup")) continue;
            child->setProperty("width", window.width());
            child->setProperty("height", window.height());
        }
    };
    QObject::connect(&window, &QWindow::visibleChanged, &window, [fit](bool visible) {
        if (visible) fit();
    });
    // The field exists once the dialog's content is complete: looked for
    // after each frame until found.
    const auto returnAccepts = std::make_shared<QMetaObject::Connection>();
    *returnAccepts =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [&window, returnAccepts] {
            QObject *field = window.findChild<QObject *>(QStringLiteral("fileNameTextField"));
            QObject *dialog = window.findChild<QObject *>(QStringLiteral("fileDialog"));
            if (!field || !dialog) return;
            QObject::connect(field, SIGNAL(accepted()), dialog, SLOT(accept()));
            QObject::disconnect(*returnAccepts);
        });
    QObject::connect(&window, &QWindow::widthChanged, &window, fit);
    QObject::connect(&window, &QWindow::heightChanged, &window, fit);
}

// The file accepted in the Quick dialog, or nothing. When saving, the name in
// the field as typed (it may not have reached the dialog yet), in the folder
// shown; a typed absolute path stands as it is.
QString quickDialogChoice(const QQuickWindow &window, bool saving) {
    const QUrl chosen = window.property("chosen").toUrl();
    if (chosen.isEmpty()) return QString();
    const QObject *field = window.findChild<QObject *>(QStringLiteral("fileNameTextField"));
    const QObject *dialog = window.findChild<QObject *>(QStringLiteral("fileDialog"));
    if (saving && field && dialog) {
        const QString typed = field->property("text").toString().trimmed();
        const QString folder = dialog->property("currentFolder").toUrl().toLocalFile();
        if (!typed.isEmpty() && !folder.isEmpty()) return QDir(folder).absoluteFilePath(typed);
    }
    return chosen.toLocalFile();
}

}  // namespace

std::optional<QString> SystemSaveDialog::askSavePath(const QString &defaultFilename) {
    return ask(true, defaultFilename);
}

std::optional<QString> SystemSaveDialog::askOpenPath() {
    return ask(false, QString());
}

std::optional<QString> SystemSaveDialog::ask(bool saving, const QString &defaultFilename) {
    std::optional<QString> path;
    if (auto platform = askPlatform(saving, defaultFilename, m_lastFolder))
        path = *platform;
    else
        path = askWithQuickDialog(saving, defaultFilename);
    if (path) m_lastFolder = folderOf(*path);
    return path;
}

std::optional<QString> SystemSaveDialog::askWithQuickDialog(bool saving, const QString &defaultFilename) {
    if (!m_engine) {
        qCWarning(lcHost) << "No file dialog can be shown before the interface's engine exists";
        return std::nullopt;
    }
    const QUrl folder = m_lastFolder.isEmpty() ? QUrl::fromLocalFile(QDir::currentPath()) : m_lastFolder;
    QVariantMap properties{{QStringLiteral("saving"), saving}, {QStringLiteral("folder"), folder}};
    if (saving && !defaultFilename.isEmpty())
        properties.insert(QStringLiteral("file"), fileIn(folder, defaultFilename));
    QString error;
    const std::unique_ptr<QQuickWindow> window =
        buildModuleWindow(*m_engine, QStringLiteral("FileChooserWindow"), properties, nullptr, &error);
    if (!window) {
        qCWarning(lcHost).noquote() << "The file dialog could not be built:" << error;
        return std::nullopt;
    }
    fitQuickDialog(*window);
    for (;;) {
        execWindow(*window);
        if (window->property("failed").toBool()) {
            qCWarning(lcHost) << "The file dialog could not be opened";
            return std::nullopt;
        }
        const QString path = quickDialogChoice(*window, saving);
        if (path.isEmpty()) return std::nullopt;
        if (!saving || !QFileInfo::exists(path)) return path;
        // Replacing a file is asked first; "Cancel" goes back to the dialog.
        const QString name = QFileInfo(path).fileName();
        if (execAlert(*m_engine, nullptr, QStringLiteral("Confirm Save As"),
                      QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name),
                      QStringLiteral("Replace"), QStringLiteral("Cancel")))
            return path;
        window->setProperty("folder", folderOf(path));
        window->setProperty("file", QUrl::fromLocalFile(path));
    }
}

}  // namespace vantrel
