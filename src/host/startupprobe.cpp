#include "startupprobe.h"

#include "appwindows.h"

#include <QCoreApplication>
#include <QFile>
#include <QQuickView>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace vantrel {

namespace {
void printMarker(const char *name, qint64 value) {
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}
}  // namespace

StartupProbe::StartupProbe()
    : m_startup(qEnvironmentVariableIntValue("VANTREL_BENCH_STARTUP") == 1),
      m_quickAdd(qEnvironmentVariableIntValue("VANTREL_BENCH_QUICKADD") == 1) {
    m_sinceStart.start();
}

void StartupProbe::watch(AppWindows &windows) {
    if (m_startup) {
        if (QQuickView *main = windows.window(QStringLiteral("main"))) {
            connect(main, &QQuickWindow::frameSwapped, this, [this] {
                if (!m_startup) return;
                m_startup = false;
                printMarker("first-frame-ms", m_sinceStart.elapsed());
                QTimer::singleShot(std::max<qint64>(0, 3000 - m_sinceStart.elapsed()), this, [] {
                    printMarker("rss-kb", residentKiB());
                    QCoreApplication::exit(0);
                });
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

void StartupProbe::shortcutPressed() {
    if (!m_quickAdd) return;
    m_awaitingQuickAdd = true;
    m_sincePress.start();
}

qint64 StartupProbe::residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

}  // namespace vantrel
