#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace vantrel {

// The interface text of `key` in `language` ("it", "en", "es", "fr", "de");
// falls back to Italian, then to the key itself.
[[nodiscard]] QString translate(const QString &key, const QString &language);

// Locale tag for date formatting: "it-IT", "en-US", "es-ES", "fr-FR", "de-DE";
// "it-IT" for anything else.
[[nodiscard]] QString localeForLanguage(const QString &language);

// The interface languages in the order the language selector offers them.
[[nodiscard]] const QStringList &catalogueLanguages();

// Every message key, in catalogue order.
[[nodiscard]] const QStringList &catalogueKeys();

// The text the catalogue holds for `key` in `language`, without any fallback;
// empty when there is none.
[[nodiscard]] QString catalogueText(const QString &key, const QString &language);

// The lookup rule of `translate` over other tables (language -> key -> text):
// the language's text, else the Italian one, else the key. An empty language
// means Italian.
using MessageTables = QHash<QString, QHash<QString, QString>>;
[[nodiscard]] QString translateWith(const MessageTables &tables, const QString &key, const QString &language);

}  // namespace vantrel
