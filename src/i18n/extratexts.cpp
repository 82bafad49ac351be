#include "extratexts.h"

namespace vantrel {

namespace {

struct Row {
    const char *key;
    const char *it;
    const char *en;
    const char *es;
    const char *fr;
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
};
// clang-format on

}  // namespace

const MessageTables &extraTexts() {
    static const MessageTables tables = [] {
        MessageTables t;
        for (const Row &r : Rows) {
            const QString key = QString::fromUtf8(r.key);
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

const QStringList &extraTextKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const Row &r : Rows) k << QString::fromUtf8(r.key);
        return k;
    }();
    return keys;
}

QString extraText(const QString &key, const QString &language) {
    return translateWith(extraTexts(), key, language);
}

}  // namespace vantrel
