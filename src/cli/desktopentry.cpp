/*
 * Finds the desktop program, copies an icon into the user's data folder, writes the desktop entry
 * and lets two system helpers pick it up. The icon comes before the entry, since whether it could
 * be written decides if the text gets an Icon line. A program that cannot be found, a line break
 * in its path or a failed write of the entry ends the registration with an error; trouble with the
 * icon or the helpers does not.
 */
#include "desktopentry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace vantrel {

namespace {

const QString EntryName = QStringLiteral("com.vantrel.app.desktop");
const QString IconName = QStringLiteral("com.vantrel.app");

// A path as one argument of an Exec line: quoted, with the characters the
// desktop entry format reserves inside quotes escaped. The value is then
// escaped once more as a string value ("\\" for a backslash).
QString quotedExecArgument(const QString &path) {
    QString quoted;
    for (QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Has to follow the loop, so that the backslashes added there are doubled too: a$b becomes
    // a\$b in the loop and a\\$b here, and a single backslash in the path ends up as four.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // A lone percent sign would start a field code, such as the %u of the Exec line.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString dataHome() {
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value is ignored and the default used, as the XDG base directory rules ask.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QString applicationDir() {
    // applicationDirPath needs an application object; without one, the empty answer makes both
    // lookups skip the paths built from it.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
}

// The desktop program: next to this binary in the build tree, else on PATH.
QString findDesktopProgram() {
    const QString dir = applicationDir();
    if (!dir.isEmpty()) {
        const QFileInfo sibling(dir + QStringLiteral("/../host/vantrel-app"));
        if (sibling.isFile() && sibling.isExecutable()) return sibling.canonicalFilePath();
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("vantrel-app"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).absoluteFilePath();
}

QString findIcon() {
    QStringList candidates;
    const QString dir = applicationDir();
    if (!dir.isEmpty()) candidates << dir + QStringLiteral("/../share/vantrel/vantrel.png");
#ifdef VANTREL_RESOURCES_DIR
    candidates << QStringLiteral(VANTREL_RESOURCES_DIR "/icons/vantrel.png");
#endif
    for (const QString &c : candidates) {
        if (QFileInfo(c).isFile()) return c;
    }
    return {};
}

Status writeFile(const QString &path, const QByteArray &bytes) {
    // A failed mkpath needs no check of its own, because opening the file then fails and gives the
    // message. QSaveFile puts the new content in place only on commit, so a failed write leaves an
    // earlier file as it was.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return success();
}

// Runs a helper when it is installed; its absence or failure is not an error.
void runIfPresent(const QString &program, const QStringList &args) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(path, args);
    // Waits 30 seconds at most; a helper still running then is killed when the QProcess is
    // destroyed.
    process.waitForFinished(30000);
}

}  // namespace

QString desktopEntryText(const QString &appPath, bool withIcon) {
    QString text = QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Vantrel\n"
        "Comment=Tasks, reminders and a focus timer\n");
    // %u stands for the link being opened. It is added after the quoting, which would otherwise
    // turn it into a literal %%u.
    text += QStringLiteral("Exec=") + quotedExecArgument(appPath) + QStringLiteral(" %u\n");
    if (withIcon) text += QStringLiteral("Icon=") + IconName + QLatin1Char('\n');
    text += QStringLiteral(
        "Terminal=false\n"
        "Categories=Office;ProjectManagement;\n"
        "MimeType=x-scheme-handler/korvel;\n"
        "StartupNotify=true\n");
    return text;
}

Result<QString> registerDesktopEntry() {
    const QString app = findDesktopProgram();
    if (app.isEmpty())
        return failure(QStringLiteral("vantrel-app was found neither next to this program nor on PATH"));
    // A line break in the path would end the Exec line early.
    if (app.contains(QLatin1Char('\n')) || app.contains(QLatin1Char('\r')))
        return failure(QStringLiteral("the path of vantrel-app contains a line break: %1").arg(app));

    const QString share = dataHome();
    bool withIcon = false;
    if (const QString icon = findIcon(); !icon.isEmpty()) {
        QFile source(icon);
        if (source.open(QIODevice::ReadOnly)) {
            const QString target =
                share + QStringLiteral("/icons/hicolor/256x256/apps/") + IconName + QStringLiteral(".png");
            withIcon = writeFile(target, source.readAll()).ok();
        }
    }

    const QString applications = share + QStringLiteral("/applications");
    const QString entry = applications + QLatin1Char('/') + EntryName;
    if (Status s = writeFile(entry, desktopEntryText(app, withIcon).toUtf8()); !s) return failure(s.error());

    // The entry must exist by now, because xdg-mime gets its file name, not its path.
    runIfPresent(QStringLiteral("xdg-mime"),
                 {QStringLiteral("default"), EntryName, QStringLiteral("x-scheme-handler/korvel")});
    runIfPresent(QStringLiteral("update-desktop-database"), {applications});
    return entry;
}

}  // namespace vantrel
