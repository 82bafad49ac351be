#pragma once

#include <QString>

namespace vantrel {

// The folder for everything the program keeps on disk: $VANTREL_HOME when
// set, else the per-user configuration folder "com.vantrel.app". Created when
// missing.
QString dataDirectory();
// dataDirectory() + "/korvel.db"
QString databasePath();
// dataDirectory() + "/pagestorage.json"
QString pageStoragePath();

}  // namespace vantrel
