#include "appframecontroller.h"

#include "appstore.h"

namespace vantrel {

AppFrameController::AppFrameController(AppStore &store, QObject *parent) : QObject(parent), m_store(store) {
    m_reminderTimer.setInterval(ReminderIntervalMs);
    connect(&m_reminderTimer, &QTimer::timeout, this, &AppFrameController::checkReminders);
    connect(&m_store, &AppStore::pomodoroChanged, this, &AppFrameController::followPomodoro);
}

AppFrameController::~AppFrameController() = default;

void AppFrameController::start() {
    if (m_started) return;
    m_started = true;
    Q_EMIT startedChanged();

    m_store.setupNotificationPermission();

    checkReminders();
    m_reminderTimer.start();
    followPomodoro();
}

void AppFrameController::checkReminders() {
    // No reminder is checked before the records are loaded.
    if (m_started) m_store.checkUpcomingTasks();
}

void AppFrameController::followPomodoro() {
    const bool running = m_started && m_store.pomodoroState().status == QLatin1String("running");
    if (running && !m_focusTick) {
        m_focusTick = std::make_unique<QTimer>();
        m_focusTick->setInterval(FocusTickMs);
        connect(m_focusTick.get(), &QTimer::timeout, &m_store, &AppStore::tickPomodoro);
        m_focusTick->start();
    } else if (!running && m_focusTick) {
        // Deleting the timer from inside its own timeout (a tick that ends the
        // interval) is safe only later.
        m_focusTick.release()->deleteLater();
    }
}

}  // namespace vantrel
