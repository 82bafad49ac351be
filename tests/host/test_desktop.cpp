// The program on a real (headless) desktop: Xvfb, a tray, a notification
// daemon on a private session bus and real key presses through xdotool.
// Run under tests/host/desktop-env.sh, which provides all of them.
#include "database.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>

using namespace vantrel;

namespace {

constexpr int Patience = 15000;  // ms; a loaded CI machine can be slow to draw

// Runs a desktop tool (xdotool, xwininfo) and answers its standard output.
QByteArray tool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(Patience)) return {};
    return p.readAllStandardOutput();
}

void key(const QString &keys) {
    tool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), keys});
}

// One running copy of the program on its own data folder.
class App {
public:
    // `display` overrides the desktop's X display ("" keeps it); `prepare`
    // fills the data folder before the start; `args` are the program's.
    explicit App(const QString &display = QString(), const std::function<void(const QString &)> &prepare = {},
                 const QStringList &args = {})
        : m_display(display) {
        m_control = QStringLiteral("vantrel-test-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        if (prepare) prepare(m_home.path());
        start(m_process, args);
    }
    ~App() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(Patience);
        }
    }

    void start(QProcess &process, const QStringList &args) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_HOME"), m_home.path());
        env.insert(QStringLiteral("VANTREL_TEST_CONTROL"), m_control);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!m_display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), m_display);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(VANTREL_APP_PATH), args);
    }

    // Sends one control command and answers its reply line ("" when the
    // program does not answer).
    QByteArray ask(const QString &command) {
        QLocalSocket socket;
        socket.connectToServer(m_control);
        if (!socket.waitForConnected(1000)) return {};
        socket.write(command.toUtf8() + '\n');
        socket.waitForBytesWritten(1000);
        QElapsedTimer t;
        t.start();
        while (!socket.canReadLine() && t.elapsed() < Patience) socket.waitForReadyRead(100);
        return socket.readLine().trimmed();
    }
    // The screen rectangle of the main window's item of that name (empty
    // while it is not shown).
    QRect item(const QString &name) {
        const QJsonObject r = QJsonDocument::fromJson(ask(QStringLiteral("item ") + name)).object();
        return {r[QStringLiteral("x")].toInt(), r[QStringLiteral("y")].toInt(),
                r[QStringLiteral("width")].toInt(), r[QStringLiteral("height")].toInt()};
    }
    QJsonObject windows() { return QJsonDocument::fromJson(ask(QStringLiteral("windows"))).object(); }
    bool quickAddVisible() {
        return windows()[QStringLiteral("quick-add")].toObject()[QStringLiteral("visible")].toBool();
    }
    QStringList tasks() {
        QStringList titles;
        for (const QJsonValue &v : QJsonDocument::fromJson(ask(QStringLiteral("tasks"))).array())
            titles << v.toString();
        return titles;
    }

    // Waits until the program answers and both windows exist.
    bool waitReady() {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qint64{4} * Patience) {
            if (windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool()) return true;
            QTest::qWait(100);
        }
        return false;
    }

    QProcess &process() { return m_process; }
    QString databasePath() const { return QDir(m_home.path()).filePath(QStringLiteral("korvel.db")); }

private:
    QString m_display;
    QTemporaryDir m_home;
    QString m_control;
    QProcess m_process;
};

// A second X server with nothing on it, for a tray that comes later.
class BareDisplay {
public:
    BareDisplay() {
        // -displayfd 1: the server picks a free display and prints its number.
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")});
        QElapsedTimer t;
        t.start();
        while (!m_server.canReadLine() && t.elapsed() < Patience) m_server.waitForReadyRead(100);
        const QByteArray number = m_server.readLine().trimmed();
        if (!number.isEmpty()) m_name = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~BareDisplay() {
        for (QProcess *p : {&m_tray, &m_server}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(Patience)) {
                    p->kill();
                    p->waitForFinished(Patience);
                }
            }
        }
    }
    [[nodiscard]] QString name() const { return m_name; }

    // Runs a desktop tool on this display.
    QByteArray tool(const QString &program, const QStringList &args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(Patience)) return {};
        return p.readAllStandardOutput();
    }

    // Starts a tray (trayer) and answers its window id once it is up.
    QString startTray() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_name);
        m_tray.setProcessEnvironment(env);
        m_tray.start(QStringLiteral("trayer"),
                     {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                      QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("request"),
                      QStringLiteral("--height"), QStringLiteral("32"), QStringLiteral("--SetDockType"),
                      QStringLiteral("true")});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < Patience) {
            const QByteArray id =
                tool(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")})
                    .trimmed();
            if (!id.isEmpty()) return QString::fromLatin1(id.split('\n').first());
            QTest::qWait(100);
        }
        return {};
    }

