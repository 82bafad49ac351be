/*
 * Replaces what is stored with a small demo set of projects, tags, tasks and subtasks in one of
 * five languages, or hands the same set back as records. Fields that do not depend on the language
 * sit in the seed tables, the translated ones in the text table, and the two are joined by array
 * position. From there the data takes one of two routes: SQL inserts for the database, or JSON
 * arrays for page storage and for sampleRecords. A field added to the sample has to be added on
 * both routes.
 */
#include "sampledata.h"

#include "database.h"
#include "pagestorage.h"
#include "storagelog.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>

namespace vantrel {

namespace {

// The pointers refer to string literals, which live as long as the program, so copying these
// structs is cheap and nothing has to be freed.
struct TaskText {
    const char16_t *title;
    const char16_t *description;
};

// Position is the only link to the seed tables: projects[i], tags[i], tasks[i] and subtasks[i]
// belong to entry i of the matching seed array. For example, tasks[6] is the text of TaskSeeds[6],
// "s1". The loops run to the size of the seed array and index the texts with it, so both arrays
// must grow and be reordered together.
struct SampleTexts {
    const char16_t *code;
    std::array<const char16_t *, 3> projects;  // work, personal, shopping
    std::array<const char16_t *, 2> tags;      // urgent, idea
    std::array<TaskText, 9> tasks;             // w1 .. s3
    std::array<const char16_t *, 3> subtasks;  // sub1 .. sub3
};

// The sample set's texts; languages in the order it, en, es, fr, de.
const std::array<SampleTexts, 5> &sampleTexts() {
    // Built once, on the first call, and kept, so references into it stay valid after textsFor
    // returns them. The first entry doubles as the fallback language, so moving it changes what
    // unknown codes get. The hashtags in the titles spell the tag names of the same language
    // (#Idée goes with the tag Idée); they are the only mention of a tag in a sample task, so
    // rename both together.
    static const std::array<SampleTexts, 5> texts{{
        {u"it",
         {u"Work", u"Personal", u"Shopping"},
         {u"Urgente", u"Idea"},
         {{
             {u"Riunione di allineamento team #Urgente",
              u"Allineamento settimanale con il team di sviluppo per discutere la roadmap."},
             {u"Revisione report mensile #Urgente",
              u"Controllare le metriche di utilizzo dell'applicazione e preparare le slide."},
             {u"Aggiornare documentazione",
              u"Mantenere aggiornato il file FEATURES.md con le ultime modifiche rilasciate."},
             {u"Allenamento settimanale", u"Sessione di allenamento in palestra per mantenersi in forma."},
             {u"Meditazione quotidiana",
              u"10 minuti di respirazione profonda per iniziare al meglio la giornata."},
             {u"Pianificare vacanze #Idea", u"Cercare voli e alloggi per il viaggio estivo in Spagna."},
             {u"Acquistare regalo per compleanno #Urgente",
              u"Scegliere e comprare il regalo di compleanno prima della festa di domani sera."},
             {u"Spesa settimanale supermercato", u"Comprare frutta, verdura fresca e cibi per la settimana."},
             {u"Ricetta torta di mele #Idea",
              u"Comprare gli ingredienti mancanti per fare la torta di mele fatta in casa."},
         }},
         {u"Latte e Uova", u"Pane integrale", u"Mele e Banane"}},
        {u"en",
         {u"Work", u"Personal", u"Shopping"},
         {u"Urgent", u"Idea"},
         {{
             {u"Team alignment meeting #Urgent",
              u"Weekly sync with the development team to discuss the product roadmap."},
             {u"Review monthly report #Urgent",
              u"Check app usage metrics and prepare the summary presentation."},
             {u"Update documentation",
              u"Keep the FEATURES.md file up-to-date with the latest released changes."},
             {u"Weekly workout", u"Gym training session to stay active and fit."},
             {u"Daily meditation", u"10 minutes of mindfulness breathing to start the day."},
             {u"Plan summer trip #Idea",
              u"Research flights and accommodation options for the summer trip to Spain."},
             {u"Buy birthday gift #Urgent",
              u"Choose and purchase the birthday gift before tomorrow night's party."},
             {u"Weekly grocery shopping",
              u"Buy fresh fruits, vegetables, and pantry essentials for the week."},
             {u"Apple pie recipe #Idea", u"Get the missing ingredients to bake a homemade apple pie."},
         }},
         {u"Milk and Eggs", u"Whole wheat bread", u"Apples and Bananas"}},
        {u"es",
         {u"Trabajo", u"Personal", u"Compras"},
         {u"Urgente", u"Idea"},
         {{
             {u"Reunión de alineación de equipo #Urgente",
              u"Sincronización semanal con el equipo de desarrollo para discutir el mapa de ruta."},
             {u"Revisar informe mensual #Urgente",
              u"Verificar las métricas de uso de la app y preparar la presentación de diapositivas."},
             {u"Actualizar documentación",
              u"Mantener el archivo FEATURES.md al día con los últimos cambios lanzados."},
             {u"Entrenamiento semanal", u"Sesión de ejercicio en el gimnasio para mantenerse en forma."},
             {u"Meditación diaria", u"10 minutos de respiración profunda para comenzar el día con calma."},
             {u"Planificar viaje de verano #Idea",
              u"Buscar vuelos y opciones de alojamiento para las vacaciones de verano en España."},
             {u"Comprar regalo de cumpleaños #Urgente",
              u"Elegir y comprar el regalo de cumpleaños antes de la fiesta de mañana por la noche."},
             {u"Compra semanal de supermercado",
              u"Comprar frutas y verduras frescas, y alimentos esenciales para la semana."},
             {u"Receta de tarta de manzana #Idea",
              u"Conseguir los ingredientes que faltan para hornear una tarta de manzana casera."},
         }},
         {u"Leche y Huevos", u"Pan integral", u"Manzanas y Plátanos"}},
        {u"fr",
         {u"Travail", u"Personnel", u"Achats"},
         {u"Urgent", u"Idée"},
         {{
             {u"Réunion d’alignement de l’équipe #Urgent",
              u"Point hebdomadaire avec l'équipe de développement pour discuter de la feuille de route du "
              u"produit."},
             {u"Réviser le rapport mensuel #Urgent",
              u"Vérifier les métriques d'utilisation de l'application et préparer la présentation de "
              u"synthèse."},
             {u"Mettre à jour la documentation",
              u"Garder le fichier FEATURES.md à jour avec les derniers changements publiés."},
             {u"Entraînement hebdomadaire",
              u"Séance d'entraînement à la salle de sport pour rester actif et en forme."},
             {u"Méditation quotidienne",
              u"10 minutes de respiration de pleine conscience pour commencer la journée."},
             {u"Planifier le voyage d'été #Idée",
              u"Rechercher des vols et des options d'hébergement pour le voyage d'été en Espagne."},
             {u"Acheter le cadeau d'anniversaire #Urgent",
              u"Choisir et acheter le cadeau d'anniversaire avant la fête de demain soir."},
             {u"Courses hebdomadaires",
              u"Acheter des fruits frais, des légumes et des produits de base pour la semaine."},
             {u"Recette de tarte aux pommes #Idée",
              u"Acheter les ingrédients manquants pour faire une tarte aux pommes maison."},
         }},
         {u"Lait et Œufs", u"Pain complet", u"Pommes et Bananes"}},
        {u"de",
         {u"Arbeit", u"Persönlich", u"Einkaufen"},
         {u"Dringend", u"Idee"},
         {{
             {u"Team-Abstimmungsmeeting #Dringend",
              u"Wöchentlicher Sync mit dem Entwicklungsteam, um die Produkt-Roadmap zu besprechen."},
             {u"Monatsbericht überprüfen #Dringend",
              u"App-Nutzungsmetriken überprüfen und die Zusammenfassung präsentieren."},
             {u"Dokumentation aktualisieren",
              u"Die Datei FEATURES.md mit den neuesten Änderungen auf dem Laufenden halten."},
             {u"Wöchentliches Training", u"Trainingseinheit im Fitnessstudio, um aktiv und fit zu bleiben."},
             {u"Tägliche Meditation", u"10 Minuten Achtsamkeitsatmung, um den Tag zu beginnen."},
             {u"Sommerreise planen #Idee",
              u"Flüge und Unterkunftsoptionen für die Sommerreise nach Spanien recherchieren."},
             {u"Geburtstagsgeschenk kaufen #Dringend",
              u"Das Geburtstagsgeschenk vor der Party morgen Abend auswählen und kaufen."},
             {u"Wöchentlicher Lebensmitteleinkauf",
              u"Frisches Obst, Gemüse und Grundnahrungsmittel für die Woche kaufen."},
             {u"Rezept für Apfelkuchen #Idee",
              u"Die fehlenden Zutaten besorgen, um einen selbstgemachten Apfelkuchen zu backen."},
         }},
         {u"Milch und Eier", u"Vollkornbrot", u"Äpfel und Bananen"}},
    }};
    return texts;
}

const SampleTexts &textsFor(const QString &language) {
    for (const SampleTexts &t : sampleTexts()) {
        // The match is exact and case-sensitive: "en" finds the English texts, while "EN" or
        // "en-US" match nothing and end at the fallback.
        if (language == QStringView(t.code)) return t;
    }
    return sampleTexts().front();  // Italian for "it" and every other code
}

// With no length given, fromUtf16 reads up to the terminating zero and copies, so the result does
// not depend on the literal.
QString str(const char16_t *s) {
    return QString::fromUtf16(s);
}

struct ProjectSeed {
    const char *id;
    const char *color;
    const char *icon;
};
// The ids are the same in every language; only the names are translated. TaskSeeds refers to these
// ids, so changing one here means changing it there as well.
constexpr std::array<ProjectSeed, 3> ProjectSeeds{{{"work", "#3b82f6", "Briefcase"},
                                                   {"personal", "#10b981", "User"},
                                                   {"shopping", "#f59e0b", "ShoppingBag"}}};

struct TagSeed {
    const char *id;
    const char *color;
};
constexpr std::array<TagSeed, 2> TagSeeds{{{"urgent", "#ef4444"}, {"idea", "#a855f7"}}};

// A day relative to the moment of seeding. It becomes a real date only when the rows or JSON
// objects are built, from the Dates passed in.
enum class Due { None, Today, Tomorrow };
struct TaskSeed {
    const char *id;
    const char *project;
    int priority;
    Due due;
    const char *time;  // nullptr: none
    const char *recurrence;
};
// The order must follow the `tasks` texts. "s1" is due tomorrow because its description speaks of
// a party tomorrow evening, so the two have to agree if either is edited.
constexpr std::array<TaskSeed, 9> TaskSeeds{{
    {"w1", "work", 3, Due::Today, "10:00", "none"},
    {"w2", "work", 2, Due::None, nullptr, "none"},
    {"w3", "work", 1, Due::None, nullptr, "weekly"},
    {"p1", "personal", 1, Due::None, nullptr, "weekly"},
    {"p2", "personal", 0, Due::None, nullptr, "daily"},
    {"p3", "personal", 2, Due::None, nullptr, "none"},
    {"s1", "shopping", 3, Due::Tomorrow, nullptr, "none"},
    {"s2", "shopping", 1, Due::None, nullptr, "weekly"},
    {"s3", "shopping", 0, Due::None, nullptr, "none"},
}};

struct SubtaskSeed {
    const char *id;
    int status;
};
constexpr std::array<SubtaskSeed, 3> SubtaskSeeds{{{"sub1", 0}, {"sub2", 1}, {"sub3", 0}}};
// Every sample subtask hangs on this one task, the weekly groceries, so it must stay an id that
// exists in TaskSeeds.
constexpr const char *SubtaskOwner = "s2";

// For the plain ASCII constants of the seed tables and the key names. Translated text is UTF-16
// and goes through str instead.
QString lit(const char *s) {
    return QString::fromLatin1(s);
}

// Puts the quotes around the value but does not double an apostrophe inside it. That is enough for
// the seed constants, which contain none; anything translated has to be bound as a parameter.
QString quoted(const char *s) {
    return QLatin1Char('\'') + lit(s) + QLatin1Char('\'');
}

struct Dates {
    QString today;
    QString tomorrow;
};

Dates datesOf(const QDateTime &now) {
    // Converted to local time first, so that "today" is the user's calendar day: 23:30 UTC on a
    // machine two hours ahead is already 01:30 of the next day. addDays then carries over month
    // and year ends.
    const QDate today = now.toLocalTime().date();
    return {today.toString(QStringLiteral("yyyy-MM-dd")),
            today.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))};
}

