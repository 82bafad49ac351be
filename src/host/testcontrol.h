#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace vantrel {

// A line-based control socket for the desktop tests: they read the windows'
// state and drive what a headless desktop cannot click. It is built only with
// the CMake option VANTREL_TEST_CONTROL (the ci and asan presets, never the
// release build), listens only when the environment variable
// VANTREL_TEST_CONTROL names a socket, and only the same user can connect.
class TestControl : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QByteArray(const QString &argument)>;

    explicit TestControl(QObject *parent = nullptr);
    ~TestControl() override;

    // Starts listening when the environment asks for it; false otherwise.
    bool listenFromEnvironment();
    // "command [argument]" lines are answered with the handler's text.
    void addCommand(const QString &command, Handler handler);

private:
    QByteArray answer(const QByteArray &line);

    std::unique_ptr<QLocalServer> m_server;
    QHash<QString, Handler> m_handlers;
};

}  // namespace vantrel