private:
    QProcess m_server;
    QProcess m_tray;
    QString m_name;
};

// Whether a window of the program sits inside one of trayer's windows:
// the tray has embedded the icon. `run` runs a desktop tool on the display.
template <typename Run>
bool trayHoldsIcon(Run run) {
    const QByteArray ids =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--class"), QStringLiteral("trayer")});
    for (const QByteArray &id : ids.split('\n')) {
        if (id.trimmed().isEmpty()) continue;
        if (run(QStringLiteral("xwininfo"),
                {QStringLiteral("-tree"), QStringLiteral("-id"), QString::fromLatin1(id.trimmed())})
                .contains("\"vantrel-app\""))
            return true;
    }
    return false;
}

QStringList notificationLog() {
    QFile f(qEnvironmentVariable("VANTREL_NOTIFY_LOG"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

class TestDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (qEnvironmentVariableIsEmpty("VANTREL_NOTIFY_LOG"))
            QSKIP("needs the desktop of tests/host/desktop-env.sh");
    }

    void altSpace_showsAndHidesQuickAdd_holdingActsOnce() {
        App app;
        QVERIFY(app.waitReady());
        const QJsonObject w = app.windows();
        QVERIFY(w[QStringLiteral("shortcut")].toBool());
        QVERIFY(w[QStringLiteral("quick-add")].toObject()[QStringLiteral("exists")].toBool());
        QVERIFY(!app.quickAddVisible());

        key(QStringLiteral("alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(app.quickAddVisible(), Patience);
        key(QStringLiteral("alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.quickAddVisible(), Patience);

        // Held well past the key-repeat delay: one toggle, not dozens.
        tool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("alt+space")});
        QTest::qWait(1500);
        tool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("alt+space")});
        QTRY_VERIFY_WITH_TIMEOUT(app.quickAddVisible(), Patience);
        QTest::qWait(500);
        QVERIFY(app.quickAddVisible());
    }

    void tray_isEmbeddedAndEachItemActs() {
        App app;
        QVERIFY(app.waitReady());

        // The icon really sits in the tray: trayer has embedded the program's window.
        QTRY_VERIFY_WITH_TIMEOUT(trayHoldsIcon(tool), Patience);
        const QJsonObject icon = QJsonDocument::fromJson(app.ask(QStringLiteral("tray-icon"))).object();
        QVERIFY(icon[QStringLiteral("width")].toInt() > 0);
        const QString x =
            QString::number(icon[QStringLiteral("x")].toInt() + icon[QStringLiteral("width")].toInt() / 2);
        const QString y =
            QString::number(icon[QStringLiteral("y")].toInt() + icon[QStringLiteral("height")].toInt() / 2);

        // A left click opens the menu; Down twice and Return choose "Aggiungi Task...".
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(app.ask(QStringLiteral("menu")) == "visible", Patience);
        key(QStringLiteral("Down"));
        key(QStringLiteral("Down"));
        key(QStringLiteral("Return"));
        QTRY_VERIFY_WITH_TIMEOUT(app.quickAddVisible(), Patience);

        // The right button opens the same menu.
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("mousemove"), x, y, QStringLiteral("click"), QStringLiteral("3")});
        QTRY_VERIFY_WITH_TIMEOUT(app.ask(QStringLiteral("menu")) == "visible", Patience);
        key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(app.ask(QStringLiteral("menu")) == "hidden", Patience);

        // "Apri Vantrel" brings a hidden main window back.
        app.ask(QStringLiteral("hide main"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool(), Patience);
        app.ask(QStringLiteral("tray open-main"));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool(), Patience);

        // Closing the main window destroys it; the rest keeps working and
        // "Apri Vantrel" builds it again.
        app.ask(QStringLiteral("close-main"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("exists")].toBool(), Patience);
        key(QStringLiteral("alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(!app.quickAddVisible(), Patience);
        app.ask(QStringLiteral("tray open-main"));
        QTRY_VERIFY_WITH_TIMEOUT(
            app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool(), Patience);

        // "Esci" ends the program with status 0.
        app.ask(QStringLiteral("tray quit"));
        QVERIFY(app.process().waitForFinished(Patience));
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
    }

    // A panel started after the program: its tray gets the icon, and from
    // then on closing the main window leaves the program running.
    void tray_appearingLater_getsTheIcon() {
        BareDisplay display;
        QVERIFY2(!display.name().isEmpty(), "a second X server");
        App app(display.name());
        QVERIFY(app.waitReady());

        // No tray yet: the icon has no place on the screen.
        const auto iconWidth = [&app] {
            return QJsonDocument::fromJson(app.ask(QStringLiteral("tray-icon")))
                .object()[QStringLiteral("width")]
                .toInt();
        };
        QCOMPARE(iconWidth(), 0);

        const QString trayer = display.startTray();
        QVERIFY2(!trayer.isEmpty(), "trayer is up");
        QTRY_VERIFY_WITH_TIMEOUT(trayHoldsIcon([&display](const QString &program, const QStringList &args) {
                                     return display.tool(program, args);
                                 }),
                                 Patience);
        QTRY_VERIFY_WITH_TIMEOUT(iconWidth() > 0, Patience);

        app.ask(QStringLiteral("close-main"));
        QTRY_VERIFY_WITH_TIMEOUT(
            !app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("exists")].toBool(), Patience);
        QCOMPARE(app.process().state(), QProcess::Running);
    }

    void quickAdd_typedTaskReachesDatabaseAndStore() {
        App app;
        QVERIFY(app.waitReady());
        key(QStringLiteral("alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(app.quickAddVisible(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.windows()[QStringLiteral("quick-add")].toObject()[QStringLiteral("active")].toBool(),
            Patience);
        tool(QStringLiteral("xdotool"),
             {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"),
              QStringLiteral("Chiamare Luca domani alle 10")});
        key(QStringLiteral("Return"));

        QTRY_VERIFY_WITH_TIMEOUT(app.tasks().contains(QStringLiteral("Chiamare Luca")), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(!app.quickAddVisible(), Patience);

        auto db = Database::open(app.databasePath());
        QVERIFY(db.ok());
        auto rows =
            db.value()->select(QStringLiteral("SELECT due_date, due_time FROM tasks WHERE title = $1"),
                               {QStringLiteral("Chiamare Luca")});
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().size(), 1);
        QCOMPARE(rows.value()[0][QStringLiteral("due_date")].toString(),
                 QDate::currentDate().addDays(1).toString(Qt::ISODate));
        QCOMPARE(rows.value()[0][QStringLiteral("due_time")].toString(), QStringLiteral("10:00"));
    }

    // A task dragged with the real pointer from one day of the month to the
    // next: the move reaches the database file, the time stays.
    void calendar_chipDraggedToAnotherDay_movesTheTask() {
        App app;
        QVERIFY(app.waitReady());
        // The first two days of this month are always in the grid's top rows.
        const QDate today = QDate::currentDate();
        const QDate from(today.year(), today.month(), 1);
        const QDate to = from.addDays(1);
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString title = QStringLiteral("Spostami");
        {
            auto db = Database::open(app.databasePath());
            QVERIFY(db.ok());
            QVERIFY(
                db.value()
                    ->exec(QStringLiteral(
                               "INSERT INTO tasks (id, title, due_date, due_time) VALUES ($1, $2, $3, $4)"),
                           {id, title, from.toString(Qt::ISODate), QStringLiteral("09:30")})
                    .ok());
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.tasks().contains(title), Patience);

        const auto centre = [](const QRect &r) {
            return QStringList{QString::number(r.center().x()), QString::number(r.center().y())};
        };
        const auto click = [&](const QRect &r) {
            tool(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} + centre(r) +
                                                QStringList{QStringLiteral("click"), QStringLiteral("1")});
        };
        QRect entry;
        QTRY_VERIFY_WITH_TIMEOUT(!(entry = app.item(QStringLiteral("nav_calendar"))).isEmpty(), Patience);
        click(entry);

        const QString chipName = QStringLiteral("calTask_chip_") + id;
        const QString targetName = QStringLiteral("day_") + to.toString(Qt::ISODate);
        // Where both are once the layout has settled (the same place twice
        // in a row).
        const auto settled = [&app](const QString &name, QRect &r) {
            const QRect previous = r;
            r = app.item(name);
            return !r.isEmpty() && r == previous;
        };
        QRect chip;
        QRect target;
        QTRY_VERIFY_WITH_TIMEOUT(settled(chipName, chip) && settled(targetName, target), Patience);

        // Press, move in steps (past the drag threshold at once), release.
        const QPoint start = chip.center();
        const QPoint end = target.center();
        tool(QStringLiteral("xdotool"), QStringList{QStringLiteral("mousemove")} + centre(chip));
        tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
        constexpr int Steps = 8;
        for (int i = 1; i <= Steps; ++i) {
            const QPoint at = start + (end - start) * i / Steps;
            tool(QStringLiteral("xdotool"),
                 {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
            QTest::qWait(30);
        }
        tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});

        const auto stored = [&]() -> QStringList {
            auto db = Database::open(app.databasePath());
            if (!db.ok()) return {};
            auto rows = db.value()->select(
                QStringLiteral("SELECT due_date, due_time FROM tasks WHERE id = $1"), {id});
            if (!rows.ok() || rows.value().size() != 1) return {};
            return {rows.value()[0][QStringLiteral("due_date")].toString(),
                    rows.value()[0][QStringLiteral("due_time")].toString()};
        };
        QTRY_COMPARE_WITH_TIMEOUT(stored(), (QStringList{to.toString(Qt::ISODate), QStringLiteral("09:30")}),
                                  Patience);
        // The chip is now in the other day's cell.
        QTRY_VERIFY_WITH_TIMEOUT(target.contains(app.item(chipName).center()), Patience);
    }

    void reminder_addedElsewhere_reachesTheDaemonOnce() {
        App app;
        QVERIFY(app.waitReady());
        const qsizetype before = notificationLog().size();

        // Another process (here: this test) adds a task due now. The running
        // program notices the change, reloads, and reminds once.
        const QDateTime now = QDateTime::currentDateTime();
        const QString title =
            QStringLiteral("Promemoria di prova ") + QString::number(now.toMSecsSinceEpoch());
        {
            auto db = Database::open(app.databasePath());
            QVERIFY(db.ok());
            QVERIFY(
                db.value()
                    ->exec(QStringLiteral(
                               "INSERT INTO tasks (id, title, due_date, due_time) VALUES ($1, $2, $3, $4)"),
                           {QUuid::createUuid().toString(QUuid::WithoutBraces), title,
                            now.date().toString(Qt::ISODate), now.time().toString(QStringLiteral("HH:mm"))})
                    .ok());
        }
        QTRY_VERIFY_WITH_TIMEOUT(app.tasks().contains(title), Patience);

        for (int i = 0; i < 3; ++i) app.ask(QStringLiteral("check-reminders"));
        const auto ours = [&] {
            QStringList lines;
            for (const QString &line : notificationLog().mid(before))
                if (line.contains(title)) lines << line;
            return lines;
        };
        QTRY_COMPARE_WITH_TIMEOUT(ours().size(), 1, Patience);
        app.ask(QStringLiteral("check-reminders"));
        QTest::qWait(1000);
        const QStringList lines = ours();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(
            lines[0],
            QStringLiteral("Vantrel\tPromemoria Attività\tÈ giunta l'ora di completare: \"%1\"").arg(title));
    }

    // Started with the session: no window until something asks for one.
    void hiddenStart_showsNoWindowUntilTheShortcutOrASecondStart() {
        App app(QString(), {}, {QStringLiteral("--hidden")});
        // Ready: the program answers and the quick-add window exists.
        QTRY_VERIFY_WITH_TIMEOUT(
            app.windows()[QStringLiteral("quick-add")].toObject()[QStringLiteral("exists")].toBool(),
            Patience);
        QTest::qWait(500);
        QVERIFY(!app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool());
        QVERIFY(!app.quickAddVisible());
        QTRY_VERIFY_WITH_TIMEOUT(trayHoldsIcon(tool), Patience);

        key(QStringLiteral("alt+space"));
        QTRY_VERIFY_WITH_TIMEOUT(app.quickAddVisible(), Patience);
        QVERIFY(!app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool());

        QProcess second;
        app.start(second, {});
        QVERIFY(second.waitForFinished(Patience));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(
            app.windows()[QStringLiteral("main")].toObject()[QStringLiteral("visible")].toBool(), Patience);
        QTRY_VERIFY_WITH_TIMEOUT(app.tasks().size() > 0, Patience);
    }

    void secondStart_forwardsItsDeepLinkAndExits() {
        App app;
        QVERIFY(app.waitReady());
        QProcess second;
        app.start(second, {QStringLiteral("korvel://auth-callback#access_token=a&refresh_token=b")});
        QVERIFY(second.waitForFinished(Patience));
        QCOMPARE(second.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(app.ask(QStringLiteral("deep-links")),
                                  QByteArray("[\"korvel://auth-callback#access_token=a&refresh_token=b\"]"),
                                  Patience);
        QCOMPARE(app.process().state(), QProcess::Running);
    }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
