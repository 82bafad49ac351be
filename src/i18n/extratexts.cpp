/*
 * Holds interface texts in five languages as a constant table of UTF-8 literals and turns it, on
 * first use, into the language -> key -> text form that translateWith searches. extraTexts builds
 * the lookup tables and extraTextKeys the key list, each on its own first call and both from the
 * same rows, so a new row reaches both without further code. extraText joins the tables with the
 * shared lookup rule, and Translator calls it for each key in the list. The language is an
 * argument and not state, so switching it rebuilds nothing here.
 */
#include "extratexts.h"

namespace vantrel {

namespace {

// One message in its five languages, filled by position: the key first, then Italian, English,
// Spanish, French and German. All six fields have the same type, so two texts swapped in a row
// still compile and show up in the wrong language. A row with too few strings compiles as well,
// and its last fields become null pointers. The pointers refer to string literals, which live as
// long as the program, so a Row owns nothing.
struct Row {
    // Has to be unique among the rows. With a repeated key the later row would replace the earlier
    // texts in the tables, since QHash::insert overwrites, while the key list would name it twice.
    const char *key;
    // Doubles as the fallback for a language that has no table of its own: "undo" asked for in
    // "pt" gives "Annulla".
    const char *it;
    // Outer spaces are part of a text: "Records imported: " ends in one, so a number put after it
    // reads "Records imported: 12". Trimming it here would join the two.
    const char *en;
    // %1 is the place marker of QString::arg, and each translation puts it where its own word
    // order needs it: "Cada %1 semanas" with 2 becomes "Cada 2 semanas". A translation without the
    // marker would lose the value.
    const char *es;
    // Punctuation belongs to the text and not to the code that shows it: French has a space before
    // the colon in "Autres résultats : ", where English has none in "More results: ".
    const char *fr;
    // Singular and plural are separate messages, since the table has no plural rule:
    // caldav_rule_weekly holds "Jede Woche" and caldav_rule_weeks holds "Alle %1 Wochen", which
    // with 3 becomes "Alle 3 Wochen".
    const char *de;
};

// clang-format off
const Row Rows[] = {
    {"search_placeholder", "Cerca attività…", "Search tasks…", "Buscar tareas…", "Rechercher des tâches…", "Aufgaben suchen…"},
    {"search_no_results", "Nessun risultato", "No results", "Sin resultados", "Aucun résultat", "Keine Ergebnisse"},
    {"search_more_results", "Altri risultati: ", "More results: ", "Más resultados: ", "Autres résultats : ", "Weitere Ergebnisse: "},
    {"search_hint", "Invio per aprire, ↑ ↓ per spostarsi", "Enter to open, ↑ ↓ to move", "Intro para abrir, ↑ ↓ para moverte",
     "Entrée pour ouvrir, ↑ ↓ pour naviguer", "Eingabe zum Öffnen, ↑ ↓ zum Wechseln"},
    {"search_close", "Chiudi ricerca", "Close search", "Cerrar búsqueda", "Fermer la recherche", "Suche schließen"},
    {"start_at_login", "Avvia all'accesso", "Start at login", "Iniciar al iniciar sesión", "Lancer à la connexion",
     "Bei der Anmeldung starten"},
    {"import_backup", "Importa backup…", "Import backup…", "Importar copia de seguridad…", "Importer une sauvegarde…", "Sicherung importieren…"},
    {"import_title", "Importa backup", "Import backup", "Importar copia de seguridad", "Importer une sauvegarde", "Sicherung importieren"},
    {"import_mode_question", "Come importare questo backup?", "How should this backup be imported?",
     "¿Cómo importar esta copia de seguridad?", "Comment importer cette sauvegarde ?", "Wie soll diese Sicherung importiert werden?"},
    {"import_merge", "Unisci", "Merge", "Combinar", "Fusionner", "Zusammenführen"},
    {"import_merge_desc", "Aggiunge i record che mancano e lascia gli altri come sono.",
     "Adds the records that are missing and keeps everything else.", "Añade los registros que faltan y conserva el resto.",
     "Ajoute les éléments manquants et conserve le reste.", "Fügt fehlende Einträge hinzu und behält alles andere."},
    {"import_replace", "Sostituisci", "Replace", "Reemplazar", "Remplacer", "Ersetzen"},
    {"import_replace_desc", "I dati locali diventano uguali al backup: ciò che il backup non contiene viene eliminato.",
     "Local data becomes exactly the backup: anything the backup does not hold is deleted.",
     "Los datos locales pasan a ser iguales a la copia: se elimina lo que la copia no contiene.",
     "Les données locales deviennent identiques à la sauvegarde : ce qu’elle ne contient pas est supprimé.",
     "Die lokalen Daten werden genau wie die Sicherung: was sie nicht enthält, wird gelöscht."},
    {"import_done", "Backup importato.", "Backup imported.", "Copia de seguridad importada.", "Sauvegarde importée.", "Sicherung importiert."},
    {"import_failed", "Importazione non riuscita: nessun dato è stato modificato.", "Import failed: nothing was changed.",
     "La importación falló: no se ha cambiado nada.", "Échec de l’importation : rien n’a été modifié.",
     "Import fehlgeschlagen: nichts wurde geändert."},
    {"import_records", "Record importati: ", "Records imported: ", "Registros importados: ", "Éléments importés : ", "Importierte Einträge: "},
    {"undo", "Annulla", "Undo", "Deshacer", "Annuler", "Rückgängig"},
    {"undo_task_completed", "Attività completata", "Task completed", "Tarea completada", "Tâche terminée", "Aufgabe erledigt"},
    {"undo_task_reopened", "Attività riaperta", "Task reopened", "Tarea reabierta", "Tâche rouverte", "Aufgabe wieder geöffnet"},
    {"undo_task_deleted", "Attività eliminata", "Task deleted", "Tarea eliminada", "Tâche supprimée", "Aufgabe gelöscht"},
    {"undo_subtask_deleted", "Sottoattività eliminata", "Subtask deleted", "Subtarea eliminada", "Sous-tâche supprimée", "Unteraufgabe gelöscht"},
    {"undo_project_deleted", "Progetto eliminato", "Project deleted", "Proyecto eliminado", "Projet supprimé", "Projekt gelöscht"},
    {"undo_tag_deleted", "Tag eliminato", "Tag deleted", "Etiqueta eliminada", "Étiquette supprimée", "Tag gelöscht"},
    {"undo_task_moved", "Attività spostata", "Task moved", "Tarea movida", "Tâche déplacée", "Aufgabe verschoben"},
    {"undo_restored", "Ripristinato", "Restored", "Restaurado", "Restauré", "Wiederhergestellt"},
    {"a11y_close", "Chiudi", "Close", "Cerrar", "Fermer", "Schließen"},
    {"a11y_menu", "Menu", "Menu", "Menú", "Menu", "Menü"},
    {"a11y_search", "Cerca", "Search", "Buscar", "Rechercher", "Suchen"},
    {"a11y_rename", "Rinomina", "Rename", "Renombrar", "Renommer", "Umbenennen"},
    {"a11y_add_subproject", "Aggiungi sottoprogetto", "Add sub-project", "Añadir subproyecto", "Ajouter un sous-projet",
     "Unterprojekt hinzufügen"},
    {"a11y_open", "da completare", "open", "pendiente", "à faire", "offen"},
    {"a11y_done", "completata", "completed", "completada", "terminée", "erledigt"},
    {"a11y_no_due_date", "senza scadenza", "no due date", "sin fecha", "sans échéance", "ohne Fälligkeit"},
    {"a11y_subtasks_done", "sottoattività completate", "subtasks done", "subtareas completadas", "sous-tâches terminées",
     "Unteraufgaben erledigt"},
    {"quick_entry_keep_as_text", "Clic o Ctrl+Backspace: lascia come testo", "Click or Ctrl+Backspace: keep as text",
     "Clic o Ctrl+Retroceso: dejar como texto", "Clic ou Ctrl+Retour arrière : garder comme texte",
     "Klick oder Strg+Rücktaste: als Text behalten"},
    {"caldav_accounts", "Account calendario", "Calendar accounts", "Cuentas de calendario", "Comptes d’agenda", "Kalenderkonten"},
    {"caldav_intro", "Sincronizza le attività con un server CalDAV (Nextcloud, Radicale, Fastmail…).",
     "Sync your tasks with a CalDAV server (Nextcloud, Radicale, Fastmail…).",
     "Sincroniza tus tareas con un servidor CalDAV (Nextcloud, Radicale, Fastmail…).",
     "Synchronisez vos tâches avec un serveur CalDAV (Nextcloud, Radicale, Fastmail…).",
     "Synchronisiere deine Aufgaben mit einem CalDAV-Server (Nextcloud, Radicale, Fastmail…)."},
    {"caldav_server_address", "Indirizzo del server", "Server address", "Dirección del servidor", "Adresse du serveur", "Serveradresse"},
    {"caldav_user_name", "Nome utente", "User name", "Nombre de usuario", "Nom d’utilisateur", "Benutzername"},
    {"caldav_password", "Password", "Password", "Contraseña", "Mot de passe", "Passwort"},
    {"caldav_connect", "Connetti", "Connect", "Conectar", "Se connecter", "Verbinden"},
    {"caldav_sync", "Sincronizza", "Sync", "Sincronizar", "Synchroniser", "Synchronisieren"},
    {"caldav_disconnect", "Disconnetti", "Disconnect", "Desconectar", "Se déconnecter", "Trennen"},
    {"caldav_connected_as", "Connesso come ", "Connected as ", "Conectado como ", "Connecté en tant que ", "Verbunden als "},
    {"caldav_connecting", "Connessione…", "Connecting…", "Conectando…", "Connexion…", "Verbinden…"},
    {"caldav_syncing", "Sincronizzazione…", "Syncing…", "Sincronizando…", "Synchronisation…", "Synchronisiere…"},
    {"caldav_last_sync", "Ultima sincronizzazione: ", "Last sync: ", "Última sincronización: ", "Dernière synchronisation : ",
     "Zuletzt synchronisiert: "},
    {"caldav_never_synced", "Non ancora sincronizzato", "Not synced yet", "Aún sin sincronizar", "Pas encore synchronisé",
     "Noch nicht synchronisiert"},
    {"caldav_sync_failed", "Sincronizzazione non riuscita: ", "Sync failed: ", "La sincronización falló: ",
     "Échec de la synchronisation : ", "Synchronisierung fehlgeschlagen: "},
    {"caldav_reason_no_answer", "il server non risponde", "the server does not answer", "el servidor no responde",
     "le serveur ne répond pas", "der Server antwortet nicht"},
    {"caldav_reason_password", "password errata", "wrong password", "contraseña incorrecta", "mot de passe incorrect",
     "falsches Passwort"},
    {"caldav_reason_server", "errore del server", "the server reported an error", "error del servidor", "erreur du serveur",
     "Fehler des Servers"},
    {"caldav_reason_no_password", "password mancante, connettiti di nuovo", "the password is missing: connect again",
     "falta la contraseña: vuelve a conectar", "mot de passe manquant : reconnectez-vous",
     "Passwort fehlt: bitte neu verbinden"},
    {"caldav_err_bad_address", "Inserisci un indirizzo che inizia con https://", "Enter an address that starts with https://",
     "Escribe una dirección que empiece por https://", "Saisissez une adresse commençant par https://",
     "Gib eine Adresse ein, die mit https:// beginnt"},
    {"caldav_err_insecure", "La password viaggia solo su HTTPS: usa un indirizzo https://",
     "The password travels only over HTTPS: use an https:// address",
     "La contraseña solo viaja por HTTPS: usa una dirección https://",
     "Le mot de passe ne circule qu’en HTTPS : utilisez une adresse https://",
     "Das Passwort wird nur über HTTPS gesendet: verwende eine https://-Adresse"},
    {"caldav_err_no_answer", "Nessuna risposta a questo indirizzo. Controlla l’indirizzo e la connessione.",
     "Nothing answers at this address. Check the address and your connection.",
     "Nadie responde en esta dirección. Revisa la dirección y tu conexión.",
     "Rien ne répond à cette adresse. Vérifiez l’adresse et votre connexion.",
     "Unter dieser Adresse antwortet nichts. Prüfe die Adresse und deine Verbindung."},
    {"caldav_err_not_caldav", "A questo indirizzo non c’è un server CalDAV.", "This address is not a CalDAV server.",
     "Esta dirección no es un servidor CalDAV.", "Cette adresse n’est pas un serveur CalDAV.",
     "Unter dieser Adresse ist kein CalDAV-Server."},
    {"caldav_err_wrong_password", "Il server ha rifiutato nome utente o password.",
     "The server turned down this user name or password.", "El servidor rechazó el nombre de usuario o la contraseña.",
     "Le serveur a refusé ce nom d’utilisateur ou ce mot de passe.",
     "Der Server hat Benutzername oder Passwort abgelehnt."},
    {"caldav_err_no_task_list", "Il server non ha elenchi che possano contenere attività.",
     "The server has no list that can hold tasks.", "El servidor no tiene ninguna lista que admita tareas.",
     "Le serveur n’a aucune liste pouvant contenir des tâches.",
     "Der Server hat keine Liste, die Aufgaben aufnehmen kann."},
    {"caldav_err_keychain", "Impossibile conservare la password nel portachiavi di sistema.",
     "The password could not be kept in the system keychain.",
     "No se pudo guardar la contraseña en el llavero del sistema.",
     "Le mot de passe n’a pas pu être conservé dans le trousseau du système.",
     "Das Passwort konnte nicht im Schlüsselbund des Systems gespeichert werden."},
    {"caldav_err_storage", "Impossibile salvare l’account su questo computer.", "The account could not be saved on this computer.",
     "No se pudo guardar la cuenta en este equipo.", "Le compte n’a pas pu être enregistré sur cet ordinateur.",
     "Das Konto konnte auf diesem Computer nicht gespeichert werden."},
    {"caldav_disconnect_title", "Disconnettere il server?", "Disconnect from the server?", "¿Desconectar del servidor?",
     "Se déconnecter du serveur ?", "Vom Server trennen?"},
    {"caldav_disconnect_message", "Vantrel smette di sincronizzare e dimentica la password. Le attività restano qui.",
     "Vantrel stops syncing and forgets the password. Your tasks stay here.",
     "Vantrel deja de sincronizar y olvida la contraseña. Tus tareas se quedan aquí.",
     "Vantrel arrête la synchronisation et oublie le mot de passe. Vos tâches restent ici.",
     "Vantrel hört auf zu synchronisieren und vergisst das Passwort. Deine Aufgaben bleiben hier."},
    {"caldav_conflict", "Modificata sul server e qui: tenuta la versione più recente di «%1»",
     "Changed on the server and here: kept the newer version of '%1'",
     "Cambiada en el servidor y aquí: se conservó la versión más reciente de «%1»",
     "Modifiée sur le serveur et ici : la version la plus récente de « %1 » a été gardée",
     "Auf dem Server und hier geändert: die neuere Fassung von „%1“ wurde behalten"},
    {"caldav_stays_local", "Il server non accetta nuovi elenchi: «%1» resta su questo computer.",
     "The server takes no new lists: '%1' stays on this computer.",
     "El servidor no admite listas nuevas: «%1» se queda en este equipo.",
     "Le serveur n’accepte pas de nouvelles listes : « %1 » reste sur cet ordinateur.",
     "Der Server nimmt keine neuen Listen an: „%1“ bleibt auf diesem Computer."},
    {"caldav_delete_list_title", "Eliminare anche l’elenco sul server?", "Delete the list on the server too?",
     "¿Eliminar también la lista del servidor?", "Supprimer aussi la liste sur le serveur ?",
     "Die Liste auch auf dem Server löschen?"},
    {"caldav_delete_list_message", "L’elenco «%1» è sul tuo server di calendario. Eliminarlo anche lì? Le attività restano qui.",
     "The list '%1' is on your calendar server. Delete it there too? Its tasks stay here.",
     "La lista «%1» está en tu servidor de calendario. ¿Eliminarla también allí? Sus tareas se quedan aquí.",
     "La liste « %1 » est sur votre serveur d’agenda. La supprimer là-bas aussi ? Ses tâches restent ici.",
     "Die Liste „%1“ liegt auf deinem Kalenderserver. Auch dort löschen? Ihre Aufgaben bleiben hier."},
    {"caldav_delete_on_server", "Elimina sul server", "Delete on the server", "Eliminar en el servidor",
     "Supprimer sur le serveur", "Auf dem Server löschen"},
    {"caldav_keep_on_server", "Tieni sul server", "Keep on the server", "Conservar en el servidor", "Garder sur le serveur",
     "Auf dem Server behalten"},
    {"caldav_server_list", "elenco sul server", "list on the server", "lista en el servidor", "liste sur le serveur",
     "Liste auf dem Server"},
    {"caldav_rule", "Ripetizione impostata altrove: ", "Repeats (set in another app): ", "Se repite (definido en otra app): ",
     "Répétition (définie dans une autre app) : ", "Wiederholung (in einer anderen App festgelegt): "},
    {"caldav_rule_yearly", "Ogni anno", "Every year", "Cada año", "Chaque année", "Jedes Jahr"},
    {"caldav_rule_years", "Ogni %1 anni", "Every %1 years", "Cada %1 años", "Tous les %1 ans", "Alle %1 Jahre"},
    {"caldav_rule_monthly", "Ogni mese", "Every month", "Cada mes", "Chaque mois", "Jeden Monat"},
    {"caldav_rule_months", "Ogni %1 mesi", "Every %1 months", "Cada %1 meses", "Tous les %1 mois", "Alle %1 Monate"},
    {"caldav_rule_weekly", "Ogni settimana", "Every week", "Cada semana", "Chaque semaine", "Jede Woche"},
    {"caldav_rule_weeks", "Ogni %1 settimane", "Every %1 weeks", "Cada %1 semanas", "Toutes les %1 semaines",
     "Alle %1 Wochen"},
    {"caldav_rule_daily", "Ogni giorno", "Every day", "Cada día", "Chaque jour", "Jeden Tag"},
    {"caldav_rule_days", "Ogni %1 giorni", "Every %1 days", "Cada %1 días", "Tous les %1 jours", "Alle %1 Tage"},
    {"caldav_rule_in", "a ", "in ", "en ", "en ", "im "},
    {"caldav_rule_on", "di ", "on ", "el ", "le ", "am "},
    {"caldav_rule_on_day", "il giorno ", "on day ", "el día ", "le jour ", "am Tag "},
    {"caldav_rule_last", "ultimo", "last", "último", "dernier", "letzter"},
    {"caldav_rule_until", "fino al ", "until ", "hasta el ", "jusqu’au ", "bis "},
    {"caldav_rule_count", "%1 volte", "%1 times", "%1 veces", "%1 fois", "%1-mal"},
};
// clang-format on

}  // namespace

// Returns a reference to one object that is built on the first call and kept until the program
// ends, so the conversion is paid for once. The outer key is the language code and the inner one
// the message key: under "es", "undo" leads to "Deshacer". A QHash compares keys exactly, so "EN"
// or "en-US" is not a key of these tables.
const MessageTables &extraTexts() {
    // The lambda runs once, when control first reaches this line, and C++ makes other threads that
    // arrive meanwhile wait for it. Because the result is const, a later lookup with [] cannot add
    // a language by accident.
    static const MessageTables tables = [] {
        MessageTables t;
        // Puts one entry into each of the five inner tables, so they all hold the same keys. A
        // sixth language needs a field in Row, a string in every row and one more insert here;
        // without the insert its texts would come out in Italian, with no error.
        for (const Row &r : Rows) {
            // Converted once per row. Copies of a QString share their buffer, so the five tables
            // refer to one copy of the key.
            const QString key = QString::fromUtf8(r.key);
            // The first insert for a language also creates its inner table, as operator[] on a
            // non-const QHash adds an empty value for a missing key. Decoding as UTF-8 matters for
            // the texts: the "…" in "Cerca attività…" is three bytes and becomes one character,
            // while read as Latin-1 it would become three wrong ones.
            t[QStringLiteral("it")].insert(key, QString::fromUtf8(r.it));
            t[QStringLiteral("en")].insert(key, QString::fromUtf8(r.en));
            t[QStringLiteral("es")].insert(key, QString::fromUtf8(r.es));
            t[QStringLiteral("fr")].insert(key, QString::fromUtf8(r.fr));
            t[QStringLiteral("de")].insert(key, QString::fromUtf8(r.de));
        }
        return t;
    }();
    return tables;
}

// The keys in the order of the rows, from "search_placeholder" to "caldav_rule_count". The tables
// cannot give that order, as a QHash iterates in no defined sequence. Translator walks this list
// to fill its second map, so a key left out of it would not reach QML through that map, even
// though extraText could find it.
const QStringList &extraTextKeys() {
    // Built apart from the tables, so asking for the keys converts no texts, and neither function
    // has to be called before the other.
    static const QStringList keys = [] {
        QStringList k;
        for (const Row &r : Rows) k << QString::fromUtf8(r.key);
        return k;
    }();
    return keys;
}

// Any %1 in the result is still unfilled. Three cases: "import_merge" in "de" gives
// "Zusammenführen"; in "pt", which has no table, it gives the Italian "Unisci"; and a key that no
// row has, such as "import_merg", comes back unchanged. A misspelt key is therefore not reported
// as an error but appears on screen as itself.
QString extraText(const QString &key, const QString &language) {
    // Uses translateWith because translate searches the main catalogue, which does not hold these
    // texts. Sharing the rule keeps the fallbacks of both sets alike.
    return translateWith(extraTexts(), key, language);
}

}  // namespace vantrel
