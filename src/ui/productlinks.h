#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace vantrel {

// The sidebar footer's link addresses and rights notice: the product's own,
// or what the settings hold.
struct LinkSettings {
    QString homePageUrl = QStringLiteral("https://vantrel.app");
    QString privacyUrl = QStringLiteral("https://vantrel.app/privacy");
    QString rightsNotice = QStringLiteral("© 2026 Vantrel. All rights reserved.");
};

// The values under links/homePage, links/privacy and links/rightsNotice in
// `settings`; the product's own for those it does not hold.
[[nodiscard]] LinkSettings readLinkSettings(const QSettings &settings);

// The links as the interface sees them. The program reads them once from its
// settings at start; tests and the screenshot tool take the product's own.
// QML reaches the program's copy as the singleton Vantrel.Links.
class ProductLinks : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString homePageUrl READ homePageUrl CONSTANT)
    // The home page's host name, the footer's link text.
    Q_PROPERTY(QString homePageHost READ homePageHost CONSTANT)
    Q_PROPERTY(QString privacyUrl READ privacyUrl CONSTANT)
    Q_PROPERTY(QString rightsNotice READ rightsNotice CONSTANT)

public:
    explicit ProductLinks(LinkSettings values = {}, QObject *parent = nullptr);

    [[nodiscard]] QString homePageUrl() const { return m_values.homePageUrl; }
    [[nodiscard]] QString homePageHost() const;
    [[nodiscard]] QString privacyUrl() const { return m_values.privacyUrl; }
    [[nodiscard]] QString rightsNotice() const { return m_values.rightsNotice; }

private:
    LinkSettings m_values;
};

}  // namespace vantrel