// The texts are bound as parameters, never spliced into the SQL, so a title
// with an apostrophe ("d'été") is written like any other.
Status seedDatabase(Database &db, const SampleTexts &texts, const Dates &dates) {
    // Reduces the answer of exec to success or failure, so each step below can return it as it is
    // and stop at the first error.
    auto run = [&db](const QString &sql, const QVariantList &values = {}) -> Status {
        if (auto r = db.exec(sql, values); !r) return failure(r.error());
        return success();
    };
    // Everything stored goes first, the user's own records, attachments and tombstones included,
    // so seeding twice does not leave old rows beside the new ones. The table names are joined
    // into the text because SQL takes no parameter in place of a table name; they come from this
    // fixed list alone.
    for (const char *table : {"subtasks", "tasks", "tags", "projects", "attachments", "deleted_records"}) {
        if (auto st = run(QStringLiteral("DELETE FROM ") + lit(table)); !st) return st;
    }

    // Built in step for each table: `rows` collects the VALUES groups with their placeholders,
    // `values` the texts those placeholders stand for, $1 being the first entry.
    QStringList rows;
    QVariantList values;
    for (std::size_t i = 0; i < ProjectSeeds.size(); ++i) {
        const ProjectSeed &p = ProjectSeeds[i];
        // For i = 0 this gives ('work', $1, '#3b82f6', 'Briefcase'). Each arg call fills the
        // lowest marker left, so the calls must stay in the order of the columns; the `$` in front
        // of %2 turns the number into a placeholder.
        rows << QStringLiteral("(%1, $%2, %3, %4)")
                    .arg(quoted(p.id))
                    .arg(i + 1)
                    .arg(quoted(p.color), quoted(p.icon));
        values << str(texts.projects[i]);
    }
    if (auto st =
            run(QStringLiteral("INSERT INTO projects (id, name, color, icon) VALUES ") + rows.join(u", "),
                values);
        !st)
        return st;

    // Each statement numbers its placeholders from $1 again, so both lists have to start empty.
    rows.clear();
    values.clear();
    for (std::size_t i = 0; i < TagSeeds.size(); ++i) {
        rows << QStringLiteral("(%1, $%2, %3)")
                    .arg(quoted(TagSeeds[i].id))
                    .arg(i + 1)
                    .arg(quoted(TagSeeds[i].color));
        values << str(texts.tags[i]);
    }
    if (auto st =
            run(QStringLiteral("INSERT INTO tags (id, name, color) VALUES ") + rows.join(u", "), values);
        !st)
        return st;

    rows.clear();
    // The two dates take $1 and $2 for the whole statement, whichever tasks use them, and the
    // texts therefore start at $3.
    values = {dates.today, dates.tomorrow};
    for (std::size_t i = 0; i < TaskSeeds.size(); ++i) {
        const TaskSeed &t = TaskSeeds[i];
        // Has to be read before the two texts are appended. The list holds 2 values for the first
        // task, so its title is $3 and its description $4; the second task gets $5 and $6, and the
        // ninth $19 and $20.
        const qsizetype title = values.size() + 1;
        values << str(texts.tasks[i].title) << str(texts.tasks[i].description);
        // This is SQL text, not the date itself: a reference to one of the two bound dates, or the
        // bare keyword NULL, which must not be quoted.
        const QString due = t.due == Due::Today      ? QStringLiteral("$1")
                            : t.due == Due::Tomorrow ? QStringLiteral("$2")
                                                     : QStringLiteral("NULL");
        // The first row becomes ('w1', $3, $4, $1, '10:00', 3, 'work', 'none'), the second ('w2',
        // $5, $6, NULL, NULL, 2, 'work', 'none'). Columns left out of the statement, such as the
        // status, take the table's defaults.
        rows << QStringLiteral("(%1, $%2, $%3, %4, %5, %6, %7, %8)")
                    .arg(quoted(t.id))
                    .arg(title)
                    .arg(title + 1)
                    .arg(due, t.time ? quoted(t.time) : QStringLiteral("NULL"))
                    .arg(t.priority)
                    .arg(quoted(t.project), quoted(t.recurrence));
    }
    // Comes after the projects, whose ids these rows name in project_id, and before the subtasks,
    // which name a task.
    if (auto st =
            run(QStringLiteral("INSERT INTO tasks (id, title, description, due_date, due_time, priority, "
                               "project_id, recurrence) VALUES ") +
                    rows.join(u", "),
                values);
        !st)
        return st;

    rows.clear();
    // Without this the dates would still occupy $1 and $2, and the first subtask would get today's
    // date as its title.
    values.clear();
    for (std::size_t i = 0; i < SubtaskSeeds.size(); ++i) {
        // The first row becomes ('sub1', 's2', $1, 0).
        rows << QStringLiteral("(%1, %2, $%3, %4)")
                    .arg(quoted(SubtaskSeeds[i].id), quoted(SubtaskOwner))
                    .arg(i + 1)
                    .arg(SubtaskSeeds[i].status);
        values << str(texts.subtasks[i]);
    }
    return run(QStringLiteral("INSERT INTO subtasks (id, task_id, title, status) VALUES ") + rows.join(u", "),
               values);
}

