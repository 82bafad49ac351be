// The backup file's text form and name.

#include "backup.h"
#include "pagerecordstore.h"
#include "recordjson.h"
#include "sqliterecordstore.h"
#include "storagetest.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace vantrel;
using namespace vantrel::test;

// Holds each way of writing a backup against an independent reference: the indented text against a
// stored file and a literal, the streamed text against the in-memory one, and the compact rows
// against QJsonDocument. The texts are compared whole, so a change in key order, indentation or
// escaping shows up as a failure.
class TestBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesGoldenFile();
    void emptyLists();
    void streamsTheSameDocument_data();
    void streamsTheSameDocument();
    void compactFormIsQtsOwn();
    void fileNameUsesUtcDate_data();
    void fileNameUsesUtcDate();
};

// Fixed records and a fixed export time make the text repeatable, so it can be compared with a
// stored file. A wanted change of the format needs that file changed too.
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
    // Puts line break, tab, backslash, control character and text outside ASCII into one field, so
    // that each way of escaping appears in the golden file.
    loaded.description =
        QStringLiteral("Line one\nline two\twith a tab, a back\\slash, d’accord, 日本語 and \u0001");
    loaded.due_date = QStringLiteral("2025-03-05");
    loaded.due_time = QStringLiteral("10:00");
    loaded.priority = 3;
    loaded.project_id = QStringLiteral("work");
    loaded.recurrence = QStringLiteral("custom");
    loaded.recurrence_interval = 3;
    // Zero is a set value and not the same as no reminder, which is what the second task has.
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

    // The time has 42 milliseconds, so the zero padding to three digits is covered as well.
    const QString text = backupText(projects, tags, {loaded, fresh}, subtasks, attachments,
                                    QDateTime(QDate(2025, 3, 5), QTime(23, 30, 5, 42), Qt::UTC));
    const QByteArray golden = readBytes(QStringLiteral(VANTREL_TEST_DATA "/storage/backup.golden.json"));
    // Without this check a golden file that gave no bytes would show up only as a puzzling text
    // mismatch.
    QVERIFY(!golden.isEmpty());
    QCOMPARE(text, QString::fromUtf8(golden));

    // And it reads back as the same records.
    const QJsonObject doc = QJsonDocument::fromJson(text.toUtf8()).object();
    // Reading back proves more than the text does: fields left unset, such as created_at in the
    // second task, must come back unset and not as empty text.
    QCOMPARE(taskFromJson(doc.value(QLatin1String("tasks")).toArray().at(0).toObject()), loaded);
    QCOMPARE(taskFromJson(doc.value(QLatin1String("tasks")).toArray().at(1).toObject()), fresh);
}

