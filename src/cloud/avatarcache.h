#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

namespace vantrel {

// The signed-in user's picture, fetched once and kept in the data folder, so
// the account card neither waits on the network nor asks for it again at
// every start.
class AvatarCache : public QObject {
    Q_OBJECT

public:
    static constexpr int TimeoutMs = 15000;
    static constexpr qint64 MaxBytes = qint64{2} * 1024 * 1024;

    // Pictures go into `folder`, created when needed.
    explicit AvatarCache(QString folder, QObject *parent = nullptr);

    // The kept picture of `remoteUrl` as a file address, or an empty address
    // while there is none; then a download starts (once per address and
    // process) and `ready` reports its end.
    QUrl localSource(const QString &remoteUrl);
    // Where the picture of `remoteUrl` is kept.
    [[nodiscard]] QString filePath(const QString &remoteUrl) const;

Q_SIGNALS:
    void ready(const QString &remoteUrl);

private:
    void fetch(const QString &remoteUrl);

    QString m_folder;
    // Made on the first download: most starts never fetch a picture.
    QNetworkAccessManager *m_nam = nullptr;
    QSet<QString> m_requested;
};

}  // namespace vantrel