// The members all have the same type and are filled by position at the end of sampleArrays, so the
// compiler would not notice two of them swapped.
struct SampleArrays {
    QJsonArray projects, tags, tasks, subtasks;
};

// The JSON counterpart of seedDatabase, with the same field names as the columns. No table
// defaults apply here, so status and pomodoro_count are written out as 0.
SampleArrays sampleArrays(const SampleTexts &texts, const Dates &dates) {
    QJsonArray projects;
    for (std::size_t i = 0; i < ProjectSeeds.size(); ++i) {
        projects.append(QJsonObject{{QStringLiteral("id"), lit(ProjectSeeds[i].id)},
                                    {QStringLiteral("name"), str(texts.projects[i])},
                                    {QStringLiteral("color"), lit(ProjectSeeds[i].color)},
                                    {QStringLiteral("icon"), lit(ProjectSeeds[i].icon)}});
    }
    QJsonArray tags;
    for (std::size_t i = 0; i < TagSeeds.size(); ++i) {
        tags.append(QJsonObject{{QStringLiteral("id"), lit(TagSeeds[i].id)},
                                {QStringLiteral("name"), str(texts.tags[i])},
                                {QStringLiteral("color"), lit(TagSeeds[i].color)}});
    }
    QJsonArray tasks;
    for (std::size_t i = 0; i < TaskSeeds.size(); ++i) {
        const TaskSeed &t = TaskSeeds[i];
        QJsonObject o{{QStringLiteral("id"), lit(t.id)},
                      {QStringLiteral("title"), str(texts.tasks[i].title)},
                      {QStringLiteral("description"), str(texts.tasks[i].description)},
                      {QStringLiteral("priority"), t.priority},
                      {QStringLiteral("status"), 0},
                      {QStringLiteral("project_id"), lit(t.project)},
                      {QStringLiteral("pomodoro_count"), 0},
                      {QStringLiteral("recurrence"), lit(t.recurrence)}};
        // An absent date or time is a missing key, not a null value. Of the sample tasks, w1 gets
        // both keys, s1 the date alone, and the others neither.
        if (t.due != Due::None)
            o.insert(QStringLiteral("due_date"), t.due == Due::Today ? dates.today : dates.tomorrow);
        if (t.time) o.insert(QStringLiteral("due_time"), lit(t.time));
        tasks.append(o);
    }
    QJsonArray subtasks;
    for (std::size_t i = 0; i < SubtaskSeeds.size(); ++i) {
        subtasks.append(QJsonObject{{QStringLiteral("id"), lit(SubtaskSeeds[i].id)},
                                    {QStringLiteral("task_id"), lit(SubtaskOwner)},
                                    {QStringLiteral("title"), str(texts.subtasks[i])},
                                    {QStringLiteral("status"), SubtaskSeeds[i].status}});
    }
    return {projects, tags, tasks, subtasks};
}

