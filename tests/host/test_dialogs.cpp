// The host's own dialogs on the offscreen platform: the message window and
// the Qt Quick file dialog shown where the platform has no file dialog of
// its own. Each dialog is driven from inside the caller's wait, as a user
// would answer it.
#include "appwindows.h"
#include "desktophost.h"
#include "modalwindow.h"
#include "savedialog.h"
#include "uiservices.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

Q_IMPORT_QML_PLUGIN(VantrelPlugin)

using namespace vantrel;

namespace {

class SilentNotifier final : public Notifier {
public:
    bool isPermissionGranted() override { return true; }
    QString requestPermission() override { return QStringLiteral("granted"); }
    void notify(const QString &, const QString &) override {}
};

// The shown window built from the module's file `type`, or null.
QQuickWindow *shownWindow(const char *type) {
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(w);
        if (quick && quick->isExposed() && QByteArray(quick->metaObject()->className()).startsWith(type))
            return quick;
    }
    return nullptr;
}

// Runs `step` once a `type` window shows, from inside the caller's wait.
void whenShown(const char *type, std::function<void(QQuickWindow *)> step) {
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, type, step = std::move(step)] {
        if (QQuickWindow *w = shownWindow(type)) {
            poll->stop();
            poll->deleteLater();
            QTest::qWait(20);  // a frame, as a user would see it first
            step(w);
        }
    });
    poll->start(10);
}

QQuickItem *named(QQuickWindow *w, const QString &name) {
    return w->findChild<QQuickItem *>(name);
}

// The dialog's button showing `text`.
QQuickItem *button(QQuickWindow *w, const QString &text) {
    const QList<QQuickItem *> items = w->findChildren<QQuickItem *>();
    for (QQuickItem *item : items)
        if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text) return item;
    return nullptr;
}

