// The backup export from the store to a file: through the save dialog, and
// into the Downloads folder when there is no host or the host fails.
#include "appstore.h"
#include "backup.h"
#include "backupexport.h"
#include "clock.h"
#include "desktophost.h"
#include "fallbackhost.h"
#include "pagerecordstore.h"
#include "pagestorage.h"
#include "recordstore.h"
#include "savedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace vantrel;

namespace {

class FixedDialog final : public SaveDialog {
public:
    explicit FixedDialog(std::optional<QString> answer) : m_answer(std::move(answer)) {}
    void askSavePath(const QString &, Answer answered) override { answered(m_answer); }

private:
    std::optional<QString> m_answer;
};

// The export's outcome; without a dialog to wait for it comes at once.
BackupExportOutcome exported(const AppStore &store, HostServices *host, const QString &downloads) {
    BackupExportOutcome outcome;
    outcome.error = QStringLiteral("no outcome");
    exportBackup(store, host, downloads, [&outcome](const BackupExportOutcome &o) { outcome = o; });
    return outcome;
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A store on page storage with one task whose title is not ASCII, and its
// attachment.
struct Fixture {
    QTemporaryDir dir;
    PageStorage pages{dir.filePath(QStringLiteral("pages.json"))};
    PageRecordStore records{pages};
    FixedClock clock{QDateTime(QDate(2026, 3, 1), QTime(0, 30), QTimeZone(QByteArrayLiteral("Europe/Rome")))};
    AppStore store{records, pages, clock};
    QString downloads = dir.filePath(QStringLiteral("Downloads"));

    Fixture() {
        QDir().mkpath(downloads);
        NewTask t;
        t.title = QStringLiteral("Caffè con Zoë ☕");
        const QString task = store.addTask(t).value().id;
        (void)store.addAttachment(task, QStringLiteral("menu.txt"), QStringLiteral("text/plain"), 3,
                                  QStringLiteral("data:text/plain;base64,YWJj"));
    }
    // The text the export must write, taken at the fixture's moment: the
    // attachment with its content, which only the record store holds.
    QByteArray expected() const {
        const QDateTime utc = clock.now().toUTC();
        return backupText(store.projects(), store.tags(), store.tasks(), store.subtasks(),
                          store.recordStore().getAttachments().value(), utc)
            .toUtf8();
    }
};

}  // namespace

class TestBackupExport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withHost_savesWhereTheUserChoseOrNothingOnCancel() {
        Fixture f;
        const QString chosen = f.dir.filePath(QStringLiteral("mine.json"));
        DesktopHost host(nullptr, std::make_unique<FixedDialog>(chosen), {});
        BackupExportOutcome out = exported(f.store, &host, f.downloads);
        QCOMPARE(out.kind, BackupExportOutcome::Kind::Saved);
        QCOMPARE(readAll(chosen), f.expected());
        QVERIFY(readAll(chosen).contains("Caffè con Zoë ☕"));
        QVERIFY(readAll(chosen).contains("data:text/plain;base64,YWJj"));

        DesktopHost cancelling(nullptr, std::make_unique<FixedDialog>(std::nullopt), {});
        out = exported(f.store, &cancelling, f.downloads);
        QCOMPARE(out.kind, BackupExportOutcome::Kind::Cancelled);
        QVERIFY(QDir(f.downloads).isEmpty());  // no download follows a cancel
    }

    void hostFailure_fallsBackToDownloadsAndTellsTheUser() {
        Fixture f;
        DesktopHost host(nullptr,
                         std::make_unique<FixedDialog>(f.dir.filePath(QStringLiteral("gone/x.json"))), {});
        QStringList told;
        host.setMessageSink([&told](const QString &, const QString &text) { told << text; });

        const BackupExportOutcome out = exported(f.store, &host, f.downloads);
        QCOMPARE(out.kind, BackupExportOutcome::Kind::Downloaded);
        QVERIFY(!out.error.isEmpty());
        // The UTC date names the file: 00:30 in Rome on 1 March is still 28 February.
        QCOMPARE(QFileInfo(out.path).fileName(), QStringLiteral("vantrel_backup_2026-02-28.json"));
        QCOMPARE(readAll(out.path), f.expected());
        QCOMPARE(told.size(), 1);
        QVERIFY(told[0].contains(QDir::toNativeSeparators(out.path)));
    }

    void withoutHost_downloadsAtOnceWithoutOverwriting() {
        Fixture f;
        FallbackHost fallback;
        const BackupExportOutcome first = exported(f.store, &fallback, f.downloads);
        const BackupExportOutcome second = exported(f.store, nullptr, f.downloads);
        QCOMPARE(first.kind, BackupExportOutcome::Kind::Downloaded);
        QCOMPARE(second.kind, BackupExportOutcome::Kind::Downloaded);
        QCOMPARE(QFileInfo(second.path).fileName(), QStringLiteral("vantrel_backup_2026-02-28 (1).json"));
        QCOMPARE(readAll(first.path), f.expected());
        QCOMPARE(fallback.messages().size(), 1);
    }

    void unwritableDownloads_isReportedNotLost() {
        Fixture f;
        FallbackHost fallback;
        const BackupExportOutcome out =
            exported(f.store, &fallback, f.dir.filePath(QStringLiteral("missing/folder")));
        QCOMPARE(out.kind, BackupExportOutcome::Kind::Failed);
        QVERIFY(!out.error.isEmpty());
        QCOMPARE(fallback.messages().size(), 1);
    }
};

QTEST_MAIN(TestBackupExport)
#include "test_backupexport.moc"
