#include "hostcommands.h"

#include "hostservices.h"
#include "savedialog.h"

#include <QSaveFile>

namespace vantrel {

Status writeTextFile(const QString &path, const QString &content) {
    QSaveFile file(path);
    // A file the user may write in a folder they may not (rare, but it
    // happens with shared folders) is still written, just not atomically.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) return failure(file.errorString());
    const QByteArray bytes = content.toUtf8();
    if (file.write(bytes) != bytes.size()) return failure(file.errorString());
    if (!file.commit()) return failure(file.errorString());
    return success();
}

Result<bool> saveBackupFile(SaveDialog &dialog, const QString &content, const QString &defaultFilename) {
    const std::optional<QString> path = dialog.askSavePath(defaultFilename);
    if (!path) return false;
    if (Status written = writeTextFile(*path, content); !written) return failure(written.error());
    return true;
}

QString greetText(const QString &name) {
    return QStringLiteral("Hello, ") + name + QStringLiteral("! You've been greeted from Qt!");
}

namespace {

// The text argument `name` of `command`, or the error that names both.
Result<QString> textArgument(const QVariantMap &args, const QString &name, const QString &command) {
    const auto it = args.constFind(name);
    if (it == args.constEnd())
        return failure(QStringLiteral("command %1 missing required key %2").arg(command, name));
    if (it->typeId() != QMetaType::QString)
        return failure(
            QStringLiteral("invalid args `%2` for command `%1`: expected a text").arg(command, name));
    return it->toString();
}

}  // namespace

Result<QVariant> invokeHostCommand(HostServices &host, const QString &command, const QVariantMap &args) {
    if (command == QLatin1String("save_backup_file")) {
        Result<QString> content = textArgument(args, QStringLiteral("content"), command);
        if (!content) return failure(content.error());
        Result<QString> name = textArgument(args, QStringLiteral("defaultFilename"), command);
        if (!name) return failure(name.error());
        Result<bool> saved = host.saveBackupFile(content.value(), name.value());
        if (!saved) return failure(saved.error());
        return QVariant(saved.value());
    }
    if (command == QLatin1String("greet")) {
        Result<QString> name = textArgument(args, QStringLiteral("name"), command);
        if (!name) return failure(name.error());
        return QVariant(host.greet(name.value()));
    }
    return failure(QStringLiteral("command %1 not found").arg(command));
}

}  // namespace vantrel
