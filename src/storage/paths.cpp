/*
 * Builds the paths of the program's files on dataDirectory(), which looks up the environment and
 * asks for the folder to be created on each call.
 */
#include "paths.h"

#include <QDir>
#include <QStandardPaths>

namespace vantrel {

QString dataDirectory() {
    QString dir = qEnvironmentVariable("VANTREL_HOME");
    // A variable set to nothing counts as unset.
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/com.vantrel.app");
    QDir().mkpath(dir);
    return dir;
}

QString databasePath() {
    return dataDirectory() + QStringLiteral("/korvel.db");
}

QString pageStoragePath() {
    return dataDirectory() + QStringLiteral("/pagestorage.json");
}

}  // namespace vantrel
