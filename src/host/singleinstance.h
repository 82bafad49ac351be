#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace vantrel {

// The "korvel://" addresses among command-line arguments, in their order.
[[nodiscard]] QStringList deepLinksFromArguments(const QStringList &arguments);

// One running copy per data folder. The first start listens on a local
// socket only its user can reach; a later start hands its deep links over
// and exits, so the running copy (with its tray and shortcut) handles them.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `dataDirectory` names the instance: copies on different folders
    // (tests, portable use) run side by side.
    explicit SingleInstance(const QString &dataDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] const QString &serverName() const { return m_name; }

    // Passes `links` (possibly none) to a running copy. true: it took them
    // and this process should exit.
    bool forwardToRunning(const QStringList &links, int timeoutMs = 3000);
    // Starts listening as the running copy. false with the reason logged.
    bool listen();

Q_SIGNALS:
    // Another start handed these over; empty when it was started without links.
    void activated(const QStringList &links);

private:
    void readClient(QLocalSocket *socket);

    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};

}  // namespace vantrel
