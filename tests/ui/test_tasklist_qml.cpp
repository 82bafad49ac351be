// The screens' gesture tests (screens_qml/tst_*.qml) on the real services of
// quicktestsetup, plus ScreensTest.Files for files to drop on the detail panel.
#include "quicktestsetup.h"

#include <QFile>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QUrl>
#include <QtQuickTest>

namespace {

class TestFiles : public QObject {
    Q_OBJECT
public:
    // A file of `size` bytes in a temporary folder, as a file URL.
    Q_INVOKABLE QUrl make(const QString &name, qint64 size) {
        QFile f(m_dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(size, 'x')) != size) return {};
        return QUrl::fromLocalFile(f.fileName());
    }

private:
    QTemporaryDir m_dir;
};

class ScreensSetup : public vantrel::QuickTestSetup {
    Q_OBJECT
public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) {
        vantrel::QuickTestSetup::qmlEngineAvailable(engine);
        qmlRegisterSingletonType<TestFiles>(
            "ScreensTest", 1, 0, "Files",
            [](QQmlEngine *, QJSEngine *) -> QObject * { return new TestFiles; });
    }
};

}  // namespace

QUICK_TEST_MAIN_WITH_SETUP(test_tasklist_qml, ScreensSetup)
#include "test_tasklist_qml.moc"
