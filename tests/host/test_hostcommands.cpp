// The host's own commands, its URL rule, deep links and the single running copy.
#include "desktophost.h"
#include "hostcommands.h"
#include "savedialog.h"
#include "singleinstance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace vantrel;

namespace {

// Answers the save dialog the way a test tells it to, and counts the askings.
class ScriptedDialog final : public SaveDialog {
public:
    // An answer of nullopt plays the user who cancels. The asked counter may be null and stays the
    // caller's, so it has to outlive the dialog.
    explicit ScriptedDialog(std::optional<QString> answer, int *asked = nullptr)
        : m_answer(std::move(answer)), m_asked(asked) {}
    // Answers before it returns, with no event loop in between. The answerOf helper depends on
    // that, because it looks at the result as soon as the call comes back.
    void askSavePath(const QString &defaultFilename, Answer answered) override {
        proposed = defaultFilename;
        if (m_asked) ++*m_asked;
        answered(m_answer);
    }
    QString proposed;

private:
    std::optional<QString> m_answer;
    // Points outside the dialog so that a test can still read the count after handing the dialog's
    // ownership to a DesktopHost.
    int *m_asked;
};

// What the save answered; the scripted dialog answers at once.
template <typename T, typename Call>
Result<T> answerOf(Call call) {
    // The callback writes to this local by reference, so it must run before call returns. If it
    // never runs, the optional stays empty and the caller gets a failure reading "no answer",
    // which fails the test instead of reading an empty optional.
    std::optional<Result<T>> answer;
    call([&answer](Result<T> r) { answer.emplace(std::move(r)); });
    return answer ? *answer : Result<T>(failure(QStringLiteral("no answer")));
}

Result<bool> saved(SaveDialog &dialog, const QString &content, const QString &name) {
    // The result type is spelled out because it appears nowhere in the call's arguments and cannot
    // be deduced from a generic lambda.
    return answerOf<bool>([&](auto done) { saveBackupFile(dialog, content, name, done); });
}

Result<QVariant> invoked(HostServices &host, const QString &command, const QVariantMap &args) {
    return answerOf<QVariant>([&](auto done) { invokeHostCommand(host, command, args, done); });
}

QByteArray readAll(const QString &path) {
    QFile f(path);
    // A file that cannot be opened gives the marker text, so it is not mistaken for an empty file,
    // which gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestHostCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveBackupFile_writesReplacesAndCancels() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("backup.json"));

        // Cancelled: false, nothing written.
        ScriptedDialog cancel(std::nullopt);
        // The file name proposed by the caller has to reach the dialog unchanged, and a cancel
        // counts as a success holding false, not as an error.
        Result<bool> r =
            saved(cancel, QStringLiteral("{}"), QStringLiteral("vantrel_backup_2026-03-01.json"));
        QVERIFY(r.ok());
        QCOMPARE(r.value(), false);
        QCOMPARE(cancel.proposed, QStringLiteral("vantrel_backup_2026-03-01.json"));
        QVERIFY(!QFile::exists(path));

        // An existing, longer file is replaced whole; text is UTF-8 without a BOM.
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Much longer than the JSON that follows: if the save overwrote without truncating,
            // the tail of x bytes would remain and the comparison below would fail. The enclosing
            // block closes the file, and so flushes it, before the save starts.
            old.write(QByteArray(4096, 'x'));
        }
        ScriptedDialog choose(path);
        // Covers UTF-8 sequences of two bytes (è), three (☕) and four (😀); the last is a surrogate
        // pair inside the QString.
        const QString text = QStringLiteral("{\"name\": \"Caffè ☕ 😀\"}");
        r = saved(choose, text, QStringLiteral("b.json"));
        QVERIFY(r.ok());
        QCOMPARE(r.value(), true);
        QCOMPARE(readAll(path), text.toUtf8());
        QVERIFY(!readAll(path).startsWith("\xEF\xBB\xBF"));

