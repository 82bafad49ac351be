#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

namespace vantrel {

// The catalogue as QML sees it. Bind to `strings.<key>` (not to tr()) so a
// text follows a change of language; `strings` is rebuilt once per change.
class Translator : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QVariantMap strings READ strings NOTIFY languageChanged)
    // The texts of the search, the backup import and the undo notices.
    Q_PROPERTY(QVariantMap more READ more NOTIFY languageChanged)

public:
    explicit Translator(QObject *parent = nullptr);

    [[nodiscard]] QString language() const { return m_language; }
    // An empty code means Italian; an unknown code is kept as given (every
    // text then falls back to Italian).
    void setLanguage(const QString &language);

    // Every key of the catalogue with its text in the current language,
    // fallbacks applied.
    [[nodiscard]] QVariantMap strings() const { return m_strings; }
    [[nodiscard]] QVariantMap more() const { return m_more; }

    [[nodiscard]] Q_INVOKABLE QString tr(const QString &key) const;

Q_SIGNALS:
    void languageChanged();

private:
    QString m_language;
    QVariantMap m_strings;
    QVariantMap m_more;
};

}  // namespace vantrel
