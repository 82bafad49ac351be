/*
 * Carries out the interface's named commands and holds the file writing and greeting text behind
 * them. invokeHostCommand checks the arguments, calls the host and passes the outcome to `done`;
 * saving goes through a dialog whose answer triggers the write. Failures travel as Result or
 * Status values up to that callback.
 */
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
    // Sizes are compared in UTF-8 bytes, not characters: "é" is one character but two bytes.
    // Returning before commit() discards the temporary file, so an atomic save leaves the old file
    // as it was.
    if (file.write(bytes) != bytes.size()) return failure(file.errorString());
    // Only commit() puts the new content in place of the old, and it also reports write errors
    // that surfaced late.
    if (!file.commit()) return failure(file.errorString());
    return success();
}

void saveBackupFile(SaveDialog &dialog, const QString &content, const QString &defaultFilename,
                    std::function<void(Result<bool>)> done) {
    // The content and callback are captured by value, so the answer may come after this function
    // has returned.
    dialog.askSavePath(defaultFilename, [content, done](const std::optional<QString> &path) {
        // No path means the user cancelled, which is a successful result holding false, not a
        // failure.
        if (!path) {
            done(false);
            return;
        }
        if (Status written = writeTextFile(*path, content); !written) {
            done(failure(written.error()));
            return;
        }
        done(true);
    });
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
    // No conversion is tried: greet with the number 5 as `name` fails with "invalid args `name`
    // for command `greet`: expected a text".
    if (it->typeId() != QMetaType::QString)
        return failure(
            QStringLiteral("invalid args `%2` for command `%1`: expected a text").arg(command, name));
    return it->toString();
}

}  // namespace

void invokeHostCommand(HostServices &host, const QString &command, const QVariantMap &args,
                       std::function<void(Result<QVariant>)> done) {
    if (command == QLatin1String("save_backup_file")) {
        // Both arguments are checked before the host is called, so a bad one never opens a dialog.
        // `content` comes first and is the one reported when both are missing.
        Result<QString> content = textArgument(args, QStringLiteral("content"), command);
        if (!content) return done(failure(content.error()));
        Result<QString> name = textArgument(args, QStringLiteral("defaultFilename"), command);
        if (!name) return done(failure(name.error()));
        host.saveBackupFile(content.value(), name.value(), [done](const Result<bool> &saved) {
            if (!saved) return done(failure(saved.error()));
            done(QVariant(saved.value()));
        });
        return;
    }
    if (command == QLatin1String("greet")) {
        Result<QString> name = textArgument(args, QStringLiteral("name"), command);
        if (!name) return done(failure(name.error()));
        return done(QVariant(host.greet(name.value())));
    }
    done(failure(QStringLiteral("command %1 not found").arg(command)));
}

}  // namespace vantrel
