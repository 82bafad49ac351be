// The backup file's text form and name.

#include "backup.h"
#include "storagetest.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vantrel;
using namespace vantrel::test;

class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesGoldenFile();
    void emptyLists();
    void fileNameUsesUtcDate_data();
    void fileNameUsesUtcDate();
};

void TestBackup::matchesGoldenFile() {
    // Records as the store holds them: read back from the database (with
    // created_at) or made since the last load (without).
    const QList<Project> projects{
        {QStringLiteral("work"), QStringLiteral("Work"), QStringLiteral("#3b82f6"),
         QStringLiteral("Briefcase"), std::nullopt, QStringLiteral("2025-03-05 09:00:00")},
        {QStringLiteral("4b3e1c52-8f0a-4d5e-9b7c-2a1d3e4f5a6b"), QStringLiteral("Persönlich 🌱"), std::nullopt,
         QStringLiteral("Folder"), QStringLiteral("work"), std::nullopt}};
    const QList<Tag> tags{{QStringLiteral("urgent"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"),
                           QStringLiteral("2025-03-05 09:00:00")}};
    Task loaded;
    loaded.id = QStringLiteral("w1");
    loaded.title = QStringLiteral("Riunione \"team\" #Urgente");
    loaded.description =
        QStringLiteral("Line one\nline two\twith a tab, a back\\slash, d’accord, 日本語 and \u0001");
    loaded.due_date = QStringLiteral("2025-03-05");
    loaded.due_time = QStringLiteral("10:00");
    loaded.priority = 3;
    loaded.project_id = QStringLiteral("work");
    loaded.recurrence = QStringLiteral("custom");
    loaded.recurrence_interval = 3;
    loaded.reminder_1 = 0;
    loaded.created_at = QStringLiteral("2025-03-05 09:00:01");
    Task fresh;
    fresh.id = QStringLiteral("0f7c2b9e-1d3a-4c5b-8e6f-7a8b9c0d1e2f");
    fresh.title = QStringLiteral("Añadir café");
    fresh.status = 1;
    fresh.pomodoro_count = 2;
    const QList<Subtask> subtasks{{QStringLiteral("sub1"), QStringLiteral("w1"),
                                   QStringLiteral("Latte e Uova"), 1, QStringLiteral("2025-03-05 09:00:02")}};
    const QList<Attachment> attachments{
        {QStringLiteral("a1"), QStringLiteral("w1"), QStringLiteral("note.txt"), QStringLiteral("text/plain"),
         5, QStringLiteral("data:text/plain;base64,aGVsbG8="), QStringLiteral("2025-03-05 09:00:03")}};

    const QString text = backupText(projects, tags, {loaded, fresh}, subtasks, attachments,
                                    QDateTime(QDate(2025, 3, 5), QTime(23, 30, 5, 42), Qt::UTC));
    const QByteArray golden = readBytes(QStringLiteral(VANTREL_TEST_DATA "/storage/backup.golden.json"));
    QVERIFY(!golden.isEmpty());
    QCOMPARE(text, QString::fromUtf8(golden));

    // And it reads back as the same records.
    const QJsonObject doc = QJsonDocument::fromJson(text.toUtf8()).object();
    QCOMPARE(taskFromJson(doc.value(QLatin1String("tasks")).toArray().at(0).toObject()), loaded);
    QCOMPARE(taskFromJson(doc.value(QLatin1String("tasks")).toArray().at(1).toObject()), fresh);
}

void TestBackup::emptyLists() {
    QCOMPARE(backupText({}, {}, {}, {}, {}, QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5), Qt::UTC)),
             QStringLiteral("{\n"
                            "  \"exportedAt\": \"2025-01-02T03:04:05.000Z\",\n"
                            "  \"app\": \"Vantrel\",\n"
                            "  \"version\": \"0.1.0\",\n"
                            "  \"projects\": [],\n"
                            "  \"tags\": [],\n"
                            "  \"tasks\": [],\n"
                            "  \"subtasks\": [],\n"
                            "  \"attachments\": []\n"
                            "}"));
}

void TestBackup::fileNameUsesUtcDate_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");
    // Local time here is Europe/Rome: shortly after local midnight it is still the day before in UTC.
    QTest::newRow("after local midnight")
        << QDateTime(QDate(2025, 3, 6), QTime(0, 30)) << "vantrel_backup_2025-03-05.json";
    QTest::newRow("midday") << QDateTime(QDate(2025, 7, 1), QTime(12, 0)) << "vantrel_backup_2025-07-01.json";
    QTest::newRow("UTC moment") << QDateTime(QDate(2025, 12, 31), QTime(23, 59), Qt::UTC)
                                << "vantrel_backup_2025-12-31.json";
}

void TestBackup::fileNameUsesUtcDate() {
    QFETCH(QDateTime, now);
    QFETCH(QString, name);
    QCOMPARE(backupFileName(now), name);
}

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
