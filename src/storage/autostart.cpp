/*
 * Switches start at login on and off through a single file, whose place and content come from
 * autostartEntryPath and autostartEntryText. setAutostart writes or removes it, and
 * autostartEnabled reads it again on each call. Nothing is cached, so a change made by the
 * desktop's settings shows at the next call.
 */
#include "autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace vantrel {

namespace {

QString configHome() {
    QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative path, so "config" leads to ~/.config just as an unset
    // variable does.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

// The entry's value for `key` in its [Desktop Entry] group, empty when absent.
QString entryValue(const QString &text, const QString &key) {
    bool inGroup = false;
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Each group header sets the flag anew, so a Hidden=true under another group does not
            // count.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed() == key) return line.mid(eq + 1).trimmed();
    }
    return {};
}

}  // namespace

QString autostartEntryPath() {
    return configHome() + QStringLiteral("/autostart/com.vantrel.app.desktop");
}

QString autostartEntryText() {
    return QStringLiteral(
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Vantrel\n"
        "Comment=Tasks, reminders and a focus timer\n"
        "TryExec=vantrel-app\n"
        "Exec=vantrel-app --hidden\n"
        "Icon=com.vantrel.app\n"
        "Terminal=false\n"
        "NoDisplay=true\n"
        "X-GNOME-Autostart-enabled=true\n");
}

bool autostartEnabled() {
    QFile file(autostartEntryPath());
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QString text = QString::fromUtf8(file.readAll());
    // An absent key gives an empty value, which matches neither word, so an entry without these
    // keys counts as on.
    return entryValue(text, QStringLiteral("Hidden")) != QLatin1String("true") &&
           entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

Status setAutostart(bool enabled) {
    const QString path = autostartEntryPath();
    if (!enabled) {
        QFile file(path);
        if (!file.exists() || file.remove()) return success();
        return failure(QStringLiteral("cannot remove %1: %2").arg(path, file.errorString()));
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return failure(QStringLiteral("cannot create the folder %1").arg(folder));
    QSaveFile file(path);
    const QByteArray bytes = autostartEntryText().toUtf8();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failed write
    // leaves an earlier entry as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return failure(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return success();
}

}  // namespace vantrel
