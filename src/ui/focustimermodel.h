#pragma once

#include "appstore.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace vantrel {

// "MM:SS" of the seconds left (1500 gives 25:00, 59 gives 00:59).
[[nodiscard]] QString focusTimeText(int secondsLeft);

// The ring's geometry: radius 90, circumference 2πr; the arc covers the
// remaining fraction of the interval.
inline constexpr double kFocusRingRadius = 90.0;
[[nodiscard]] double focusRingCircumference();
[[nodiscard]] double focusDashOffset(int timeLeft, int totalDuration);

// Message key of the status word under the time.
[[nodiscard]] QString focusStatusKey(const QString &status, const QString &mode);

// The focus timer screen's view-model: everything FocusTimerView.qml shows,
// derived from the store's timer record and tasks.
class FocusTimerModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(QString mode READ mode NOTIFY timerChanged)
    Q_PROPERTY(bool running READ running NOTIFY timerChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timerChanged)
    Q_PROPERTY(double circumference READ circumference CONSTANT)
    Q_PROPERTY(double radius READ radius CONSTANT)
    Q_PROPERTY(double dashOffset READ dashOffset NOTIFY timerChanged)
    // Remaining fraction of the interval, 0..1.
    Q_PROPERTY(double progress READ progress NOTIFY timerChanged)
    Q_PROPERTY(QString statusWord READ statusWord NOTIFY timerChanged)
    Q_PROPERTY(bool hasTask READ hasTask NOTIFY taskChanged)
    Q_PROPERTY(QString taskTitle READ taskTitle NOTIFY taskChanged)
    Q_PROPERTY(int taskPomodoroCount READ taskPomodoroCount NOTIFY taskChanged)

public:
    explicit FocusTimerModel(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);

    [[nodiscard]] QString mode() const;
    [[nodiscard]] bool running() const;
    [[nodiscard]] QString timeText() const;
    [[nodiscard]] static double circumference() { return focusRingCircumference(); }
    [[nodiscard]] static double radius() { return kFocusRingRadius; }
    [[nodiscard]] double dashOffset() const;
    [[nodiscard]] double progress() const;
    [[nodiscard]] QString statusWord() const;
    [[nodiscard]] bool hasTask() const { return task() != nullptr; }
    [[nodiscard]] QString taskTitle() const;
    [[nodiscard]] int taskPomodoroCount() const;

    // Gestures.
    Q_INVOKABLE void setMode(const QString &mode);
    // The main button: pause while running, else start (keeping the task).
    Q_INVOKABLE void startOrPause();
    Q_INVOKABLE void reset();

Q_SIGNALS:
    void storeChanged();
    void timerChanged();
    void taskChanged();

private:
    [[nodiscard]] const Task *task() const;

    QPointer<AppStore> m_store;
};

}  // namespace vantrel
