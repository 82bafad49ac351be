/*
 * Serves text commands over a local socket: the first word of a line picks a handler from a hash,
 * and the rest goes to it as one argument. Replies are written from the socket's own signal
 * handler, one line for each command.
 */
#include "testcontrol.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace vantrel {

TestControl::TestControl(QObject *parent) : QObject(parent) {}

TestControl::~TestControl() = default;

bool TestControl::listenFromEnvironment() {
    const QString name = qEnvironmentVariable("VANTREL_TEST_CONTROL");
    if (name.isEmpty()) return false;
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // On Unix a socket file left behind by a crashed run would make listen() fail.
    QLocalServer::removeServer(name);
    if (!m_server->listen(name)) {
        m_server.reset();
        return false;
    }
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
                // One signal can bring several lines; an unfinished line stays buffered until its
                // newline arrives.
                while (socket->canReadLine()) {
                    QByteArray reply = answer(socket->readLine().trimmed());
                    reply.append('\n');
                    socket->write(reply);
                    socket->flush();
                }
            });
        }
    });
    return true;
}

void TestControl::addCommand(const QString &command, Handler handler) {
    m_handlers.emplace(command, std::move(handler));
}

QByteArray TestControl::answer(const QByteArray &line) {
    const QString text = QString::fromUtf8(line);
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    // Only the first space splits: "tray quit" gives "tray" and "quit".
    const QString command = space < 0 ? text : text.left(space);
    const QString argument = space < 0 ? QString() : text.mid(space + 1);
    const auto it = m_handlers.constFind(command);
    if (it == m_handlers.constEnd()) return "error unknown command";
    return (*it)(argument);
}

}  // namespace vantrel
