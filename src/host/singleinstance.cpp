#include "singleinstance.h"

#include "hostconfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcInstance, "vantrel.instance")

namespace vantrel {

namespace {
// A hand-over is one line of JSON: an array of addresses. Anything longer
// than this is not a hand-over from our own program.
constexpr qint64 MaxMessageBytes = qint64{64} * 1024;

bool isDeepLink(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() &&
           url.scheme().compare(QLatin1String(appconfig::DeepLinkScheme), Qt::CaseInsensitive) == 0;
}
}  // namespace

QStringList deepLinksFromArguments(const QStringList &arguments) {
    QStringList links;
    for (const QString &argument : arguments)
        if (isDeepLink(argument)) links << argument;
    return links;
}

SingleInstance::SingleInstance(const QString &dataDirectory, QObject *parent) : QObject(parent) {
    const QByteArray key = QDir(dataDirectory).canonicalPath().toUtf8();
    m_name = QStringLiteral("vantrel-") +
             QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(16));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::forwardToRunning(const QStringList &links, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs)) return false;
    QByteArray message = QJsonDocument(QJsonArray::fromStringList(links)).toJson(QJsonDocument::Compact);
    message.append('\n');
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // The running copy answers once it has taken the addresses.
    if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readAll().startsWith("ok");
}

bool SingleInstance::listen() {
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // A socket left behind by a copy that crashed: nobody answered on it
        // (forwardToRunning failed), so it is safe to take over.
        QLocalServer::removeServer(m_name);
        if (!m_server->listen(m_name)) {
            qCWarning(lcInstance) << "Cannot listen for other starts:" << m_server->errorString();
            m_server.reset();
            return false;
        }
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readClient(socket); });
        }
    });
    return true;
}

void SingleInstance::readClient(QLocalSocket *socket) {
    if (socket->bytesAvailable() > MaxMessageBytes) {
        socket->abort();
        return;
    }
    if (!socket->canReadLine()) return;
    const QJsonDocument doc = QJsonDocument::fromJson(socket->readLine().trimmed());
    if (!doc.isArray()) {
        socket->abort();
        return;
    }
    QStringList links;
    for (const QJsonValue &value : doc.array())
        if (value.isString() && isDeepLink(value.toString())) links << value.toString();
    socket->write("ok\n");
    socket->flush();
    socket->disconnectFromServer();
    // Only the count: an address may carry sign-in tokens.
    if (!links.isEmpty())
        qCInfo(lcInstance) << "Took" << links.size() << "korvel address(es) from another start";
    Q_EMIT activated(links);
}

}  // namespace vantrel
