#pragma once

#include "catalogue.h"

#include <QString>
#include <QStringList>

namespace vantrel {

// Texts of the search, the backup import, the undo notices and the calendar
// accounts, in the five interface languages. They live beside the main
// catalogue, not in it, and follow the same lookup: the language's text, else Italian, else the key.
[[nodiscard]] const MessageTables &extraTexts();
[[nodiscard]] const QStringList &extraTextKeys();
[[nodiscard]] QString extraText(const QString &key, const QString &language);

}  // namespace vantrel
