// The sidebar's view-model: counts, the project tree and its order, the
// forms, rename fields, deletion through the confirmation, the account text.
#include "catalogue.h"
#include "cloudaccount.h"
#include "cloudconfig.h"
#include "fallbackhost.h"
#include "productlinks.h"
#include "projecttree.h"
#include "secretstore.h"
#include "sidebarmodel.h"
#include "test_sidebar_fixture.h"

#include <QAbstractItemModelTester>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <memory>

// Lets a list of projects be a column of test data, which QTest carries in a QVariant. The macro
// specialises a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(vantrel::Project)

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// A project with only the fields that ordering looks at; the rest keep their defaults.
Project p(const QString &id, const QString &name, const OptText &parent = std::nullopt) {
    Project r;
    r.id = id;
    r.name = name;
    r.parent_id = parent;
    return r;
}

QStringList ids(const QList<ProjectChoice> &choices) {
    QStringList out;
    for (const auto &c : choices) out << c.id;
    return out;
}

// One key of every row, as text, so counts and flags are compared as "1" or "true" and a whole
// column fits in one comparison. A misspelt key gives empty strings, not an error.
QStringList column(const RowListModel *model, const char *key) {
    QStringList out;
    for (const auto &row : model->rows()) out << row.value(QString::fromLatin1(key)).toString();
    return out;
}

}  // namespace

// Two kinds of test: the free functions (ordering, counts, texts) get plain values, while
// SidebarModel is tied to a ScreenFixture's store and checked from both sides. A change in the
// store must show in the model's rows, and a call on the model must arrive in the store.
class TestSidebar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void orderProjectTree_data();
    void orderProjectTree();
    void plainNamesOrderAsTheCollator();
    void subProjectNamesAreIndented();
    void sidebarTreeHidesOrphans();
    void smartListCounts();
    void projectRowsCountOpenTasksOfTheirOwn();
    void selectingTheCurrentTagReturnsToToday();
    void newProjectForm();
    void subProjectFormPresetsTheParentColour();
    void renameCommitsTrimmedAndIgnoresBlankAndEscape();
    void deleteGoesThroughTheConfirmation();
    void syncStatusText_data();
    void syncStatusText();
    void avatarInitials();
    void accountArea_data();
    void accountArea();
    void footerLinksFromTheSettings();
    void anotherStoreIsTheOnlyOneHeard();
};

void TestSidebar::orderProjectTree_data() {
    QTest::addColumn<QList<Project>>("projects");
    QTest::addColumn<QStringList>("expected");

    // Runs of digits count as numbers, 1 < 2 < 10. By characters "Sprint 10" would come before
    // "Sprint 2".
    QTest::newRow("digit runs by value")
        << QList<Project>{p("a", "Sprint 10"), p("b", "Sprint 2"), p("c", "sprint 1")}
        << QStringList{"c", "b", "a"};
    // The three spellings of "casa" compare as equal, so only a stable sort keeps them in the
    // order a, b, c.
    QTest::newRow("case and accents equal, store order kept")
        << QList<Project>{p("a", "Casa"), p("b", "casa"), p("c", "CÀSA"), p("d", "Albero")}
        << QStringList{"d", "a", "b", "c"};
    QTest::newRow("children follow their root, sorted")
        << QList<Project>{p("w", "Work"), p("h", "Home"), p("w2", "Zeta", "w"), p("w1", "Alpha", "w"),
                          p("h1", "Garden", "h")}
        << QStringList{"h", "h1", "w", "w1", "w2"};
    // The parent "gone" is not in the list, so "o" is sorted among the roots. The tree has two
    // levels: "g" hangs from "s", which is itself a child, and is dropped.
    QTest::newRow("orphan is a root, grandchild left out")
        << QList<Project>{p("a", "Beta"), p("o", "Orphan", QStringLiteral("gone")), p("s", "Sub", "a"),
                          p("g", "Grand", "s")}
        << QStringList{"a", "s", "o"};
}

void TestSidebar::orderProjectTree() {
    QFETCH(QList<Project>, projects);
    QFETCH(QStringList, expected);
    // The namespace has to be spelled out, because inside the class the slot of the same name
    // hides the free function. The same holds for the other slots named after what they test.
    QCOMPARE(ids(vantrel::orderProjectTree(projects)), expected);
}

