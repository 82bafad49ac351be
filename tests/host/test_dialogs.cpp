// The host's dialogs on the offscreen platform: the message and the Qt Quick
// file dialog, both drawn in the main window because that platform has no
// file dialog of its own. Each returns to its caller at once and is answered
// later, as a user would answer it.
#include "appwindows.h"
#include "desktophost.h"
#include "quickdialog.h"
#include "savedialog.h"
#include "uiservices.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>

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

// The first shown item under `from` for which `match` holds.
QQuickItem *findItem(QQuickItem *from, const std::function<bool(QQuickItem *)> &match) {
    if (!from || !from->isVisible()) return nullptr;
    if (match(from)) return from;
    for (QQuickItem *child : from->childItems())
        if (QQuickItem *found = findItem(child, match)) return found;
    return nullptr;
}

// The shown button reading `text`.
QQuickItem *button(QQuickWindow *w, const QString &text) {
    return findItem(w->contentItem(), [&text](QQuickItem *item) {
        return item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
    });
}

// The shown item that displays `text` (a label or a field).
QQuickItem *showing(QQuickWindow *w, const QString &text) {
    return findItem(w->contentItem(), [&text](QQuickItem *item) {
        return !item->inherits("QQuickAbstractButton") && item->property("text").toString() == text;
    });
}

