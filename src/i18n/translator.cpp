/*
 * Keeps two ready-made maps of key to text, one per catalogue, and rebuilds both in setLanguage
 * whenever the language code changes.
 */
#include "translator.h"

#include "catalogue.h"
#include "extratexts.h"

namespace vantrel {

Translator::Translator(QObject *parent) : QObject(parent) {
    setLanguage(QStringLiteral("it"));
}

void Translator::setLanguage(const QString &language) {
    const QString code = language.isEmpty() ? QStringLiteral("it") : language;
    if (code == m_language && !m_strings.isEmpty()) return;
    m_language = code;
    QVariantMap strings;
    for (const QString &key : catalogueKeys()) strings.insert(key, translate(key, code));
    m_strings = std::move(strings);
    QVariantMap more;
    for (const QString &key : extraTextKeys()) more.insert(key, extraText(key, code));
    m_more = std::move(more);
    // Sent last, so a binding that re-reads either map finds the new language in both.
    Q_EMIT languageChanged();
}

QString Translator::tr(const QString &key) const {
    return translate(key, m_language);
}

}  // namespace vantrel