        // Empty content gives an empty file.
        r = saved(choose, QString(), QStringLiteral("b.json"));
        // Checks ok() first, so that value() is read only from a success.
        QVERIFY(r.ok() && r.value());
        QCOMPARE(readAll(path), QByteArray());
    }

    void saveBackupFile_failureCarriesTheSystemText() {
        QTemporaryDir dir;
        // The parent folders do not exist, so the save has to fail and report why instead of
        // creating them.
        ScriptedDialog gone(dir.filePath(QStringLiteral("no/such/folder/b.json")));
        const Result<bool> r = saved(gone, QStringLiteral("{}"), QStringLiteral("b.json"));
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(QStringLiteral("No such file or directory")), qPrintable(r.error()));
    }

    void invoke_checksArgumentsBeforeAnythingRuns_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QVariantMap>("args");
        QTest::addColumn<QString>("errorPart");  // empty: succeeds

        const QVariantMap both{{QStringLiteral("content"), QStringLiteral("{}")},
                               {QStringLiteral("defaultFilename"), QStringLiteral("b.json")}};
        QTest::newRow("save ok") << "save_backup_file" << both << "";
        // Each failing save row starts from the valid arguments and spoils one thing, so the
        // expected error can have only that cause.
        QVariantMap noName = both;
        noName.remove(QStringLiteral("defaultFilename"));
        QTest::newRow("missing defaultFilename") << "save_backup_file" << noName << "defaultFilename";
        QVariantMap lowerCase = noName;
        lowerCase.insert(QStringLiteral("defaultfilename"), QStringLiteral("b.json"));
        // The error must name the key as the command spells it, with the capital F, although a
        // lower-case twin is present.
        QTest::newRow("name matched exactly") << "save_backup_file" << lowerCase << "defaultFilename";
        QVariantMap numberContent = both;
        // A QVariant holding 42 would convert to the text "42", so this row shows that being
        // convertible is not enough.
        numberContent.insert(QStringLiteral("content"), 42);
        QTest::newRow("content not text") << "save_backup_file" << numberContent << "content";
        QTest::newRow("greet without name") << "greet" << QVariantMap() << "name";
        // The arguments are valid for another command, which leaves the command's name as the only
        // thing to refuse.
        QTest::newRow("unknown command") << "delete_everything" << both << "delete_everything";
    }

    void invoke_checksArgumentsBeforeAnythingRuns() {
        QFETCH(QString, command);
        QFETCH(QVariantMap, args);
        QFETCH(QString, errorPart);

        QTemporaryDir dir;
        int asked = 0;
        // The host takes ownership of the dialog. It is declared after dir and asked, so it is
        // destroyed before the folder and the counter its dialog uses.
        DesktopHost host(
            nullptr, std::make_unique<ScriptedDialog>(dir.filePath(QStringLiteral("b.json")), &asked), {});
        const Result<QVariant> r = invoked(host, command, args);
        if (errorPart.isEmpty()) {
            QVERIFY(r.ok());
            QCOMPARE(r.value().toBool(), true);
            QCOMPARE(asked, 1);
            return;
        }
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(errorPart), qPrintable(r.error()));
        // Besides the faulty argument, the error has to name the command that was called.
        QVERIFY2(r.error().contains(command), qPrintable(r.error()));
        QCOMPARE(asked, 0);  // the dialog never showed
    }

    void greet_namesTheTechnology() {
        DesktopHost host(nullptr, std::make_unique<ScriptedDialog>(std::nullopt), {});
        const Result<QVariant> r =
            invoked(host, QStringLiteral("greet"), {{QStringLiteral("name"), QStringLiteral("Ada")}});
        QVERIFY(r.ok());
        QCOMPARE(r.value().toString(), QStringLiteral("Hello, Ada! You've been greeted from Qt!"));
    }

    void openUrl_onlyTheFourSchemes_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a?b=c" << true;
        // Schemes compare without regard to case, so HTTP passes as http does.
        QTest::newRow("http upper case") << "HTTP://example.com" << true;
        QTest::newRow("mailto") << "mailto:someone@example.com" << true;
        QTest::newRow("tel") << "tel:+390612345678" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The application accepts links of its own scheme as arguments, as deepLinks_fromArguments
        // shows, but does not open them outward.
        QTest::newRow("own scheme") << "korvel://auth-callback" << false;
        QTest::newRow("ftp") << "ftp://example.com" << false;
        // Without a colon this parses as a relative path with an empty scheme, not as a host.
        QTest::newRow("no scheme") << "example.com" << false;
        QTest::newRow("empty") << "" << false;
        // With a single slash, what follows is a path and the host is empty, so an allowed scheme
        // alone is not enough.
        QTest::newRow("http without host") << "http:/etc/passwd" << false;
    }

    void openUrl_onlyTheFourSchemes() {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        const Status s = checkOpenableUrl(url);
        QCOMPARE(s.ok(), allowed);
        if (!allowed) QVERIFY(!s.error().isEmpty());
    }

    void deepLinks_fromArguments() {
        const QStringList args{
            QStringLiteral("--verbose"), QStringLiteral("korvel://auth-callback#access_token=a"),
            QStringLiteral("https://example.com"), QStringLiteral("KORVEL://open"), QStringLiteral("korvel")};
        // Links keep their order and their spelling: the upper-case one is recognised yet returned
        // as typed. The option, the web address and the bare word korvel are dropped.
        QCOMPARE(deepLinksFromArguments(args),
                 QStringList({QStringLiteral("korvel://auth-callback#access_token=a"),
                              QStringLiteral("KORVEL://open")}));
    }

    void singleInstance_secondStartHandsOverItsLinks() {
        QTemporaryDir home;
        QTemporaryDir otherHome;
        SingleInstance running(home.path());
        QVERIFY(running.listen());
        // The server name depends on the data folder, so copies on different folders do not find
        // each other.
        QVERIFY(running.serverName() != SingleInstance(otherHome.path()).serverName());
        QSignalSpy activated(&running, &SingleInstance::activated);

        // The second start runs its blocking hand-over on its own thread, as
        // it would in its own process, while this loop serves the first.
        const auto forward = [&](QString dir, QStringList links) {
            // Written by the second thread and read here only after wait(), which orders the two
            // accesses without a lock.
            bool taken = false;
            // The SingleInstance is built inside the thread that uses it, and dir and links are
            // captured by value, so the thread shares only the flag with this one.
            QThread *second = QThread::create(
                [&taken, dir, links] { taken = SingleInstance(dir).forwardToRunning(links); });
            second->start();
            QElapsedTimer waited;
            waited.start();
            while (!second->isFinished() && waited.elapsed() < 10000) QTest::qWait(10);
            // The loop above keeps events running so that the first instance can reply. Calling
            // wait() straight away would block the thread that instance lives on. The thread must
            // also have finished before it is deleted.
            second->wait();
            delete second;
            return taken;
        };

        QVERIFY(forward(home.path(), {QStringLiteral("korvel://auth-callback?code=1")}));
        // The signal may arrive after the second start has already returned, so the count is
        // polled.
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.at(0).at(0).toStringList(),
                 QStringList{QStringLiteral("korvel://auth-callback?code=1")});

        // A start without links still finds the running copy (it raises its window).
        QVERIFY(forward(home.path(), {}));
        // The spy accumulates, so the second activation is entry 1 and its list is empty.
        QTRY_COMPARE(activated.size(), 2);
        QVERIFY(activated.at(1).at(0).toStringList().isEmpty());

        // Nobody runs on another data folder: that start goes on by itself.
        QVERIFY(!forward(otherHome.path(), {QStringLiteral("korvel://x")}));
    }
};

// The test class carries Q_OBJECT inside a .cpp file, so the moc output has to be included here,
// after the class is defined.
QTEST_MAIN(TestHostCommands)
#include "test_hostcommands.moc"
