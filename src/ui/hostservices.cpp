/*
 * Decides which addresses may be opened and passes requests on to the host. openExternalUrl does
 * no checking of its own, so a host's openUrl must apply checkOpenableUrl itself.
 */
#include "hostservices.h"

#include <QLoggingCategory>
#include <QStringList>
#include <QUrl>

namespace vantrel {

namespace {
Q_LOGGING_CATEGORY(lcOpenUrl, "vantrel.ui")
}

Status checkOpenableUrl(const QString &url) {
    // Strict mode rejects a malformed address, where the default mode would try to correct it.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return failure(QStringLiteral("Not a valid URL: %1").arg(url));
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel")};
    if (!allowed.contains(parsed.scheme().toLower()))
        return failure(
            QStringLiteral("Opening URLs with the scheme \"%1\" is not allowed").arg(parsed.scheme()));
    // After the list above the prefix can only mean http or https; mailto and tel addresses carry
    // no host and must not be held to this.
    if ((parsed.scheme().startsWith(QLatin1String("http"))) && parsed.host().isEmpty())
        return failure(QStringLiteral("Not a valid URL: %1").arg(url));
    return success();
}

bool openExternalUrl(HostServices *host, const QString &url) {
    if (!host) {
        qCWarning(lcOpenUrl) << "No host to open an address with";
        return false;
    }
    if (const Status opened = host->openUrl(url); !opened) {
        qCWarning(lcOpenUrl).noquote() << "Failed to open address:" << opened.error();
        return false;
    }
    return true;
}

}  // namespace vantrel