void click(QQuickWindow *w, QQuickItem *item) {
    QVERIFY(item);
    (void)w->grabWindow();  // laid out and drawn, as a user would see it first
    QTest::mouseClick(w, Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

enum class Answer { AcceptButton, CancelButton, Escape };

void answer(QQuickWindow *w, Answer how) {
    switch (how) {
        case Answer::AcceptButton:
            click(w, button(w, QStringLiteral("OK")));
            break;
        case Answer::CancelButton:
            click(w, button(w, QStringLiteral("Cancel")));
            break;
        case Answer::Escape:
            QTest::keyClick(w, Qt::Key_Escape);
            break;
    }
}

}  // namespace

class TestDialogs : public QObject {
    Q_OBJECT

    QQmlEngine *m_engine = nullptr;
    AppWindows *m_windows = nullptr;
    QQuickWindow *m_main = nullptr;

private Q_SLOTS:
    void initTestCase() {
        // The platform's own file dialog is never the one under test.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        m_engine = new QQmlEngine(this);
        prepareUiEngine(*m_engine);
        m_windows = new AppWindows(
            *m_engine, QUrl::fromLocalFile(QStringLiteral(VANTREL_TEST_DATA "/host/frame.qml")), this);
        QVERIFY(m_windows->createMain());
        m_main = m_windows->window(QStringLiteral("main"));
        QVERIFY(QTest::qWaitForWindowExposed(m_main));
    }

    void message_returnsAtOnceAndIsAnsweredInTheWindow_data() {
        QTest::addColumn<Answer>("how");
        QTest::newRow("OK") << Answer::AcceptButton;
        QTest::newRow("Escape") << Answer::Escape;
    }
    void message_returnsAtOnceAndIsAnsweredInTheWindow() {
        QFETCH(Answer, how);
        DesktopHost host(std::make_unique<SilentNotifier>(), nullptr, {});
        host.setWindows(m_windows);
        const QString text =
            QStringLiteral("Backup saved to /home/zoë/Downloads/vantrel_backup_2026-12-16.json");

        // A hidden main window is shown for it.
        m_main->hide();
        int closed = 0;
        host.showMessage(QString(), text, [&closed] { ++closed; });
        QCOMPARE(closed, 0);
        QVERIFY(m_main->isVisible());
        QTRY_VERIFY(showing(m_main, text));
        QTRY_VERIFY(showing(m_main, QStringLiteral("Vantrel")));
        QQuickItem *ok = button(m_main, QStringLiteral("OK"));
        QVERIFY(ok);
        QVERIFY(!button(m_main, QStringLiteral("Cancel")));

        answer(m_main, how);
        QTRY_COMPARE(closed, 1);
        QTRY_VERIFY(!showing(m_main, text));
    }

    void question_answeredByItsButtonsAndEscape_data() {
        QTest::addColumn<Answer>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("OK") << Answer::AcceptButton << true;
        QTest::newRow("Cancel") << Answer::CancelButton << false;
        QTest::newRow("Escape") << Answer::Escape << false;
    }
    void question_answeredByItsButtonsAndEscape() {
        QFETCH(Answer, how);
        QFETCH(bool, accepted);
        std::optional<bool> answered;
        openMessage(*m_engine, m_main, QStringLiteral("Replace?"), QStringLiteral("a.json exists"), true,
                    [&answered](bool yes) { answered = yes; });
        QTRY_VERIFY(showing(m_main, QStringLiteral("a.json exists")));
        QVERIFY(showing(m_main, QStringLiteral("Replace?")));
        answer(m_main, how);
        QTRY_VERIFY(answered.has_value());
        QCOMPARE(*answered, accepted);
    }

    void saveDialog_answersTheNameTypedOrNothing() {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        SystemSaveDialog dialog;
        dialog.setOwner(m_engine, [this] { return m_main; });
        std::optional<std::optional<QString>> chosen;
        const auto keep = [&chosen](std::optional<QString> path) { chosen = std::move(path); };

        // The proposed name in the title; a name typed (its suffix added), then Save.
        dialog.askSavePath(QStringLiteral("vantrel_backup_2026-12-16.json"), keep);
        QVERIFY(!chosen);
        QTRY_VERIFY(showing(m_main, QStringLiteral("Save As: vantrel_backup_2026-12-16.json")));
        saveAs(QStringLiteral("mine"));
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(chosen->value_or(QString()), QDir(dir.path()).filePath(QStringLiteral("mine.json")));

        // Cancelled: nothing, and nothing was written.
        chosen.reset();
        dialog.askSavePath(QStringLiteral("other.json"), keep);
        QTRY_VERIFY(button(m_main, QStringLiteral("Save")));
        QTest::keyClick(m_main, Qt::Key_Escape);
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, std::nullopt);
        chosen.reset();
        dialog.askOpenPath(keep);
        QTRY_VERIFY(button(m_main, QStringLiteral("Cancel")));
        click(m_main, button(m_main, QStringLiteral("Cancel")));
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, std::nullopt);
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
        dialog.setOwner(m_engine, [this] { return m_main; });
        const QString question = QStringLiteral("backup.json already exists.\nDo you want to replace it?");

        // Save, refuse to replace, back in the dialog: save again, replace.
        std::optional<std::optional<QString>> chosen;
        dialog.askSavePath(QStringLiteral("backup.json"),
                           [&chosen](std::optional<QString> path) { chosen = std::move(path); });
        for (const char *reply : {"Cancel", "OK"}) {
            saveAs(QStringLiteral("backup.json"));
            QTRY_VERIFY(showing(m_main, question));
            QVERIFY(!chosen);
            click(m_main, button(m_main, QString::fromLatin1(reply)));
        }
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, std::optional<QString>(existing));
    }

private:
    // Types `name` into the open save dialog's name field and presses Save.
    void saveAs(const QString &name) {
        QQuickItem *field = nullptr;
        QTRY_VERIFY((field = findItem(m_main->contentItem(),
                                      [](QQuickItem *item) { return item->inherits("QQuickTextField"); })));
        click(m_main, field);
        QTest::keyClick(m_main, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : name) QTest::keyClick(m_main, c.toLatin1());
        // Qt 6.4's dialog takes the name once the field is left.
        QTest::keyClick(m_main, Qt::Key_Tab);
        QTRY_VERIFY(button(m_main, QStringLiteral("Save")) &&
                    button(m_main, QStringLiteral("Save"))->isEnabled());
        click(m_main, button(m_main, QStringLiteral("Save")));
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