void click(QQuickWindow *w, QQuickItem *item) {
    QVERIFY(item);
    QTest::mouseClick(w, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

enum class Answer { AcceptButton, CancelButton, Return, Enter, Escape, CloseWindow };

void answer(QQuickWindow *w, Answer how) {
    switch (how) {
        case Answer::AcceptButton:
            click(w, named(w, QStringLiteral("alertAccept")));
            break;
        case Answer::CancelButton:
            click(w, named(w, QStringLiteral("alertCancel")));
            break;
        case Answer::Return:
            QTest::keyClick(w, Qt::Key_Return);
            break;
        case Answer::Enter:
            QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
            break;
        case Answer::Escape:
            QTest::keyClick(w, Qt::Key_Escape);
            break;
        case Answer::CloseWindow:
            w->close();
            break;
    }
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;

private Q_SLOTS:
    void initTestCase() {
        // The platform's own file dialog is never the one under test.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        m_engine = new QQmlEngine(this);
        prepareUiEngine(*m_engine);
    }

    void message_shownOverTheWindowAndHoldsTheCallerUntilClosed_data() {
        QTest::addColumn<Answer>("how");
        QTest::newRow("OK") << Answer::AcceptButton;
        QTest::newRow("Return") << Answer::Return;
        QTest::newRow("Enter") << Answer::Enter;
        QTest::newRow("Escape") << Answer::Escape;
        QTest::newRow("window closed") << Answer::CloseWindow;
    }
    void message_shownOverTheWindowAndHoldsTheCallerUntilClosed() {
        QFETCH(Answer, how);
        AppWindows windows(*m_engine,
                           QUrl::fromLocalFile(QStringLiteral(VANTREL_TEST_DATA "/host/frame.qml")));
        QVERIFY(windows.createMain());
        DesktopHost host(std::make_unique<SilentNotifier>(), nullptr, {});
        host.setWindows(&windows);
        const QString text =
            QStringLiteral("Backup saved to /home/zoë/Downloads/vantrel_backup_2026-12-16.json");

        QStringList seen;
        whenShown("AlertWindow", [&](QQuickWindow *w) {
            seen << w->title() << named(w, QStringLiteral("alertText"))->property("text").toString();
            QCOMPARE(w->modality(), Qt::ApplicationModal);
            QCOMPARE(w->transientParent(), windows.window(QStringLiteral("main")));
            QQuickItem *ok = named(w, QStringLiteral("alertAccept"));
            QVERIFY(ok->hasActiveFocus());
            QVERIFY(!named(w, QStringLiteral("alertCancel"))->isVisible());
            QAccessibleInterface *okA11y = QAccessible::queryAccessibleInterface(ok);
            QCOMPARE(okA11y->role(), QAccessible::Button);
            QCOMPARE(okA11y->text(QAccessible::Name), QStringLiteral("OK"));
            QAccessibleInterface *a11y =
                QAccessible::queryAccessibleInterface(named(w, QStringLiteral("alertContent")));
            QCOMPARE(a11y->role(), QAccessible::AlertMessage);
            QCOMPARE(a11y->text(QAccessible::Name), QStringLiteral("Vantrel"));
            QCOMPARE(a11y->text(QAccessible::Description), text);
            seen << QStringLiteral("answered");
            answer(w, how);
        });
        host.showMessage(QString(), text);
        seen << QStringLiteral("returned");

        QCOMPARE(seen, QStringList({QStringLiteral("Vantrel"), text, QStringLiteral("answered"),
                                    QStringLiteral("returned")}));
        QVERIFY(!shownWindow("AlertWindow"));
    }

    void question_answeredByItsButtonsAndKeys_data() {
        QTest::addColumn<Answer>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("accept button") << Answer::AcceptButton << true;
        QTest::newRow("Return") << Answer::Return << true;
        QTest::newRow("cancel button") << Answer::CancelButton << false;
        QTest::newRow("Escape") << Answer::Escape << false;
        QTest::newRow("window closed") << Answer::CloseWindow << false;
    }
    void question_answeredByItsButtonsAndKeys() {
        QFETCH(Answer, how);
        QFETCH(bool, accepted);
        QString title;
        whenShown("AlertWindow", [&](QQuickWindow *w) {
            title = w->title();
            answer(w, how);
        });
        QCOMPARE(execAlert(*m_engine, nullptr, QStringLiteral("Replace?"), QStringLiteral("a.json exists"),
                           QStringLiteral("Replace"), QStringLiteral("Cancel")),
                 accepted);
        QCOMPARE(title, QStringLiteral("Replace?"));
    }

    void saveDialog_proposesTheNameAndAnswersTheChosenPath() {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        SystemSaveDialog dialog;
        dialog.setEngine(m_engine);

        // The name typed over the proposed one, then Return or the Save button.
        for (const bool byReturn : {true, false}) {
            QString proposed;
            whenShown("FileChooserWindow", [&](QQuickWindow *w) {
                QQuickItem *name = named(w, QStringLiteral("fileNameTextField"));
                QVERIFY(name);
                proposed = name->property("text").toString();
                click(w, name);
                QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
                for (const char c : QByteArrayLiteral("mine.json")) QTest::keyClick(w, c);
                if (byReturn)
                    QTest::keyClick(w, Qt::Key_Return);
                else
                    click(w, button(w, QStringLiteral("Save")));
            });
            QCOMPARE(dialog.askSavePath(QStringLiteral("vantrel_backup_2026-12-16.json")).value_or(QString()),
                     QDir(dir.path()).filePath(QStringLiteral("mine.json")));
            QCOMPARE(proposed, QStringLiteral("vantrel_backup_2026-12-16.json"));
        }

        // Cancelled: nothing, and nothing was written.
        whenShown("FileChooserWindow", [](QQuickWindow *w) { QTest::keyClick(w, Qt::Key_Escape); });
        QCOMPARE(dialog.askSavePath(QStringLiteral("other.json")), std::nullopt);
        whenShown("FileChooserWindow",
                  [](QQuickWindow *w) { click(w, button(w, QStringLiteral("Cancel"))); });
        QCOMPARE(dialog.askOpenPath(), std::nullopt);
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void saveDialog_replacingAFileIsAskedFirst() {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString existing = QDir(dir.path()).filePath(QStringLiteral("backup.json"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        SystemSaveDialog dialog;
        dialog.setEngine(m_engine);

        // Save, refuse to replace, back in the dialog: save again, replace.
        QStringList steps;
        const auto saveThen = [&](const std::function<void()> &next) {
            whenShown("FileChooserWindow", [&, next](QQuickWindow *w) {
                steps << named(w, QStringLiteral("fileNameTextField"))->property("text").toString();
                next();
                click(w, button(w, QStringLiteral("Save")));
            });
        };
        saveThen([&] {
            whenShown("AlertWindow", [&](QQuickWindow *w) {
                steps << named(w, QStringLiteral("alertText"))->property("text").toString();
                saveThen([&] {
                    whenShown("AlertWindow", [&](QQuickWindow *w2) {
                        steps << QStringLiteral("replace");
                        click(w2, named(w2, QStringLiteral("alertAccept")));
                    });
                });
                click(w, named(w, QStringLiteral("alertCancel")));
            });
        });
        QCOMPARE(dialog.askSavePath(QStringLiteral("backup.json")), std::optional<QString>(existing));
        QCOMPARE(steps,
                 QStringList({QStringLiteral("backup.json"),
                              QStringLiteral("backup.json already exists.\nDo you want to replace it?"),
                              QStringLiteral("backup.json"), QStringLiteral("replace")}));
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
