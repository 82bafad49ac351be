#pragma once

#include <QString>

namespace vantrel {

// The interface text of `key` in `language` ("it", "en", "es", "fr", "de");
// falls back to Italian, then to the key itself.
[[nodiscard]] QString translate(const QString &key, const QString &language);

// Locale tag for date formatting: "it-IT", "en-US", "es-ES", "fr-FR", "de-DE";
// "it-IT" for anything else.
[[nodiscard]] QString localeForLanguage(const QString &language);

}  // namespace vantrel
