#pragma once

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <memory>

class QQmlEngine;

namespace vantrel {

class AppStore;
class Database;
class FallbackHost;
class FixedClock;
class PageStorage;
class RecordStore;
class Translator;

// The program's services as QML tests need them: a temporary VANTREL_HOME
// with a real SQLite database (initDatabase seeds the sample data), the
// record store, the AppStore on a fixed clock, the translator and the
// recording fallback host, registered with registerUiServices. QML reaches
// the extra test hooks through the singleton VantrelTest.Support.
//
// Use it from a QtQuickTest main:
//   QUICK_TEST_MAIN_WITH_SETUP(tst_name, vantrel::QuickTestSetup)
class QuickTestSetup : public QObject {
    Q_OBJECT
public:
    QuickTestSetup();
    ~QuickTestSetup() override;

    // Monday 10 March 2025, 09:00 local time.
    static QDateTime defaultNow();

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
    void cleanupTestCase();
};

// The test hooks QML sees as VantrelTest.Support.
class QuickTestSupport : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList hiddenWindows READ hiddenWindows NOTIFY changed)
    Q_PROPERTY(int confirmCalls READ confirmCalls NOTIFY changed)
    Q_PROPERTY(QString lastConfirmed READ lastConfirmed NOTIFY changed)

public:
    explicit QuickTestSupport(QObject *parent = nullptr);
    ~QuickTestSupport() override;

    [[nodiscard]] AppStore &store() const { return *m_store; }
    [[nodiscard]] FallbackHost &host() const { return *m_host; }
    [[nodiscard]] FixedClock &clock() const { return *m_clock; }

    [[nodiscard]] QStringList hiddenWindows() const;
    [[nodiscard]] int confirmCalls() const { return m_confirmCalls; }
    [[nodiscard]] QString lastConfirmed() const { return m_lastConfirmed; }

    // Back to a known state: records reloaded, "today", nothing selected,
    // dialog closed, host records and counters cleared, clock at defaultNow().
    Q_INVOKABLE void reset();
    Q_INVOKABLE void setNow(const QString &isoLocal);
    // The file the next "Import backup" picks.
    Q_INVOKABLE void setBackupFile(const QString &path);
    Q_INVOKABLE int taskCount() const;
    // Tasks as stored in the database file (not the in-memory list).
    Q_INVOKABLE int storedTaskCount() const;
    // The newest task (addTask puts it first) as a map of its fields.
    Q_INVOKABLE QVariantMap newestTask() const;
    // The task with this id as a map of its fields; empty when there is none.
    Q_INVOKABLE QVariantMap taskById(const QString &id) const;
    // Opens the dialog; confirming records `tag` in lastConfirmed.
    Q_INVOKABLE void showConfirm(const QString &tag, const QString &title, const QString &message,
                                 const QString &confirmLabel = {}, const QString &cancelLabel = {});
    // Makes every write to the database fail (or work again).
    Q_INVOKABLE void setDatabaseReadOnly(bool readOnly);

Q_SIGNALS:
    void changed();

private:
    QTemporaryDir m_home;
    std::unique_ptr<FixedClock> m_clock;
    std::unique_ptr<PageStorage> m_pages;
    std::shared_ptr<Database> m_db;
    std::unique_ptr<RecordStore> m_records;
    std::unique_ptr<AppStore> m_store;
    std::unique_ptr<Translator> m_translator;
    std::unique_ptr<FallbackHost> m_host;
    int m_confirmCalls = 0;
    QString m_lastConfirmed;
};

}  // namespace vantrel
