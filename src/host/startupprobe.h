#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QQuickView;

namespace vantrel {

class AppWindows;

// Timing markers for the whole-process benchmarks, written to standard
// output only when the environment asks for them:
//   VANTREL_BENCH_STARTUP=1   "first-frame-ms N" when the main window has
//                             drawn its first frame, "ready-ms N" when it
//                             has drawn its full layout (and
//                             "ready-cpu-ms N", the processor time used
//                             until then), "rss-kb N" 3 s
//                             after start, then the program ends.
//   VANTREL_BENCH_QUICKADD=1  "quick-add-ms N" from an Alt+Space press to
//                             the quick-add window's first frame.
//   VANTREL_BENCH_KEYS=1      "ready-ms N" as above, then "key-frame-ms N"
//                             for every key press: the time from the press
//                             to the next frame of the window it went to.
class StartupProbe : public QObject {
    Q_OBJECT
public:
    StartupProbe();

    void watch(AppWindows &windows);
    // A window built after watch(): its frames after key presses count too.
    void watchKeys(QQuickView *view);
    void shortcutPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Resident memory of this process in KiB (VmRSS), 0 where unknown.
    [[nodiscard]] static qint64 residentKiB();

private:
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sincePress;
    QElapsedTimer m_sinceKey;
    QTimer m_exitTimer;  // the end of a start-up run
    bool m_startup = false;
    bool m_awaitingReady = false;
    bool m_quickAdd = false;
    bool m_awaitingQuickAdd = false;
    bool m_keys = false;
    bool m_awaitingKeyFrame = false;
};

}  // namespace vantrel
