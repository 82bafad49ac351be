/*
 * Turns the store's timer record into the texts, ring geometry and task details that a view binds
 * to. Nothing is cached: the getters read the store afresh, and setStore ties the store's signals
 * to timerChanged and taskChanged so that bindings read again. Gestures are passed on to the store
 * without touching any state here.
 */
#include "focustimermodel.h"

#include "catalogue.h"
#include "rebind.h"

#include <numbers>

namespace vantrel {

QString focusTimeText(int secondsLeft) {
    // Negative time shows as 00:00. Minutes are not carried into hours, so 3600 gives 60:00.
    const int s = std::max(0, secondsLeft);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

double focusRingCircumference() {
    return 2.0 * std::numbers::pi * kFocusRingRadius;
}

double focusDashOffset(int timeLeft, int totalDuration) {
    const double c = focusRingCircumference();
    // Avoids dividing by zero; an offset of the whole circumference makes progress() 0.
    if (totalDuration <= 0) return c;
    // With 375 of 1500 seconds left the offset is three quarters of the circumference, and at the
    // full time it is 0. The cast must come before the division, since 375 / 1500 in integers is
    // 0.
    return c - static_cast<double>(timeLeft) / totalDuration * c;
}

QString focusStatusKey(const QString &status, const QString &mode) {
    if (status == QLatin1String("running"))
        return mode == QLatin1String("work") ? QStringLiteral("pomodoro_status_focusing")
                                             : QStringLiteral("pomodoro_status_break");
    if (status == QLatin1String("paused")) return QStringLiteral("pomodoro_status_paused");
    return QStringLiteral("pomodoro_status_ready");
}

FocusTimerModel::FocusTimerModel(QObject *parent) : QObject(parent) {}

void FocusTimerModel::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        // One record holds both the time and the linked task's id, so both groups of properties
        // may have changed.
        connect(m_store, &AppStore::pomodoroChanged, this, [this] {
            Q_EMIT timerChanged();
            Q_EMIT taskChanged();
        });
        // The status word is translated, so it has to be read again in the new language.
        connect(m_store, &AppStore::languageChanged, this, &FocusTimerModel::timerChanged);
        connect(m_store, &AppStore::tasksChanged, this, &FocusTimerModel::taskChanged);
    }
    // Emitted for a null store too, so that bindings fall back to the values the getters give
    // without one.
    Q_EMIT storeChanged();
    Q_EMIT timerChanged();
    Q_EMIT taskChanged();
}

QString FocusTimerModel::mode() const {
    return m_store ? m_store->pomodoroState().mode : QStringLiteral("work");
}

bool FocusTimerModel::running() const {
    return m_store && m_store->pomodoroState().status == QLatin1String("running");
}

QString FocusTimerModel::timeText() const {
    return focusTimeText(m_store ? m_store->pomodoroState().timeLeft : AppStore::WorkSeconds);
}

double FocusTimerModel::dashOffset() const {
    // A full ring, in step with the full work time that timeText shows without a store.
    if (!m_store) return 0.0;
    const PomodoroState &p = m_store->pomodoroState();
    return focusDashOffset(p.timeLeft, p.totalDuration);
}

double FocusTimerModel::progress() const {
    return 1.0 - dashOffset() / focusRingCircumference();
}

QString FocusTimerModel::statusWord() const {
    if (!m_store) return {};
    const PomodoroState &p = m_store->pomodoroState();
    return translate(focusStatusKey(p.status, p.mode), m_store->language());
}

const Task *FocusTimerModel::task() const {
    if (!m_store || !hasValue(m_store->pomodoroState().associatedTaskId)) return nullptr;
    return m_store->findTask(*m_store->pomodoroState().associatedTaskId);
}

QString FocusTimerModel::taskTitle() const {
    const Task *t = task();
    return t ? t->title : QString();
}

int FocusTimerModel::taskPomodoroCount() const {
    const Task *t = task();
    return t ? static_cast<int>(t->pomodoro_count) : 0;
}

void FocusTimerModel::setMode(const QString &mode) {
    if (m_store) m_store->setPomodoroMode(mode);
}

void FocusTimerModel::startOrPause() {
    if (!m_store) return;
    if (running())
        m_store->pausePomodoro();
    else
        m_store->startPomodoro();
}

void FocusTimerModel::reset() {
    if (m_store) m_store->resetPomodoro();
}

}  // namespace vantrel
