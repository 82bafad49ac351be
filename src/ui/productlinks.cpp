/*
 * Reads the footer's addresses and notice from the settings, each with its own default, and
 * derives the home page's host name.
 */
#include "productlinks.h"

#include <QSettings>
#include <QUrl>

namespace vantrel {

LinkSettings readLinkSettings(const QSettings &settings) {
    LinkSettings v;
    // The new struct still holds the default here, so it serves as the fallback.
    v.homePageUrl = settings.value(QStringLiteral("links/homePage"), v.homePageUrl).toString();
    v.privacyUrl = settings.value(QStringLiteral("links/privacy"), v.privacyUrl).toString();
    v.rightsNotice = settings.value(QStringLiteral("links/rightsNotice"), v.rightsNotice).toString();
    return v;
}

ProductLinks::ProductLinks(LinkSettings values, QObject *parent)
    : QObject(parent), m_values(std::move(values)) {}

QString ProductLinks::homePageHost() const {
    const QUrl url(m_values.homePageUrl);
    // An address without a scheme parses with no host and is shown whole.
    return url.host().isEmpty() ? m_values.homePageUrl : url.host();
}

}  // namespace vantrel
