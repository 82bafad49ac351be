#pragma once

#include "result.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

namespace vantrel {

class HostServices;
class SaveDialog;

// Writes `content` as the whole new content of `path`, UTF-8 without a
// byte-order mark, replacing the file atomically where the folder allows it.
// The error is the system's own description of the failure.
Status writeTextFile(const QString &path, const QString &content);

// Asks `dialog` for a place and writes the backup there once it answered;
// `done` gets true: written; false: the user cancelled and nothing was
// written; or the system's error.
void saveBackupFile(SaveDialog &dialog, const QString &content, const QString &defaultFilename,
                    std::function<void(Result<bool>)> done);

// "Hello, <name>! You've been greeted from Qt!"
[[nodiscard]] QString greetText(const QString &name);

// The host commands by name, as the interface calls them: "save_backup_file"
// with the text arguments `content` and `defaultFilename`, "greet" with
// `name`. A missing or non-text argument, or an unknown command, fails before
// anything runs. `done` gets the command's answer, once it has one.
void invokeHostCommand(HostServices &host, const QString &command, const QVariantMap &args,
                       std::function<void(Result<QVariant>)> done);

}  // namespace vantrel
