/*
 * Answers requests for a picture from files named after a hash of its address and downloads
 * missing ones in the background. localSource does not wait for the network: it returns the file,
 * or an empty address while there is none. Once the file is complete, ready is emitted and
 * localSource will find it; a failed download emits nothing.
 */
#include "avatarcache.h"

#include "cloudconfig.h"
#include "cloudlog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkReply>
#include <QSaveFile>

namespace vantrel {

AvatarCache::AvatarCache(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) {}

QString AvatarCache::filePath(const QString &remoteUrl) const {
    const QByteArray hash = QCryptographicHash::hash(remoteUrl.toUtf8(), QCryptographicHash::Sha256).toHex();
    return m_folder + QStringLiteral("/avatar-") + QString::fromLatin1(hash.left(32));
}

QUrl AvatarCache::localSource(const QString &remoteUrl) {
    if (remoteUrl.isEmpty()) return {};
    const QString path = filePath(remoteUrl);
    // The size of a missing file is 0, so one test covers both a missing and an empty file.
    if (QFileInfo(path).size() > 0) return QUrl::fromLocalFile(path);
    if (!m_requested.contains(remoteUrl)) {
        // The address stays in the set after a failure too, so this object does not try it again.
        m_requested.insert(remoteUrl);
        fetch(remoteUrl);
    }
    return {};
}

void AvatarCache::fetch(const QString &remoteUrl) {
    // The same rule as for the back end: https, or http on this machine.
    if (!makeCloudConfig(remoteUrl, QStringLiteral("-")).isConfigured()) return;
    QNetworkRequest req{QUrl(remoteUrl)};
    req.setTransferTimeout(TimeoutMs);
    req.setMaximumRedirectsAllowed(3);
    if (!m_nam) m_nam = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_nam->get(req);
    // Stops an oversized download on the way, above 2,097,152 bytes. abort makes the reply finish
    // with an error, so the handler below still runs and deletes it.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        if (received > MaxBytes) reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, remoteUrl] {
        reply->deleteLater();
        const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (reply->error() != QNetworkReply::NoError || !type.startsWith(QLatin1String("image/"))) {
            qCInfo(lcCloud).noquote() << "The account picture could not be fetched:" << reply->errorString();
            return;
        }
        const QByteArray data = reply->readAll();
        if (data.isEmpty() || data.size() > MaxBytes || !QDir().mkpath(m_folder)) return;
        QSaveFile file(filePath(remoteUrl));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
            qCWarning(lcCloud).noquote() << "The account picture could not be kept:" << file.errorString();
            return;
        }
        Q_EMIT ready(remoteUrl);
    });
}

}  // namespace vantrel
