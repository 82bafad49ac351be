// The yardsticks of the start-up benchmark: a bare Qt Quick window of the
// main window's size with one ListView, or with `controls` a bare Qt Quick
// Controls window (the Basic style the program uses: a ComboBox, a list of
// ItemDelegates with a ScrollBar), drawn by the renderer the program would
// choose on this machine. It prints the same markers as the program does
// under VANTREL_BENCH_STARTUP (see src/host/startupprobe.h) and ends.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>

namespace {

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

}  // namespace

int main(int argc, char *argv[]) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND") &&
        QDir(QStringLiteral("/dev/dri")).entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    const bool controls = argc > 1 && qstrcmp(argv[1], "controls") == 0;
    const QByteArray listWindow = QByteArrayLiteral(
        "import QtQuick\n"
        "Window {\n"
        "    width: 1200; height: 800; visible: true; title: \"Bare\"\n"
        "    ListView {\n"
        "        anchors.fill: parent\n"
        "        model: 200\n"
        "        delegate: Text { required property int index; text: \"Row \" + index; height: 32 }\n"
        "    }\n"
        "}\n");
    const QByteArray controlsWindow = QByteArrayLiteral(
        "import QtQuick\n"
        "import QtQuick.Controls.Basic\n"
        "ApplicationWindow {\n"
        "    width: 1200; height: 800; visible: true; title: \"Bare\"\n"
        "    header: ComboBox { model: [\"One\", \"Two\", \"Three\"] }\n"
        "    ListView {\n"
        "        anchors.fill: parent\n"
        "        model: 200\n"
        "        delegate: ItemDelegate { required property int index; text: \"Row \" + index }\n"
        "        ScrollBar.vertical: ScrollBar {}\n"
        "    }\n"
        "}\n");
    QQmlApplicationEngine engine;
    engine.loadData(controls ? controlsWindow : listWindow);
    if (engine.rootObjects().isEmpty()) return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) return 1;
    bool first = true;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (!first) return;
        first = false;
        std::printf("first-frame-ms %lld\n", static_cast<long long>(sinceStart.elapsed()));
        std::fflush(stdout);
    });
    QTimer done;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &app, [] {
        std::printf("rss-kb %lld\n", static_cast<long long>(residentKiB()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    done.start(static_cast<int>(std::max<qint64>(0, 3000 - sinceStart.elapsed())));
    return QGuiApplication::exec();
}
