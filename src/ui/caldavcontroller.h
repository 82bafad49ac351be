#pragma once

#include "caldavround.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>

class QThread;

namespace vantrel {

class AppStore;
class Database;
class SecretStore;

// When the next pass is due after changes here: one second after the last
// change, at the latest five after the first of a run. Times in milliseconds
// of any steady clock.
class PassGate {
public:
    static constexpr qint64 QuietMs = 1000;
    static constexpr qint64 LatestMs = 5000;

    void changed(qint64 nowMs);
    // The moment the gathered changes are due, or none when nothing waits.
    [[nodiscard]] std::optional<qint64> dueAt() const;
    // A pass took the changes gathered so far.
    void taken();

private:
    std::optional<qint64> m_first;
    qint64 m_last = 0;
};

// The CalDAV account in the window: the connect form, the status line and
// the passes. The network and the pass's database work run on a worker
// thread (one at a time); what a pass changed reaches the store in shares,
// a turn of the event loop each. The password lives only in the keychain
// and in this object's memory while connected; it is never shown or logged.
class CalDavController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool connected READ connected NOTIFY accountChanged)
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY accountChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QStringList listNames READ listNames NOTIFY accountChanged)
    // The projects that stand for a list on the server (the sidebar marks them).
    Q_PROPERTY(QStringList listProjectIds READ listProjectIds NOTIFY accountChanged)
    // Connected, but the keychain gave no password: the form asks again.
    Q_PROPERTY(bool needsPassword READ needsPassword NOTIFY stateChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool connecting READ connecting NOTIFY stateChanged)
    // The status line: the last sync, progress after a second, a failure's short reason.
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    // Why the last connect failed, in words; empty otherwise.
    Q_PROPERTY(QString connectError READ connectError NOTIFY stateChanged)
    // A notice shown once: the conflicts the last pass settled, the lists that stay local.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    static constexpr int PeriodMs = 15 * 60 * 1000;
    static constexpr int ProgressAfterMs = 1000;
    // Records handed to the store per turn of the event loop.
    static constexpr qsizetype ShareSize = 500;

    CalDavController(AppStore &store, std::unique_ptr<SecretStore> secrets, QString databasePath,
                     QObject *parent = nullptr);
    ~CalDavController() override;

    // Reads the account and its password, then runs the first pass; from
    // then on a pass every 15 minutes and after changes.
    void start();

    [[nodiscard]] bool connected() const { return m_account.has_value(); }
    [[nodiscard]] QString serverAddress() const { return m_account ? m_account->url : QString(); }
    [[nodiscard]] QString userName() const { return m_account ? m_account->user : QString(); }
    [[nodiscard]] QStringList listNames() const;
    [[nodiscard]] QStringList listProjectIds() const;
    [[nodiscard]] bool busy() const { return m_worker != nullptr || m_applying || m_connecting; }
    [[nodiscard]] bool connecting() const { return m_connecting; }
    [[nodiscard]] bool needsPassword() const { return m_account.has_value() && m_password.isEmpty(); }
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString connectError() const { return m_connectError; }
    [[nodiscard]] QString notice() const { return m_notice; }

    Q_INVOKABLE void connectAccount(const QString &address, const QString &user, const QString &password);
    Q_INVOKABLE void syncNow();
    // Asks first; on yes forgets the server and the password, keeps the tasks.
    Q_INVOKABLE void requestDisconnect();
    Q_INVOKABLE void dismissNotice();
    // A recurrence rule the server keeps for the task that the records cannot
    // hold, in words in `language`; empty otherwise. `revision` only makes a
    // binding ask again after a change (pass Store.revision).
    Q_INVOKABLE QString serverRuleInWords(const QString &taskId, const QString &language,
                                          int revision = 0) const;

    // The user's words for a refused connection, in `language`.
    [[nodiscard]] static QString problemText(ConnectProblem problem, const QString &language);
    // An RRULE in words ("Every 2 years, in April, until 12/31/30"); the
    // rule's own text where the words would not say it.
    [[nodiscard]] static QString ruleInWords(const QString &rrule, const QString &language);
    // A failed pass's short reason, from its technical text.
    [[nodiscard]] static QString reasonText(const QString &problem, const QString &language);

Q_SIGNALS:
    void accountChanged();
    void stateChanged();
    void noticeChanged();
    // Around the worker's database writes: the host's watcher for other
    // processes' commits pauses, and counts from the end.
    void workerStarted();
    void workerFinished();

private:
    void onWorker(std::function<std::function<void()>()> work);
    void readAccount(std::function<void()> then);
    void changedHere();
    void schedule();
    void runRound();
    void roundDone(RoundOutcome outcome, std::optional<CalDavAccount> account);
    void applyShare();
    void finishApply();
    void askAboutRemovedLists();
    void disconnectNow();
    void setConnectError(const QString &text);
    void setNotice(const QStringList &lines);
    [[nodiscard]] RecordSnapshot snapshot() const;
    [[nodiscard]] QString text(const char *key) const;

    AppStore &m_store;
    std::unique_ptr<SecretStore> m_secrets;
    QString m_databasePath;
    std::optional<CalDavAccount> m_account;
    QString m_password;
    QThread *m_worker = nullptr;
    bool m_started = false;
    bool m_connecting = false;
    bool m_applying = false;
    bool m_again = false;
    bool m_showProgress = false;
    bool m_asking = false;
    QString m_failure;  // the last pass's short reason; empty after a good one
    QString m_connectError;
    QString m_notice;
    PassGate m_gate;
    QTimer m_gateTimer;
    QTimer m_periodic;
    QTimer m_progress;
    QElapsedTimer m_clock;
    QHash<QString, bool> m_removedLists;  // list address -> delete on the server too
    QSet<QString> m_asked;
    RecordChanges m_pending;                     // what the last pass changed, not yet in the store
    mutable std::shared_ptr<Database> m_reader;  // this thread's connection for the rules
};

}  // namespace vantrel
