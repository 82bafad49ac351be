#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace vantrel {

class AppStore;

// The application's two timers and its start-up step, one per process (both
// windows share the store, so each reminder is shown once). After the first
// load the host calls start(): the notification-permission step runs, the
// reminder check runs at once and then every 30 s, and the focus-timer tick
// runs every second for as long as the focus timer is running.
class AppFrameController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)

public:
    static constexpr int ReminderIntervalMs = 30000;
    static constexpr int FocusTickMs = 1000;

    explicit AppFrameController(AppStore &store, QObject *parent = nullptr);
    ~AppFrameController() override;

    void start();

    [[nodiscard]] bool started() const { return m_started; }
    [[nodiscard]] bool reminderTimerActive() const { return m_reminderTimer.isActive(); }
    [[nodiscard]] bool focusTickActive() const { return m_focusTick != nullptr; }

Q_SIGNALS:
    void startedChanged();

private:
    void followPomodoro();
    void checkReminders();

    AppStore &m_store;
    QTimer m_reminderTimer;
    // Exists only while the focus timer runs; a resume gets a fresh one, so
    // the first tick after a pause comes a full second later.
    std::unique_ptr<QTimer> m_focusTick;
    bool m_started = false;
};

}  // namespace vantrel
