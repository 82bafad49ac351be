/*
 * Builds the cloud configuration from an address and a key, reporting a refusal as text in
 * `problem`. The settings file and the environment supply the two strings, and makeCloudConfig()
 * checks them, so both sources obey the same rules. On a refusal `url` stays empty, though `key`
 * may already be filled in.
 */
#include "cloudconfig.h"

#include "paths.h"

#include <QHostAddress>
#include <QSettings>

namespace vantrel {

QString cloudSettingsPath() {
    return dataDirectory() + QStringLiteral("/settings.ini");
}

CloudConfig makeCloudConfig(const QString &urlText, const QString &keyText) {
    CloudConfig config;
    const QString trimmedUrl = urlText.trimmed();
    config.key = keyText.trimmed();
    if (trimmedUrl.isEmpty() || config.key.isEmpty()) {
        config.problem = QStringLiteral("No cloud project is configured");
        return config;
    }
    QUrl url(trimmedUrl, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.hasQuery() ||
        url.hasFragment() || !url.userInfo().isEmpty()) {
        config.problem = QStringLiteral("The cloud project address is not a valid https address");
        return config;
    }
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        const QHostAddress address(host);
        const bool loopback = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                              (!address.isNull() && address.isLoopback());
        if (!loopback) {
            config.problem = QStringLiteral("The cloud project address must use https");
            return config;
        }
    }
    // "/base//" becomes "/base", and a bare "/" becomes empty.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    url.setPath(path);
    config.url = url;
    return config;
}

CloudConfig loadCloudConfig(const QString &settingsPath) {
    QSettings settings(settingsPath, QSettings::IniFormat);
    QString url = settings.value(QStringLiteral("cloud/url")).toString();
    QString key = settings.value(QStringLiteral("cloud/key")).toString();
    // Each variable overrides on its own; one that is set but empty still replaces the file's
    // value, which ends in "No cloud project is configured".
    if (qEnvironmentVariableIsSet("VANTREL_CLOUD_URL")) url = qEnvironmentVariable("VANTREL_CLOUD_URL");
    if (qEnvironmentVariableIsSet("VANTREL_CLOUD_KEY")) key = qEnvironmentVariable("VANTREL_CLOUD_KEY");
    return makeCloudConfig(url, key);
}

}  // namespace vantrel