void TestBackup::emptyLists() {
    // Pins the frame by itself: two blanks of indentation, this key order, "[]" on one line for an
    // empty list and no line break after the last brace. QJsonDocument's indented form sorts its
    // keys and indents by four, so it could not stand in here.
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

void TestBackup::streamsTheSameDocument_data() {
    QTest::addColumn<bool>("database");
    QTest::addColumn<int>("tasks");
    QTest::newRow("database, empty") << true << 0;
    // Enough tasks to get past the limit of 100 below, where the number of pieces is checked too.
    QTest::newRow("database, many pieces") << true << 600;
    QTest::newRow("page storage") << false << 60;
}

// The streamed export is the document the in-memory writer makes of the
// loaded records, byte for byte, however the pieces fall.
void TestBackup::streamsTheSameDocument() {
    QFETCH(bool, database);
    QFETCH(int, tasks);
    // Declared before the store and so destroyed after it, because the store works on the files
    // and the page storage this object provides.
    Folder folder;
    std::unique_ptr<RecordStore> store;
    if (database)
        store = std::make_unique<SqliteRecordStore>(folder.emptyDatabase());
    else
        store = std::make_unique<PageRecordStore>(folder.pages);
    // The empty row skips the project and the tag too, so all five lists are empty in that export.
    if (tasks > 0) {
        QVERIFY(store->saveProject({QStringLiteral("p1"), QStringLiteral("Persönlich 🌱"), std::nullopt,
                                    QStringLiteral("Folder"), std::nullopt, std::nullopt}));
        QVERIFY(store->saveTag(
            {QStringLiteral("t1"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"), std::nullopt}));
    }
    // The optional fields change with periods of 2, 3, 4 and 5, so the mix repeats only after 60
    // tasks. The page storage row with its 60 tasks therefore meets each mix once.
    for (int i = 0; i < tasks; ++i) {
        Task t;
        // Padding to four digits, as in "task0007", makes the order of the ids as text the same as
        // their order as numbers.
        t.id = QStringLiteral("task%1").arg(i, 4, 10, QLatin1Char('0'));
        t.title = QStringLiteral("Riunione \"%1\" d’accord 日本語").arg(i);
        t.description = i % 2 ? OptText(QStringLiteral("Line one\nline\ttwo \u0001")) : std::nullopt;
        t.priority = i % 4;
        t.project_id = i % 3 ? OptText(QStringLiteral("p1")) : std::nullopt;
        t.reminder_1 = i % 5 ? OptInt(0) : std::nullopt;
        QVERIFY(store->saveTask(t));
        QVERIFY(store->saveSubtask(
            {t.id + QStringLiteral("-s"), t.id, QStringLiteral("Step"), i % 2, std::nullopt}));
        // Every hundredth task gets a large attachment: six of them for 600 tasks, one for 60. The
        // 49152 bytes become 65536 base64 characters, which makes these rows far longer than the
        // others.
        if (i % 100 == 0) {
            const QString content =
                QStringLiteral("data:application/octet-stream;base64,") +
                QString::fromLatin1(QByteArray(qsizetype{48} * 1024, char('a' + i % 26)).toBase64());
            QVERIFY(store->saveAttachment({t.id + QStringLiteral("-a"), t.id, QStringLiteral("f.bin"),
                                           QStringLiteral("application/octet-stream"), 48 * 1024, content,
                                           std::nullopt}));
        }
    }
    const QDateTime at(QDate(2025, 3, 5), QTime(23, 30, 5, 42), Qt::UTC);
    // The expected text is built from what the store gives back, not from the values passed in, so
    // anything the store fills in on saving is on both sides.
    const QString expected =
        backupText(store->getProjects().value(), store->getTags().value(), store->getTasks().value(),
                   store->getSubtasks().value(), store->getAttachments().value(), at);
    QString streamed;
    int pieces = 0;
    // The pieces are joined in the order they arrive, with nothing put between them, so separators
    // and line breaks have to be part of the pieces.
    QVERIFY(writeBackup(*store, at, [&](const QString &piece) {
        streamed += piece;
        ++pieces;
    }));
    QCOMPARE(streamed, expected);
    // One single piece would also pass the comparison above. Asking for at least four shows that a
    // large database export really is split up.
    if (database && tasks > 100) QVERIFY2(pieces > 3, qPrintable(QString::number(pieces)));
}

// The command line's rows written directly are QJsonDocument's compact form
// of the same records, byte for byte.
void TestBackup::compactFormIsQtsOwn() {
    // Gathers the values where two JSON writers could differ: escapes, number ranges, and empty as
    // against unset text.
    Task full;
    full.id = QStringLiteral("t1");
    full.title = QStringLiteral("Riunione \"team\" \\ d’accord 日本語 🌱 \u0001\u001f\b\f\n\r\t/");
    // Half of a surrogate pair is not valid Unicode, and both writers have to treat it alike.
    full.description = QStringLiteral("lone ") + QChar(0xD800) + QStringLiteral(" surrogate");
    full.due_date = QStringLiteral("2025-03-05");
    // Empty text is a value, so it must be written differently from the unset fields of the second
    // task.
    full.due_time = QStringLiteral("");
    full.priority = 3;
    full.project_id = QStringLiteral("p");
    // This is 2^53 + 1; passed through a double it would become 9007199254740992.
    full.pomodoro_count = 9007199254740993LL;  // beyond a double's exact integers
    full.recurrence = QStringLiteral("custom");
    full.recurrence_interval = -2;
    full.reminder_1 = 0;
    full.created_at = QStringLiteral("2025-03-05 09:00:01");
    Task bare;
    bare.id = QStringLiteral("t2");
    // QJsonObject keeps its keys sorted, so the direct writers must put out their fields in
    // alphabetical order to match.
    const auto compact = [](const QJsonObject &o) {
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    };
    for (const Task &t : {full, bare}) {
        QString out;
        appendCompactJson(out, t);
        QCOMPARE(out, compact(toJson(t)));
    }
    const Project project{QStringLiteral("p"),      QStringLiteral("Persönlich"), std::nullopt,
                          QStringLiteral("Folder"), QStringLiteral("q"),          std::nullopt};
    const Tag tag{QStringLiteral("g"), QStringLiteral("Urgente"), QStringLiteral("#ef4444"),
                  QStringLiteral("2025-03-05 09:00:00")};
    const Subtask subtask{QStringLiteral("s"), QStringLiteral("t1"), QStringLiteral("Latte"), 1,
                          std::nullopt};
    const Attachment attachment{
        QStringLiteral("a"), QStringLiteral("t1"), QStringLiteral("n.txt"),
        std::nullopt,        std::nullopt,         QStringLiteral("data:text/plain;base64,aGk="),
        std::nullopt};
    // One string takes all four records in turn, which shows that each call adds to the end
    // without clearing the text or putting in a separator.
    QString out;
    appendCompactJson(out, project);
    appendCompactJson(out, tag);
    appendCompactJson(out, subtask);
    appendCompactJson(out, attachment);
    QCOMPARE(out, compact(toJson(project)) + compact(toJson(tag)) + compact(toJson(subtask)) +
                      compact(toJson(attachment)));
}

void TestBackup::fileNameUsesUtcDate_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("name");
    // Local time here is Europe/Rome: shortly after local midnight it is still the day before in UTC.
    QTest::newRow("after local midnight")
        << QDateTime(QDate(2025, 3, 6), QTime(0, 30)) << "vantrel_backup_2025-03-05.json";
    // Noon in Rome is 10:00 UTC in July, so both calendars agree on the day. In the row above,
    // 00:30 in Rome is 23:30 UTC on the day before.
    QTest::newRow("midday") << QDateTime(QDate(2025, 7, 1), QTime(12, 0)) << "vantrel_backup_2025-07-01.json";
    // In Rome it is already 00:59 on 1 January 2026, so a name made from the local date would be
    // wrong by a day and a year.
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