void seedPages(PageStorage &pages, const SampleTexts &texts, const Dates &dates) {
    const SampleArrays a = sampleArrays(texts, dates);
    // The last two keys get empty arrays, which clears old attachments and tombstones just as the
    // DELETE statements do on the database route.
    const std::array<std::pair<const char *, QJsonArray>, 6> keys{{{"korvel_projects", a.projects},
                                                                   {"korvel_tags", a.tags},
                                                                   {"korvel_tasks", a.tasks},
                                                                   {"korvel_subtasks", a.subtasks},
                                                                   {"korvel_attachments", QJsonArray()},
                                                                   {"korvel_deleted_records", QJsonArray()}}};
    for (const auto &[key, value] : keys) {
        // A key that cannot be written is logged and the loop goes on to the next, so the sample
        // may end up partly written. The database route instead stops at its first failing
        // statement.
        if (auto st = pages.setArray(lit(key), value); !st)
            qCWarning(lcStorage).noquote() << "Failed to write the sample data:" << st.error();
    }
}

}  // namespace

// A missing and an empty setting both count as "it". Other codes are returned unchecked, even ones
// without sample texts; textsFor deals with those.
QString sampleLanguage(const PageStorage &pages) {
    const QString code = pages.getItem(QStringLiteral("korvel_language")).value_or(QString());
    return code.isEmpty() ? QStringLiteral("it") : code;
}

