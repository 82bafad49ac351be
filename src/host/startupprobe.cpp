/*
 * Times start-up, shortcut and key presses and prints the results as name and number lines. The
 * constructor reads from the environment which measurements are wanted; watch then connects to the
 * windows that exist by then. A measurement pairs a clock with a flag: one event sets the flag,
 * and the signal that ends the measurement clears it and prints, so later frames print nothing.
 */
#include "startupprobe.h"

#include "appwindows.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QQuickItem>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace vantrel {

namespace {
void printMarker(const char *name, qint64 value) {
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    // Output to a pipe is held back in a buffer; flushing lets a reader see the marker at once.
    std::fflush(stdout);
}
}  // namespace

StartupProbe::StartupProbe()
    : m_startup(qEnvironmentVariableIntValue("VANTREL_BENCH_STARTUP") == 1),
      m_quickAdd(qEnvironmentVariableIntValue("VANTREL_BENCH_QUICKADD") == 1),
      m_keys(qEnvironmentVariableIntValue("VANTREL_BENCH_KEYS") == 1) {
    m_awaitingReady = m_startup || m_keys;
    // The times count from the construction of this object, not from the start of the process.
    m_sinceStart.start();
}

void StartupProbe::watch(AppWindows &windows) {
    if (m_awaitingReady) {
        if (QQuickView *main = windows.window(QStringLiteral("main"))) {
            connect(main, &QQuickWindow::frameSwapped, this, [this, main] {
                const QObject *root = main->rootObject();
                // Frames drawn before the root item exists or reports ready are passed over; the
                // flag stays set for a later one.
                if (!m_awaitingReady || !root || !root->property("ready").toBool()) return;
                m_awaitingReady = false;
                printMarker("ready-ms", m_sinceStart.elapsed());
                // The processor time it took: steadier than the wall time
                // on a busy machine.
                printMarker("ready-cpu-ms", static_cast<qint64>(std::clock() / (CLOCKS_PER_SEC / 1000)));
            });
        }
    }
    if (m_keys) {
        // A filter on the application sees the events of all objects in its thread, hence the
        // check for a window in eventFilter.
        qApp->installEventFilter(this);
        for (const QString &label : {QStringLiteral("main"), QStringLiteral("quick-add")})
            watchKeys(windows.window(label));
    }
    if (m_startup) {
        if (QQuickView *main = windows.window(QStringLiteral("main"))) {
            connect(main, &QQuickWindow::frameSwapped, this, [this] {
                if (!m_startup) return;
                m_startup = false;
                printMarker("first-frame-ms", m_sinceStart.elapsed());
                m_exitTimer.setSingleShot(true);
                connect(&m_exitTimer, &QTimer::timeout, this, [] {
                    printMarker("rss-kb", residentKiB());
                    QCoreApplication::exit(0);
                });
                // Ends the run 3 s after the clock started: a first frame at 800 ms leaves 2200 ms
                // to wait, one at 3500 ms leaves 0.
                m_exitTimer.start(static_cast<int>(std::max<qint64>(0, 3000 - m_sinceStart.elapsed())));
            });
        }
    }
    if (m_quickAdd) {
        connect(&windows, &AppWindows::quickAddShown, this, [this] {
            if (!m_awaitingQuickAdd) return;
            m_awaitingQuickAdd = false;
            printMarker("quick-add-ms", m_sincePress.elapsed());
        });
    }
}

void StartupProbe::watchKeys(QQuickView *view) {
    if (!m_keys || !view) return;
    connect(view, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_awaitingKeyFrame) return;
        m_awaitingKeyFrame = false;
        printMarker("key-frame-ms", m_sinceKey.elapsed());
    });
}

void StartupProbe::shortcutPressed() {
    if (!m_quickAdd) return;
    m_awaitingQuickAdd = true;
    // A second press before the window is shown starts the clock afresh.
    m_sincePress.start();
}

bool StartupProbe::eventFilter(QObject *watched, QEvent *event) {
    // A press reaches the window first; its first delivery starts the clock.
    if (event->type() == QEvent::KeyPress && qobject_cast<QQuickWindow *>(watched) && !m_awaitingKeyFrame) {
        // Further presses before the next frame leave the clock alone, so the marker counts from
        // the first of them.
        m_awaitingKeyFrame = true;
        m_sinceKey.start();
    }
    return QObject::eventFilter(watched, event);
}

qint64 StartupProbe::residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // From "VmRSS:   51200 kB" this cuts the name, trims the blanks and takes 51200, the part
        // before the space.
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

}  // namespace vantrel
