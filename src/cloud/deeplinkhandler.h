#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel {

class CloudAccount;

// Turns "korvel://" addresses into a signed-in session: every address is
// announced with an alert; a sign-in callback ("auth-callback") carrying a
// `code` is exchanged for a session, one carrying both tokens in its
// fragment becomes the session; then a sync pass runs. Addresses are handled
// strictly one after the other, each alert holding the next step until it is
// closed. No code or token reaches an alert or a log line.
class DeepLinkHandler : public QObject {
    Q_OBJECT

public:
    // Shows `text` to the user and calls `closed` once the user closed it
    // (the desktop's message box, or a line of the command line's output).
    using Alert = std::function<void(const QString &text, std::function<void()> closed)>;

    // How the last sign-in callback ended, for the command line.
    struct Outcome {
        bool callback = false;  // a sign-in callback was among the addresses
        bool signedIn = false;  // it gave a session
        QString reason;         // why not, one line
    };

    DeepLinkHandler(CloudAccount &account, Alert alert, QObject *parent = nullptr);

    // Handles `urls` after any still being handled; `done` runs when these
    // are finished, their sync passes included.
    void handle(const QStringList &urls, std::function<void(const Outcome &)> done = {});

    // The address as shown and logged: the text before the first "?" or "#".
    [[nodiscard]] static QString displayAddress(const QString &url);

private:
    struct Pending {
        QString url;
        std::function<void(const Outcome &)> done;  // set on the last address of a handle() call
    };
    void next();
    void handleCallback(const QString &url, std::function<void()> finished);
    void fail(const QString &errorJson, const QString &reason, std::function<void()> finished);

    CloudAccount &m_account;
    Alert m_alert;
    QList<Pending> m_queue;
    bool m_busy = false;
    Outcome m_outcome;
};

}  // namespace vantrel