// Names compared without the collator must come out exactly as the
// collator orders them, in every language where that shortcut is taken;
// the letters it must not judge (Spanish ñ, ß, ø, dotless i, punctuation)
// and other languages go to the collator.
void TestSidebar::plainNamesOrderAsTheCollator() {
    struct Case {
        QLocale::Language language;
        const char *icuName;
    };
    // Each Qt language beside the ICU locale whose order it must match; the empty name stands for
    // ICU's root order.
    const Case cases[] = {
        {QLocale::C, ""},           {QLocale::English, "en_US"}, {QLocale::Italian, "it_IT"},
        {QLocale::French, "fr_FR"}, {QLocale::German, "de_DE"},  {QLocale::Spanish, "es_ES"}};
    // Plain letters in both cases, blanks, digits and accents, mixed with letters the shortcut
    // must decline. The blank and the zero are in twice and so are drawn more often, which brings
    // up leading zeros such as "001".
    const QString alphabet = QStringLiteral(
        "aAbnNoOsStzZ 0019\u00e9\u00c8\u00f6\u00d6\u00e7\u00f1\u00d1\u00df"
        "\u00f8\u0131\u0142\u0159-");
    // A fixed seed draws the same names on each run, so a failure can be repeated.
    QRandomGenerator random(13);
    for (const Case &c : cases) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale = *c.icuName ? icu::Locale(c.icuName) : icu::Locale::getRoot();
        std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
        QVERIFY(U_SUCCESS(status));
        // At primary strength case and accents make no difference, and numeric collation reads
        // runs of digits by value. These are the rules the project order follows, so the collator
        // is a fair judge of it.
        collator->setStrength(icu::Collator::PRIMARY);
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        // Counts the pairs on which the shortcut gave an answer, for the check after the loop.
        int decided = 0;
        for (int n = 0; n < 20000; ++n) {
            QString names[2];
            for (QString &name : names) {
                // The bound is excluded, so lengths run from 0 to 5 and empty names are compared
                // too.
                const int length = static_cast<int>(random.bounded(6));
                for (int k = 0; k < length; ++k) name += alphabet.at(random.bounded(alphabet.size()));
            }
            // Pairs that share a start reach the later characters.
            if (n % 2) names[1] = names[0].left(random.bounded(names[0].size() + 1)) + names[1];
            // No value means that the shortcut leaves the pair to the collator. That is always
            // allowed, so such a pair is skipped; only an answer can be wrong.
            const std::optional<int> plain = comparePlainNames(names[0], names[1], c.language);
            if (!plain) continue;
            ++decided;
            // QString and ICU both hold UTF-16, so the units are passed as they are, with their
            // length.
            const auto icuText = [](const QString &s) {
                return icu::UnicodeString(reinterpret_cast<const UChar *>(s.utf16()),
                                          static_cast<int32_t>(s.size()));
            };
            const int expected = collator->compare(icuText(names[0]), icuText(names[1]), status);
            // The numbers themselves must agree, not only their signs: the collator answers -1, 0
            // or 1.
            if (*plain != expected)
                QFAIL(qPrintable(QStringLiteral("%1: \"%2\" against \"%3\": %4, the collator %5")
                                     .arg(QLocale::languageToString(c.language), names[0], names[1])
                                     .arg(*plain)
                                     .arg(expected)));
        }
        // A shortcut that declined everything would pass the loop without a single comparison.
        // More than 2000 of the 20000 pairs have to be decided in each language.
        QVERIFY2(decided > 2000, qPrintable(QLocale::languageToString(c.language)));
    }

    struct Left {
        const char *a;
        const char *b;
        QLocale::Language language;
    };
    // Pairs that must be declined: a letter with a place of its own (ñ in Spanish) or an expansion
    // (ß as ss), two languages outside the list above even with plain letters, a hyphen, and an é
    // followed by a further combining accent.
    const Left left[] = {
        {"Ni\u00f1o", "Nino", QLocale::Spanish},     {"Stra\u00dfe", "Strasse", QLocale::German},
        {"Work", "Home", QLocale::Turkish},          {"Work", "Home", QLocale::Swedish},
        {"Lavoro-casa", "Lavoro", QLocale::Italian}, {"Caf\u00e9\u0301", "Cafe", QLocale::French}};
    // Tests whether there is a value at all, not what it is: an answer of 0, "equal", also counts
    // as decided and fails here.
    for (const Left &l : left)
        QVERIFY2(!comparePlainNames(QString::fromUtf8(l.a), QString::fromUtf8(l.b), l.language), l.a);
    // With ö read as o the names agree up to "Person", and then l comes after a, hence 1.
    QCOMPARE(comparePlainNames(u"Pers\u00f6nlich", u"Personal", QLocale::German), 1);
    // The pair declined for Spanish above is decided here: in Italian ñ is only an n with an
    // accent, so the names are equal.
    QCOMPARE(comparePlainNames(u"Ni\u00f1o", u"Nino", QLocale::Italian), 0);
}

