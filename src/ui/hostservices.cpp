#include "hostservices.h"

#include <QStringList>
#include <QUrl>

namespace vantrel {

Status checkOpenableUrl(const QString &url) {
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) return failure(QStringLiteral("Not a valid URL: %1").arg(url));
    static const QStringList allowed = {QStringLiteral("http"), QStringLiteral("https"),
                                        QStringLiteral("mailto"), QStringLiteral("tel")};
    if (!allowed.contains(parsed.scheme().toLower()))
        return failure(
            QStringLiteral("Opening URLs with the scheme \"%1\" is not allowed").arg(parsed.scheme()));
    if ((parsed.scheme().startsWith(QLatin1String("http"))) && parsed.host().isEmpty())
        return failure(QStringLiteral("Not a valid URL: %1").arg(url));
    return success();
}

}  // namespace vantrel