// The language is read from page storage even when the records go to the database. Nothing is
// returned: a failure shows up in the log alone, and the caller carries on with whatever was
// written.
void seedSampleData(Database *db, PageStorage &pages, const QDateTime &now) {
    const SampleTexts &texts = textsFor(sampleLanguage(pages));
    const Dates dates = datesOf(now);
    if (!db) {
        seedPages(pages, texts, dates);
        return;
    }
    // A failing statement ends the seeding; what was written before it stays.
    Status failed = success();
    const Status committed = db->transaction([&] {
        // The error leaves the lambda through `failed`, while the lambda itself answers success.
        // Returning the error here instead would report the failure to the transaction, and the
        // rows written so far could no longer be counted on to stay.
        failed = seedDatabase(*db, texts, dates);
        return success();
    });
    // Despite its name, `failed` holds success until a statement fails, so `!failed` means that
    // one did. That error is logged first, and a commit error is looked at only when every
    // statement went through.
    if (!failed)
        qCWarning(lcStorage).noquote() << "Failed to populate SQLite defaults:" << failed.error();
    else if (!committed)
        qCWarning(lcStorage).noquote() << "Failed to populate SQLite defaults:" << committed.error();
}

// Writes nothing to either store. It takes the JSON route, so the records pass through the
// fromJson converters, with the optional due keys simply missing. The language is used as given,
// without looking at the stored setting; an empty or unknown one gets the Italian texts.
SampleSet sampleRecords(const QString &language, const QDateTime &now) {
    const SampleArrays a = sampleArrays(textsFor(language), datesOf(now));
    SampleSet set;
    for (const auto &v : a.projects) set.projects.append(projectFromJson(v.toObject()));
    for (const auto &v : a.tags) set.tags.append(tagFromJson(v.toObject()));
    for (const auto &v : a.tasks) set.tasks.append(taskFromJson(v.toObject()));
    for (const auto &v : a.subtasks) set.subtasks.append(subtaskFromJson(v.toObject()));
    return set;
}

// The codes come in table order, so the fallback language is first: it, en, es, fr, de.
QStringList sampleLanguages() {
    QStringList codes;
    for (const SampleTexts &t : sampleTexts()) codes << QString::fromUtf16(t.code);
    return codes;
}

}  // namespace vantrel