void TestSidebar::subProjectNamesAreIndented() {
    const auto choices = vantrel::orderProjectTree({p("w", "Work"), p("s", "Email", "w")});
    QCOMPARE(choices.size(), 2);
    QCOMPARE(choices[0].name, QStringLiteral("Work"));
    QVERIFY(!choices[0].isSub);
    // The indent is part of the name: two non-breaking spaces, a long dash and a plain space. Code
    // that needs the real name has to take originalName.
    QCOMPARE(choices[1].name, QStringLiteral("\u00A0\u00A0\u2014 Email"));
    QCOMPARE(choices[1].originalName, QStringLiteral("Email"));
    QVERIFY(choices[1].isSub);
}

void TestSidebar::sidebarTreeHidesOrphans() {
    const auto rows =
        sidebarProjectTree({p("o", "Orphan", QStringLiteral("gone")), p("a", "A"), p("s", "S", "a")});
    // The same kind of orphan that orderProjectTree() keeps as a root is left out here, so two
    // rows remain of three projects.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].project.id, QStringLiteral("a"));
    QCOMPARE(rows[1].project.id, QStringLiteral("s"));
    QVERIFY(rows[1].isSub);
}

void TestSidebar::smartListCounts() {
    // The time is passed in, so the counts don't depend on the day the test runs.
    const QDateTime now(QDate(2025, 3, 12), QTime(9, 0));  // a Wednesday
    auto t = [](const OptText &due, qint64 status = 0) {
        Task r;
        r.due_date = due;
        r.status = status;
        return r;
    };
    const QList<Task> tasks{t("2025-03-11"),                 // yesterday: overdue
                            t("2025-03-12"),                 // today
                            t("2025-03-12T00:00:00+00:00"),  // today, with a time part
                            t("2025-03-19"),                 // same weekday next week: in the week
                            t("2025-03-20"),                 // eight days ahead: not
                            t("2025-03-12", 1),              // completed: nowhere
                            t(std::nullopt)};                // no date: inbox only
    // The week runs from today to the same weekday, both included (12 to 19 March): the two tasks
    // of today and the one on the 19th make 3, and the overdue one is not among them. The inbox
    // takes every open task, dated or not: 7 less the completed one.
    const SmartListCounts c = vantrel::smartListCounts(tasks, now);
    QCOMPARE(c.overdue, 1);
    QCOMPARE(c.today, 2);
    QCOMPARE(c.week, 3);
    QCOMPARE(c.inbox, 6);
}

