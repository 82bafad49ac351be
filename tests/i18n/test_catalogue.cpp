/*
 * Checks the message lookup from three sides: the built-in catalogue, the fallback chain run on
 * small tables made for the test, and the Translator object that holds a current language. A
 * lookup tries the wanted language, then Italian, and in the end gives back the key itself. Slots
 * ending in _data fill rows, and Qt Test runs the slot of the same name once per row, which
 * fetches its values by column name. The Translator test walks one object through several
 * languages, so its steps depend on their order.
 */
#include "catalogue.h"
#include "translator.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace vantrel;

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void translate_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("de") << "today"
                            << "de"
                            << "Heute";
        QTest::newRow("it") << "today"
                            << "it"
                            << "Oggi";
        QTest::newRow("fr apostrophe") << "today"
                                       << "fr"
                                       << "Aujourd’hui";
        QTest::newRow("es inverted marks") << "confirm_delete_tag"
                                           << "es"
                                           << "¿Estás seguro de que deseas eliminar esta etiqueta?";
        // No language at all goes straight to the Italian text, not to the key.
        QTest::newRow("empty language is Italian") << "cancel"
                                                   << ""
                                                   << "Annulla";
        QTest::newRow("unknown language is Italian") << "cancel"
                                                     << "pt"
                                                     << "Annulla";
        // "DE" matches no table, so the Italian text comes back; with case ignored the answer
        // would be "Abbrechen".
        QTest::newRow("code is case-sensitive") << "cancel"
                                                << "DE"
                                                << "Annulla";
        QTest::newRow("unknown key is the key") << "no_such_key"
                                                << "en"
                                                << "no_such_key";
        QTest::newRow("unknown key, unknown language") << "no_such_key"
                                                       << "xx"
                                                       << "no_such_key";
        // English is no step of the fallback chain, so this word has to stand in the Italian table
        // itself. A lookup that missed there would give the key instead.
        QTest::newRow("Italian focusing is English") << "pomodoro_status_focusing"
                                                     << "it"
                                                     << "Focusing";
        // The expected text ends in a blank, so a lookup that trimmed its result would fail here.
        QTest::newRow("last sync keeps its blank") << "last_sync"
                                                   << "fr"
                                                   << "Dernière synchro : ";
    }
    void translate() {
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The namespace has to be spelled out: inside the class the bare name finds this slot,
        // which takes no arguments.
        QCOMPARE(vantrel::translate(key, language), expected);
    }

    // Every key in every language, so no language silently falls back.
    void everyKeyInEveryLanguage() {
        const QStringList &keys = catalogueKeys();
        // The number has to change whenever a key is added or removed, here and in the Translator
        // test below.
        QCOMPARE(keys.size(), 173);
        // A set drops duplicates, so equal sizes mean that no key is listed twice.
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
        QCOMPARE(keys.first(), QStringLiteral("today"));
        QCOMPARE(keys.last(), QStringLiteral("all_tasks_completed"));
        // The list comparison fixes the order of the languages as well as their codes.
        QCOMPARE(catalogueLanguages(), (QStringList{"it", "en", "es", "fr", "de"}));
        for (const QString &language : catalogueLanguages()) {
            for (const QString &key : keys) {
                const QString text = catalogueText(key, language);
                // The message names the failing pair, for example "de/today", since the loop would
                // otherwise not show where it stopped.
                QVERIFY2(!text.isEmpty(), qPrintable(language + QLatin1Char('/') + key));
                // simplified() turns each inner run of white space into one blank, so a double
                // blank, tab or line break inside a text fails. Both sides are trimmed first,
                // which leaves blanks at the ends out of this check.
                QCOMPARE(text.trimmed(), text.trimmed().simplified());
            }
            // The one blank at an end that is required, because the check above cannot notice its
            // loss.
            QVERIFY(catalogueText(QStringLiteral("last_sync"), language).endsWith(QLatin1Char(' ')));
        }
    }

    void italianSharedWords() {
        const auto it = [](const char *key) {
            return catalogueText(QString::fromLatin1(key), QStringLiteral("it"));
        };
        // The two texts are compared with each other, so their common wording may change but they
        // may not drift apart.
        QCOMPARE(it("task_count_singular"), it("task_count_plural"));
        QCOMPARE(it("pause"), QStringLiteral("Pausa"));
        QCOMPARE(it("pomodoro_status_break"), QStringLiteral("Pausa"));
        QCOMPARE(it("pomodoro_status_paused"), QStringLiteral("Pausa"));
    }

    // The fallback chain on tables where texts are missing or empty.
    void fallback_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own text") << "a"
                                  << "de"
                                  << "A-de";
        // An entry that is present but empty counts as missing: "b" is "" in German, so "B-it" is
        // given.
        QTest::newRow("empty text falls back to Italian") << "b"
                                                          << "de"
                                                          << "B-it";
        QTest::newRow("missing text falls back to Italian") << "c"
                                                            << "de"
                                                            << "C-it";
        QTest::newRow("unknown language") << "a"
                                          << "pt"
                                          << "A-it";
        QTest::newRow("empty language") << "a"
                                        << ""
                                        << "A-it";
        // English has no "d" and the Italian one is empty, so both steps fail and the key is left.
        QTest::newRow("no Italian text either") << "d"
                                                << "en"
                                                << "d";
        // "e" exists only in German. Asked for in English it gives the key, as no table besides
        // the wanted one and Italian is searched.
        QTest::newRow("only in another language") << "e"
                                                  << "en"
                                                  << "e";
        QTest::newRow("nowhere") << "zzz"
                                 << "de"
                                 << "zzz";
    }
    void fallback() {
        QFETCH(QString, key);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // The gaps are deliberate: "b" is empty in German, "c" is absent there, "d" is empty in
        // Italian and "e" is absent from Italian. Changing an entry changes what the rows above
        // prove.
        const MessageTables tables{
            {"it", {{"a", "A-it"}, {"b", "B-it"}, {"c", "C-it"}, {"d", ""}}},
            {"de", {{"a", "A-de"}, {"b", ""}, {"e", "E-de"}}},
            {"en", {{"a", "A-en"}}},
        };
        QCOMPARE(translateWith(tables, key, language), expected);
    }

    void localeForLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("it") << "it"
                            << "it-IT";
        QTest::newRow("en") << "en"
                            << "en-US";
        QTest::newRow("es") << "es"
                            << "es-ES";
        QTest::newRow("fr") << "fr"
                            << "fr-FR";
        QTest::newRow("de") << "de"
                            << "de-DE";
        // Unknown and empty codes get the Italian locale, in step with the Italian texts they get
        // from the lookup.
        QTest::newRow("unknown") << "pt"
                                 << "it-IT";
        QTest::newRow("empty") << ""
                               << "it-IT";
    }
    void localeForLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, expected);
        // Qualified for the same reason as in translate(): the slot hides the function of that
        // name.
        QCOMPARE(vantrel::localeForLanguage(language), expected);
    }

    void translatorFollowsLanguage() {
        Translator translator;
        // The spy counts only signals sent after it is made, so it has to exist before the first
        // setLanguage().
        QSignalSpy changed(&translator, &Translator::languageChanged);
        QCOMPARE(translator.language(), QStringLiteral("it"));
        QCOMPARE(translator.strings().size(), 173);
        QCOMPARE(translator.strings().value(QStringLiteral("today")).toString(), QStringLiteral("Oggi"));

        translator.setLanguage(QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(translator.strings().value(QStringLiteral("quick_add_title")).toString(),
                 QStringLiteral("Aufgabe schnell hinzufügen"));
        QCOMPARE(translator.tr(QStringLiteral("cancel")), QStringLiteral("Abbrechen"));
        QCOMPARE(translator.tr(QStringLiteral("no_such_key")), QStringLiteral("no_such_key"));

        // Setting the language already in force sends no signal, so the count stays at 1.
        translator.setLanguage(QStringLiteral("de"));
        QCOMPARE(changed.count(), 1);

        // A stored code the catalogue does not know shows Italian everywhere.
        translator.setLanguage(QStringLiteral("pt"));
        QCOMPARE(changed.count(), 2);
        // The unknown code is kept as it was given; only the texts fall back to Italian.
        QCOMPARE(translator.language(), QStringLiteral("pt"));
        QCOMPARE(translator.strings().value(QStringLiteral("today")).toString(), QStringLiteral("Oggi"));

        // Unlike an unknown code, an empty one is not kept: language() reports "it" afterwards.
        translator.setLanguage(QString());
        QCOMPARE(translator.language(), QStringLiteral("it"));
    }
};

// Makes a main() with a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "test_catalogue.moc"