void TestSidebar::projectRowsCountOpenTasksOfTheirOwn() {
    ScreenFixture f;
    SidebarModel model;
    // Attached before the store, so that the first filling of the rows is checked as well as the
    // later changes.
    QAbstractItemModelTester tester(model.projects(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);

    const Project work = f.project(QStringLiteral("Work"), std::nullopt, QStringLiteral("#ef4444"));
    const Project mail = f.project(QStringLiteral("Mail"), work.id);
    f.project(QStringLiteral("Orphan"), QStringLiteral("missing"));
    f.task(QStringLiteral("a"), std::nullopt, work.id);
    f.task(QStringLiteral("b"), std::nullopt, mail.id);
    f.task(QStringLiteral("c"), std::nullopt, work.id, 1);

    // The orphan has no row, though it is in the store.
    QCOMPARE(column(model.projects(), "name"), (QStringList{"Work", "Mail"}));
    // "Work" counts only "a": "c" is completed, and "b" belongs to its sub-project and is not
    // added to the parent.
    QCOMPARE(column(model.projects(), "count"), (QStringList{"1", "1"}));
    QCOMPARE(column(model.projects(), "isSub"), (QStringList{"false", "true"}));
    QCOMPARE(model.projects()->rows().at(0).value("color").toString(), QStringLiteral("#ef4444"));
}

void TestSidebar::selectingTheCurrentTagReturnsToToday() {
    ScreenFixture f;
    SidebarModel model;
    QAbstractItemModelTester tester(model.tags(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setStore(&f.store);
    const Tag home = f.tag(QStringLiteral("home"));
    QSignalSpy choices(&model, &SidebarModel::choiceMade);

    const QString filter = QStringLiteral("tag:") + home.id;
    model.select(filter);
    QCOMPARE(f.store.activeFilter(), filter);
    QCOMPARE(model.tags()->rows().at(0).value("selected").toBool(), true);
    QCOMPARE(model.tags()->rows().at(0).value("color").toString(), QStringLiteral("#9caccb"));
    // Selecting what is already selected works as a switch: the tag goes off and the filter falls
    // back to "today".
    model.select(filter);
    QCOMPARE(f.store.activeFilter(), QStringLiteral("today"));
    model.select(QStringLiteral("pomodoro"));
    QCOMPARE(f.store.activeFilter(), QStringLiteral("pomodoro"));
    // Every select() announces a choice, the one that switched the tag off included, so a listener
    // hears of each.
    QCOMPARE(choices.count(), 3);
}

void TestSidebar::newProjectForm() {
    ScreenFixture f;
    SidebarModel model;
    model.setStore(&f.store);
    model.toggleNewProjectForm();
    model.setNewProjectColor(QStringLiteral("#10b981"));

    // A name of blanks is refused and the form stays open, so that the user can go on typing.
    QVERIFY(!model.submitNewProject(QStringLiteral("   ")));
    QVERIFY(model.newProjectFormOpen());
    QVERIFY(f.store.projects().isEmpty());

    QVERIFY(model.submitNewProject(QStringLiteral("  Garden  ")));
    QCOMPARE(f.store.projects().size(), 1);
    const Project created = f.store.projects().constFirst();
    QCOMPARE(created.name, QStringLiteral("Garden"));
    QCOMPARE(created.color, OptText(QStringLiteral("#10b981")));
    // The form has no say in the icon: a new project gets "Folder".
    QCOMPARE(created.icon, OptText(QStringLiteral("Folder")));
    QVERIFY(!model.newProjectFormOpen());
    // Adding closes the form and puts the colour back, or the next project would start with the
    // green of this one.
    QCOMPARE(model.newProjectColor(), QStringLiteral("#3b82f6"));
}

void TestSidebar::subProjectFormPresetsTheParentColour() {
    ScreenFixture f;
    SidebarModel model;
    model.setStore(&f.store);
    const Project work = f.project(QStringLiteral("Work"), std::nullopt, QStringLiteral("#ec4899"));
    const Project plain = f.project(QStringLiteral("Plain"));

    // The form takes over the colour of the project it is opened under. "Plain" was given none, so
    // there it starts from #3b82f6, the value the new project form also returns to.
    model.toggleSubProjectForm(work.id);
    QCOMPARE(model.subProjectColor(), QStringLiteral("#ec4899"));
    model.toggleSubProjectForm(plain.id);  // only one form at a time
    QCOMPARE(model.subProjectOwner(), plain.id);
    QCOMPARE(model.subProjectColor(), QStringLiteral("#3b82f6"));
    QVERIFY(model.submitSubProject(QStringLiteral("Inner")));
    // A new project is read from the end of the list. Its parent is the owner at the time of
    // submitting, which the form then gives up.
    QCOMPARE(f.store.projects().constLast().parent_id, OptText(plain.id));
    QVERIFY(model.subProjectOwner().isEmpty());
}

void TestSidebar::renameCommitsTrimmedAndIgnoresBlankAndEscape() {
    ScreenFixture f;
    SidebarModel model;
    model.setStore(&f.store);
    const Project work = f.project(QStringLiteral("Work"));
    const Tag tag = f.tag(QStringLiteral("home"));

    model.startProjectRename(work.id);
    model.commitProjectRename(work.id, QStringLiteral("  Office "));
    // Looked up again by id, since the local "work" is a copy that still says "Work".
    QCOMPARE(f.store.findProject(work.id)->name, QStringLiteral("Office"));
    QVERIFY(model.renamingProjectId().isEmpty());

    // Escape abandons; the focus loss that follows commits nothing.
    model.startProjectRename(work.id);
    model.cancelProjectRename();
    // No rename is open any more, so the commit must be ignored even though it brings the right id
    // and a good name.
    model.commitProjectRename(work.id, QStringLiteral("Lost"));
    QCOMPARE(f.store.findProject(work.id)->name, QStringLiteral("Office"));

    model.startTagRename(tag.id);
    // A blank name ends the rename like any other commit but leaves the old name in place.
    model.commitTagRename(tag.id, QStringLiteral("   "));
    QCOMPARE(f.store.findTag(tag.id)->name, QStringLiteral("home"));
    QVERIFY(model.renamingTagId().isEmpty());
}

void TestSidebar::deleteGoesThroughTheConfirmation() {
    ScreenFixture f;
    SidebarModel model;
    model.setStore(&f.store);
    const Project work = f.project(QStringLiteral("Work"));
    const Tag tag = f.tag(QStringLiteral("home"));

    // The request only opens the dialog. The deletion waits in the store until
    // confirmDialogAccept(), and closing the dialog drops it, which is why it has to be requested
    // again below.
    model.requestDeleteProject(work.id);
    QVERIFY(f.store.confirmDialogState().isOpen);
    QCOMPARE(f.store.projects().size(), 1);
    f.store.closeConfirmDialog();  // cancel
    QCOMPARE(f.store.projects().size(), 1);

    model.requestDeleteProject(work.id);
    f.store.confirmDialogAccept();
    QVERIFY(f.store.projects().isEmpty());

    model.requestDeleteTag(tag.id);
    QCOMPARE(f.store.tags().size(), 1);
    f.store.confirmDialogAccept();
    QVERIFY(f.store.tags().isEmpty());
}

void TestSidebar::syncStatusText_data() {
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<QString>("lastSyncedAt");
    QTest::addColumn<QString>("expected");
    // The label comes from the catalogue, so the rows stay right when its wording changes; what
    // they fix is which part of the time follows it.
    const QString last = translate(QStringLiteral("last_sync"), QStringLiteral("en"));
    // A sync in progress comes before the time of the last one.
    QTest::newRow("syncing") << true << "10/3/2025, 09:15:00" << translate(QStringLiteral("syncing"), "en");
    // Only what follows ", " is shown: the date goes and "09:15:00" stays.
    QTest::newRow("time of day") << false << "10/3/2025, 09:15:00" << last + "09:15:00";
    QTest::newRow("no separator") << false << "yesterday" << last + "yesterday";
    // The separator is there but nothing follows it, so the whole text is shown rather than a
    // label with nothing behind it.
    QTest::newRow("empty piece") << false << "10/3/2025, " << last + "10/3/2025, ";
    QTest::newRow("never") << false << "" << translate(QStringLiteral("sync_success"), "en");
}

void TestSidebar::syncStatusText() {
    QFETCH(bool, syncing);
    QFETCH(QString, lastSyncedAt);
    QFETCH(QString, expected);
    QCOMPARE(vantrel::syncStatusText(syncing, lastSyncedAt, QStringLiteral("en")), expected);
}

void TestSidebar::avatarInitials() {
    // No address gives "U"; otherwise the first two characters are taken, in capitals.
    QCOMPARE(vantrel::avatarInitials(QString()), QStringLiteral("U"));
    QCOMPARE(vantrel::avatarInitials(QStringLiteral("marta@example.org")), QStringLiteral("MA"));
}

void TestSidebar::footerLinksFromTheSettings() {
    QTemporaryDir dir;
    // An ini file in a temporary folder, so the settings of whoever runs the test are neither read
    // nor changed. The folder is declared first and so outlives the settings, which may still
    // write when they are destroyed.
    QSettings settings(dir.filePath(QStringLiteral("links.ini")), QSettings::IniFormat);
    settings.setValue(QStringLiteral("links/homePage"), QStringLiteral("https://example.org/start"));
    settings.setValue(QStringLiteral("links/privacy"), QStringLiteral("file:///etc/passwd"));
    ProductLinks links(readLinkSettings(settings));
    FallbackHost host;
    SidebarModel model;
    model.setHost(&host);
    // Created before setLinks(), which has to announce the new links exactly once for the footer
    // to be read again.
    QSignalSpy changed(&model, &SidebarModel::linksChanged);
    model.setLinks(&links);
    QCOMPARE(changed.count(), 1);

    QCOMPARE(model.homePageHost(), QStringLiteral("example.org"));
    QCOMPARE(model.rightsNotice(), LinkSettings().rightsNotice);  // not set: the product's own
    model.openHomePage();
    model.openPrivacyPage();  // not a web address: refused, like any link
    // The host keeps a list of what it was asked to open. Both pages were requested, and only the
    // home page may be in it.
    QCOMPARE(host.openedUrls(), QStringList{QStringLiteral("https://example.org/start")});
}

void TestSidebar::anotherStoreIsTheOnlyOneHeard() {
    ScreenFixture first;
    ScreenFixture second;
    SidebarModel model;
    model.setStore(&first.store);
    // Changing stores must also cut the connections to the first one. Were they left, the change
    // to "week" below would be announced as if it were the current store's.
    model.setStore(&second.store);
    QSignalSpy filter(&model, &SidebarModel::activeFilterChanged);

    first.store.setActiveFilter(QStringLiteral("week"));
    QCOMPARE(filter.count(), 0);
    second.store.setActiveFilter(QStringLiteral("inbox"));
    QCOMPARE(filter.count(), 1);
    QCOMPARE(model.activeFilter(), QStringLiteral("inbox"));
}

// The moc include needs only the class declaration, so slots can be defined after it, as those of
// the account area are.
QTEST_GUILESS_MAIN(TestSidebar)
#include "test_sidebar.moc"

void TestSidebar::accountArea_data() {
    QTest::addColumn<bool>("withAccount");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<QString>("note");
    QTest::newRow("no account") << false << "" << false << "Cloud sync is not configured";
    QTest::newRow("no project address") << true << "" << false << "Cloud sync is not configured";
    // An address alone is not enough: plain http to this host counts as not configured, with the
    // same note as no address at all.
    QTest::newRow("plain http elsewhere")
        << true << "http://example.org" << false << "Cloud sync is not configured";
    // The account is given a MemorySecretStore, so the cloud is configured but the note has to say
    // that the sign-in won't last.
    QTest::newRow("configured, no keychain")
        << true << "https://example.org" << true << "No keychain: the sign-in won't be remembered";
}

// Which account area shows: a sign-in that cannot work is not offered, and a
// session that ends with the program says so.
void TestSidebar::accountArea() {
    QFETCH(bool, withAccount);
    QFETCH(QString, url);
    QFETCH(bool, configured);
    QFETCH(QString, note);
    ScreenFixture f;
    f.store.setLanguage(QStringLiteral("en"));
    // Built in every row, even in "no account", where it is merely not handed to the model. It
    // works on the fixture's store and pages and is declared after the fixture, so it is destroyed
    // first.
    CloudAccount account(f.store, f.pages, makeCloudConfig(url, QStringLiteral("sb_publishable_key")),
                         std::make_unique<MemorySecretStore>(), QString());
    SidebarModel model;
    model.setStore(&f.store);
    if (withAccount) model.setAccount(&account);
    QCOMPARE(model.cloudConfigured(), configured);
    QCOMPARE(model.accountNote(), note);
    QVERIFY(!model.signingIn());
    model.signIn();  // no browser can open here: the user stays signed out
    QVERIFY(!model.signingIn());
    QVERIFY(!model.signedIn());
    // A sign-in that did not start is not a sync problem, so no error may be shown for it.
    QCOMPARE(model.syncProblem(), QString());
}
