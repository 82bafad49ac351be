/*
 * Looks up interface texts by key and language code in a table compiled into the program, in
 * Italian, English, Spanish, French and German. The first lookup builds one shared, read-only
 * Catalogue from that table: a hash takes a key to its row number, and each language has a list of
 * texts indexed by that number. translate() falls back to Italian and then to the key itself,
 * while catalogueText() answers with an empty string when the exact entry does not exist.
 * translateWith() applies the same fallback to tables passed in by the caller and does not read
 * the built-in one.
 */
#include "catalogue.h"

#include <array>

namespace vantrel {

namespace {

// Sizes the code list, the texts of each row and the columns of Catalogue. Raising it means adding
// a code to languageCodes and a text to every row of messages: an initializer that is too short
// still compiles and leaves null pointers at the end, which raw() would then try to measure.
constexpr int languageCount = 5;

// Column order of the texts below; Italian first, it is everyone's fallback.
constexpr std::array<char16_t const *, languageCount> languageCodes = {u"it", u"en", u"es", u"fr", u"de"};
// Must stay the position of u"it" in languageCodes. It serves both as the column for an empty
// language code and as the column of the fallback text, so moving Italian without changing this
// number would silently make another language the fallback.
constexpr int italian = 0;

// One row of the table. The position of a text decides its language, not anything written beside
// it: in the "today" row, texts[0] is "Oggi" and texts[4] is "Heute", matching "it" and "de" in
// languageCodes. Two texts swapped by mistake would compile and show up under the wrong language.
struct Message {
    // The name that callers pass in. It is matched exactly, including case, and translate() shows
    // it to the user when it is not found, so renaming a key here means renaming it wherever it is
    // used.
    const char16_t *key;
    // Texts are handed out exactly as written. A marker such as the %1 in "Open %1" is not filled
    // in by any function here, and the trailing space in "Last sync: " is part of the text, so
    // both must survive an edit in every language.
    std::array<const char16_t *, languageCount> texts;
};

// clang-format off
constexpr Message messages[] = {
    {u"today",
     {u"Oggi", u"Today", u"Hoy", u"Aujourd’hui", u"Heute"}},
    {u"tomorrow",
     {u"Domani", u"Tomorrow", u"Mañana", u"Demain", u"Morgen"}},
    {u"next_7_days",
     {u"Prossimi 7 Giorni", u"Next 7 Days", u"Próximos 7 Días", u"7 prochains jours", u"Nächste 7 Tage"}},
    {u"inbox",
     {u"Inbox", u"Inbox", u"Inbox", u"Boîte de réception", u"Posteingang"}},
    {u"all_tasks",
     {u"Tutti i Task", u"All Tasks", u"Todas las Tareas", u"Toutes les tâches", u"Alle Aufgaben"}},
    {u"calendar",
     {u"Calendario", u"Calendar", u"Calendario", u"Calendrier", u"Kalender"}},
    {u"task_added_to",
     {u"Task aggiunto a %1", u"Task added to %1", u"Tarea añadida a %1", u"Tâche ajoutée à %1", u"Aufgabe zu %1 hinzugefügt"}},
    {u"show_task",
     {u"Mostra", u"Show", u"Mostrar", u"Afficher", u"Anzeigen"}},
    {u"keyboard_shortcuts",
     {u"Scorciatoie da tastiera", u"Keyboard Shortcuts", u"Atajos de teclado", u"Raccourcis clavier", u"Tastenkürzel"}},
    {u"shortcut_new_task",
     {u"Scrivi un nuovo task", u"Write a new task", u"Escribir una tarea nueva", u"Écrire une nouvelle tâche", u"Neue Aufgabe schreiben"}},
    {u"shortcut_close_panel",
     {u"Chiudi il pannello dei dettagli", u"Close the detail panel", u"Cerrar el panel de detalles", u"Fermer le panneau de détails", u"Detailbereich schließen"}},
    {u"shortcut_delete_task",
     {u"Elimina il task selezionato", u"Delete the selected task", u"Eliminar la tarea seleccionada", u"Supprimer la tâche sélectionnée", u"Ausgewählte Aufgabe löschen"}},
    {u"shortcut_complete_task",
     {u"Completa il task selezionato", u"Complete the selected task", u"Completar la tarea seleccionada", u"Terminer la tâche sélectionnée", u"Ausgewählte Aufgabe erledigen"}},
    {u"shortcut_move_selection",
     {u"Seleziona il task precedente o successivo", u"Select the previous or next task", u"Seleccionar la tarea anterior o siguiente", u"Sélectionner la tâche précédente ou suivante", u"Vorherige oder nächste Aufgabe auswählen"}},
    {u"shortcut_open_list",
     {u"Apri %1", u"Open %1", u"Abrir %1", u"Ouvrir %1", u"%1 öffnen"}},
    {u"shortcut_show_sheet",
     {u"Mostra queste scorciatoie", u"Show these shortcuts", u"Mostrar estos atajos", u"Afficher ces raccourcis", u"Diese Tastenkürzel anzeigen"}},
    {u"projects",
     {u"Progetti", u"Projects", u"Proyectos", u"Projets", u"Projekte"}},
    {u"new_project_placeholder",
     {u"Nuovo Progetto...", u"New Project...", u"Nuevo proyecto...", u"Nouveau projet...", u"Neues Projekt..."}},
    {u"tags",
     {u"Tag", u"Tags", u"Etiquetas", u"Étiquettes", u"Tags"}},
    {u"new_tag_placeholder",
     {u"Nuovo Tag...", u"New Tag...", u"Nueva etiqueta...", u"Nouvelle étiquette...", u"Neues Tag..."}},
    {u"pomodoro_timer",
     {u"Timer Pomodoro", u"Pomodoro Timer", u"Temporizador Pomodoro", u"Minuteur Pomodoro", u"Pomodoro Timer"}},
    {u"change_color",
     {u"Cambia colore", u"Change color", u"Cambiar color", u"Changer la couleur", u"Farbe ändern"}},
    {u"test_notification",
     {u"Invia una notifica di test", u"Send a test notification", u"Enviar una notificación de prueba", u"Envoyer une notification de test", u"Testbenachrichtigung senden"}},
    {u"test_notif_title",
     {u"Vantrel - Test Notifica", u"Vantrel - Test Notification", u"Vantrel - Notificación de prueba", u"Vantrel - Test de notification", u"Vantrel - Testbenachrichtigung"}},
    {u"test_notif_body",
     {u"Le notifiche web di Vantrel funzionano correttamente!", u"Vantrel web notifications are working correctly!", u"¡Las notificaciones web de Vantrel funcionan correctamente!", u"Les notifications web de Vantrel fonctionnent correctement !", u"Vantrel Web-Benachrichtigungen funktionieren korrekt!"}},
    {u"test_notif_web",
     {u"Inviata (Web)!", u"Sent (Web)!", u"¡Enviada (Web)!", u"Envoyée (Web) !", u"Gesendet (Web)!"}},
    {u"test_notif_enable",
     {u"Abilita notifiche browser!", u"Enable browser notifications!", u"¡Activa las notificaciones del navegador!", u"Activez les notifications du navigateur !", u"Browser-Benachrichtigungen aktivieren!"}},
    {u"test_notif_unsupported",
     {u"Ambiente non supportato", u"Environment unsupported", u"Entorno no compatible", u"Environnement non pris en charge", u"Umgebung nicht unterstützt"}},
    {u"test_notif_error",
     {u"Errore invio", u"Send error", u"Error al enviar", u"Erreur d’envoi", u"Fehler beim Senden"}},
    {u"enable_notif_banner",
     {u"Abilita Notifiche Scadenze", u"Enable Due Notifications", u"Activar avisos de vencimiento", u"Activer les notifications d’échéance", u"Fälligkeitsbenachrichtigungen aktivieren"}},
    {u"add_task_placeholder",
     {u"Aggiungi un'attività (es: domani alle 15:20 appuntamento con valtorio)...", u"Add a task (e.g.: tomorrow at 3:20pm meeting with valtorio)...", u"Añadir una tarea (ej: mañana a las 15:20 reunión con valtorio)...", u"Ajouter une tâche (ex: demain à 15:20 rendez-vous avec valtorio)...", u"Aufgabe hinzufügen (z.B.: morgen um 15:20 treffen mit valtorio)..."}},
    {u"no_priority",
     {u"Nessuna Priorità", u"No Priority", u"Sin prioridad", u"Aucune priorité", u"Keine Priorität"}},
    {u"priority_low",
     {u"Bassa (Blu)", u"Low (Blue)", u"Baja (Azul)", u"Faible (Bleu)", u"Niedrig (Blau)"}},
    {u"priority_medium",
     {u"Media (Arancione)", u"Medium (Orange)", u"Media (Naranja)", u"Moyenne (Orange)", u"Mittel (Orange)"}},
    {u"priority_high",
     {u"Alta (Rosso)", u"High (Red)", u"Alta (Rojo)", u"Haute (Rouge)", u"Hoch (Rot)"}},
    {u"completed",
     {u"Completati", u"Completed", u"Completadas", u"Terminées", u"Erledigt"}},
    {u"repeat_until",
     {u"Fino al", u"Until", u"Hasta el", u"Jusqu’au", u"Bis zum"}},
    {u"repeat_every",
     {u"Ogni", u"Every", u"Cada", u"Chaque", u"Alle"}},
    {u"days",
     {u"giorni", u"days", u"días", u"jours", u"Tage"}},
    {u"weeks",
     {u"settimane", u"weeks", u"semanas", u"semaines", u"Wochen"}},
    {u"months",
     {u"mesi", u"months", u"meses", u"mois", u"Monate"}},
    {u"recurrence_none",
     {u"Non si ripete", u"Does not repeat", u"No se repite", u"Ne se répète pas", u"Wiederholt sich nicht"}},
    {u"recurrence_daily",
     {u"Quotidiana", u"Daily", u"Diaria", u"Quotidienne", u"Täglich"}},
    {u"recurrence_weekly",
     {u"Settimanale", u"Weekly", u"Semanal", u"Hebdomadaire", u"Wöchentlich"}},
    {u"recurrence_monthly",
     {u"Mensile", u"Monthly", u"Mensual", u"Mensuelle", u"Monatlich"}},
    {u"recurrence_weekdays",
     {u"Ogni giorno feriale", u"Every weekday", u"Cada día laborable", u"Chaque jour ouvrable", u"Jeden Wochentag"}},
    {u"recurrence_custom",
     {u"Personalizzata", u"Custom", u"Personalizada", u"Personnalisée", u"Benutzerdefiniert"}},
    {u"overdue",
     {u"Scaduto", u"Overdue", u"Vencido", u"En retard", u"Überfällig"}},
    {u"show_completed",
     {u"Mostra completati", u"Show completed", u"Mostrar completadas", u"Afficher les tâches terminées", u"Erledigte anzeigen"}},
    {u"hide_completed",
     {u"Nascondi completati", u"Hide completed", u"Ocultar completadas", u"Masquer les tâches terminées", u"Erledigte ausblenden"}},
    {u"task_count_singular",
     {u"attività", u"task", u"tarea", u"tâche", u"Aufgabe"}},
    {u"task_count_plural",
     {u"attività", u"tasks", u"tareas", u"tâches", u"Aufgaben"}},
    {u"no_tasks",
     {u"Nessuna attività in questa lista", u"No tasks in this list", u"No hay tareas en esta lista", u"Aucune tâche dans cette liste", u"Keine Aufgaben in dieser Liste"}},
    {u"no_tasks_completed",
     {u"Nessuna attività completata", u"No completed tasks", u"No hay tareas completadas", u"Aucune tâche terminée", u"Keine erledigten Aufgaben"}},
    {u"no_tasks_completed_desc",
     {u"Le attività completate appariranno qui.", u"Completed tasks will appear here.", u"Las tareas completadas aparecerán aquí.", u"Les tâches terminées apparaîtront ici.", u"Erledigte Aufgaben erscheinen hier."}},
    {u"no_tasks_pending_desc",
     {u"Tutto fatto! Goditi la giornata.", u"All done! Enjoy your day.", u"¡Todo listo! Disfruta del día.", u"Tout est fait ! Profitez de votre journée.", u"Alles erledigt! Genieß deinen Tag."}},
    {u"priority_label_none",
     {u"Nessuna", u"None", u"Ninguna", u"Aucune", u"Keine"}},
    {u"priority_label_low",
     {u"Bassa", u"Low", u"Baja", u"Faible", u"Niedrig"}},
    {u"priority_label_med",
     {u"Media", u"Medium", u"Media", u"Moyenne", u"Mittel"}},
    {u"priority_label_high",
     {u"Alta", u"High", u"Alta", u"Haute", u"Hoch"}},
    {u"task_details",
     {u"Dettagli Attività", u"Task Details", u"Detalles de la tarea", u"Détails de la tâche", u"Aufgabendetails"}},
    {u"add_notes",
     {u"Aggiungi note o descrizione...", u"Add notes or description...", u"Añadir notas o una descripción...", u"Ajouter des notes ou une description...", u"Notizen oder Beschreibung hinzufügen..."}},
    {u"subtasks",
     {u"Sottoattività", u"Subtasks", u"Subtareas", u"Sous-tâches", u"Unteraufgaben"}},
    {u"add_subtask_placeholder",
     {u"Aggiungi una sottoattività...", u"Add a subtask...", u"Añadir una subtarea...", u"Ajouter une sous-tâche...", u"Unteraufgabe hinzufügen..."}},
    {u"delete_task",
     {u"Elimina Attività", u"Delete Task", u"Eliminar tarea", u"Supprimer la tâche", u"Aufgabe löschen"}},
    {u"due_date",
     {u"Scadenza", u"Due Date", u"Fecha de vencimiento", u"Échéance", u"Fälligkeitsdatum"}},
    {u"priority",
     {u"Priorità", u"Priority", u"Prioridad", u"Priorité", u"Priorität"}},
    {u"project",
     {u"Progetto", u"Project", u"Proyecto", u"Projet", u"Projekt"}},
    {u"recurrence",
     {u"Ripetizione", u"Recurrence", u"Repetición", u"Répétition", u"Wiederholung"}},
    {u"repeat_every_days_custom",
     {u"Ogni quanti giorni", u"Every how many days", u"Cada cuántos días", u"Intervalle en jours", u"Intervall in Tagen"}},
    {u"repeat_until_detail",
     {u"Ripeti fino al", u"Repeat until", u"Repetir hasta el", u"Répéter jusqu’au", u"Wiederholen bis zum"}},
    {u"edit",
     {u"Modifica", u"Edit", u"Editar", u"Modifier", u"Bearbeiten"}},
    {u"preview",
     {u"Anteprima", u"Preview", u"Vista previa", u"Aperçu", u"Vorschau"}},
    {u"attachments",
     {u"Allegati", u"Attachments", u"Archivos adjuntos", u"Pièces jointes", u"Anhänge"}},
    {u"add_attachment",
     {u"Aggiungi allegato", u"Add attachment", u"Añadir archivo adjunto", u"Ajouter une pièce jointe", u"Anhang hinzufügen"}},
    {u"no_attachments",
     {u"Nessun allegato", u"No attachments", u"Sin archivos adjuntos", u"Aucune pièce jointe", u"Keine Anhänge"}},
    {u"max_file_size_info",
     {u"Trascina e rilascia i file qui per caricarli (Max 2MB)", u"Drag & drop files here to upload (Max 2MB)", u"Arrastra y suelta archivos aquí para subirlos (máx. 2 MB)", u"Glissez-déposez des fichiers ici pour les ajouter (2 Mo max.)", u"Dateien zum Hochladen hierher ziehen (max. 2 MB)"}},
    {u"new_subproject_placeholder",
     {u"Nuovo sottoprogetto...", u"New subproject...", u"Nuevo subproyecto...", u"Nouveau sous-projet...", u"Neues Unterprojekt..."}},
    {u"work_mode",
     {u"Sessione di Lavoro", u"Work Session", u"Sesión de Trabajo", u"Session de travail", u"Arbeitssitzung"}},
    {u"short_break",
     {u"Pausa Breve", u"Short Break", u"Pausa Corta", u"Pause courte", u"Kurze Pause"}},
    {u"long_break",
     {u"Pausa Lunga", u"Long Break", u"Pausa Larga", u"Pause longue", u"Lange Pause"}},
    {u"start",
     {u"Avvia", u"Start", u"Iniciar", u"Démarrer", u"Starten"}},
    {u"pause",
     {u"Pausa", u"Pause", u"Pausa", u"Pause", u"Pause"}},
    {u"reset",
     {u"Azzera", u"Reset", u"Restablecer", u"Réinitialiser", u"Zurücksetzen"}},
    {u"pomodoro_completed_title",
     {u"Pomodoro Completato!", u"Pomodoro Completed!", u"¡Pomodoro completado!", u"Pomodoro terminé !", u"Pomodoro abgeschlossen!"}},
    {u"pomodoro_completed_body",
     {u"Ottimo lavoro! Ora fai una pausa.", u"Great job! Now take a break.", u"¡Buen trabajo! Ahora tómate un descanso.", u"Beau travail ! Faites maintenant une pause.", u"Gute Arbeit! Mach jetzt eine Pause."}},
    {u"break_completed_title",
     {u"Pausa Terminata!", u"Break Over!", u"¡Fin del descanso!", u"Pause terminée !", u"Pause vorbei!"}},
    {u"break_completed_body",
     {u"È ora di tornare al lavoro!", u"Time to get back to work!", u"¡Es hora de volver al trabajo!", u"Il est temps de se remettre au travail !", u"Zeit, wieder an die Arbeit zu gehen!"}},
    {u"monthly",
     {u"Mensile", u"Monthly", u"Mensual", u"Mensuel", u"Monatlich"}},
    {u"weekly",
     {u"Settimanale", u"Weekly", u"Semanal", u"Hebdomadaire", u"Wöchentlich"}},
    {u"daily",
     {u"Giornaliero", u"Daily", u"Diario", u"Quotidien", u"Täglich"}},
    {u"all_day",
     {u"Tutto il giorno", u"All Day", u"Todo el día", u"Toute la journée", u"Ganztägig"}},
    {u"add_quick_task_placeholder",
     {u"Aggiungi un'attività veloce...", u"Add a quick task...", u"Añadir una tarea rápida...", u"Ajouter une tâche rapide...", u"Schnellaufgabe hinzufügen..."}},
    {u"next_month",
     {u"Mese successivo", u"Next month", u"Mes siguiente", u"Mois suivant", u"Nächster Monat"}},
    {u"prev_month",
     {u"Mese precedente", u"Previous month", u"Mes anterior", u"Mois précédent", u"Vorheriger Monat"}},
    {u"january",
     {u"Gennaio", u"January", u"Enero", u"Janvier", u"Januar"}},
    {u"february",
     {u"Febbraio", u"February", u"Febrero", u"Février", u"Februar"}},
    {u"march",
     {u"Marzo", u"March", u"Marzo", u"Mars", u"März"}},
    {u"april",
     {u"Aprile", u"April", u"Abril", u"Avril", u"April"}},
    {u"may",
     {u"Maggio", u"May", u"Mayo", u"Mai", u"Mai"}},
    {u"june",
     {u"Giugno", u"June", u"Junio", u"Juin", u"Juni"}},
    {u"july",
     {u"Luglio", u"July", u"Julio", u"Juillet", u"Juli"}},
    {u"august",
     {u"Agosto", u"August", u"Agosto", u"Août", u"August"}},
    {u"september",
     {u"Settembre", u"September", u"Septiembre", u"Septembre", u"September"}},
    {u"october",
     {u"Ottobre", u"October", u"Octubre", u"Octobre", u"Oktober"}},
    {u"november",
     {u"Novembre", u"November", u"Noviembre", u"Novembre", u"November"}},
    {u"december",
     {u"Dicembre", u"December", u"Diciembre", u"Décembre", u"Dezember"}},
    {u"mon",
     {u"Lun", u"Mon", u"Lun", u"Lun", u"Mo"}},
    {u"tue",
     {u"Mar", u"Tue", u"Mar", u"Mar", u"Di"}},
    {u"wed",
     {u"Mer", u"Wed", u"Mié", u"Mer", u"Mi"}},
    {u"thu",
     {u"Gio", u"Thu", u"Jue", u"Jeu", u"Do"}},
    {u"fri",
     {u"Ven", u"Fri", u"Vie", u"Ven", u"Fr"}},
    {u"sat",
     {u"Sab", u"Sat", u"Sáb", u"Sam", u"Sa"}},
    {u"sun",
     {u"Dom", u"Sun", u"Dom", u"Dim", u"So"}},
    {u"quick_add_title",
     {u"Aggiungi Attività Rapida", u"Quick Add Task", u"Añadir tarea rápida", u"Ajout rapide de tâche", u"Aufgabe schnell hinzufügen"}},
    {u"shortcut_hint",
     {u"Premi Esc per chiudere", u"Press Esc to close", u"Pulsa Esc para cerrar", u"Appuyez sur Échap pour fermer", u"Zum Schließen Esc drücken"}},
    {u"loading",
     {u"Caricamento Vantrel...", u"Loading Vantrel...", u"Cargando Vantrel...", u"Chargement de Vantrel...", u"Lade Vantrel..."}},
    {u"login_google",
     {u"Accedi con Google", u"Sign in with Google", u"Iniciar sesión con Google", u"Se connecter avec Google", u"Mit Google anmelden"}},
    {u"logout",
     {u"Esci", u"Sign out", u"Cerrar sesión", u"Se déconnecter", u"Abmelden"}},
    {u"syncing",
     {u"Sincronizzazione...", u"Syncing...", u"Sincronizando...", u"Synchronisation...", u"Synchronisierung..."}},
    {u"sync_now",
     {u"Sincronizza ora", u"Sync now", u"Sincronizar ahora", u"Synchroniser maintenant", u"Jetzt synchronisieren"}},
    {u"last_sync",
     {u"Ultimo sync: ", u"Last sync: ", u"Último sync: ", u"Dernière synchro : ", u"Letzte Synchronisierung: "}},
    {u"sync_error",
     {u"Errore di sincronizzazione", u"Sync error", u"Error de sincronización", u"Erreur de synchronisation", u"Synchronisierungsfehler"}},
    {u"login_required",
     {u"Accesso richiesto per sincronizzare", u"Login required to sync", u"Inicia sesión para sincronizar", u"Connexion requise pour synchroniser", u"Anmeldung zum Synchronisieren erforderlich"}},
    {u"sync_success",
     {u"Sincronizzazione completata!", u"Sync completed!", u"¡Sincronización completada!", u"Synchronisation terminée !", u"Synchronisierung abgeschlossen!"}},
    {u"export_data",
     {u"Esporta i tuoi Dati (Data Act)", u"Export Your Data (Data Act)", u"Exporta tus datos (Data Act)", u"Exportez vos données (Data Act)", u"Deine Daten exportieren (Data Act)"}},
    {u"privacy_compliance",
     {u"Privacy & Conformità", u"Privacy & Compliance", u"Privacidad y cumplimiento", u"Confidentialité et conformité", u"Datenschutz & Compliance"}},
    {u"reminders",
     {u"Notifiche", u"Reminders", u"Recordatorios", u"Rappels", u"Erinnerungen"}},
    {u"reminder_none",
     {u"Nessuna", u"None", u"Ninguno", u"Aucun", u"Keine"}},
    {u"reminder_exact",
     {u"All'ora esatta", u"At exact time", u"A la hora exacta", u"À l’heure exacte", u"Zur exakten Zeit"}},
    {u"reminder_5m",
     {u"5 minuti in anticipo", u"5 minutes early", u"5 minutos antes", u"5 minutes avant", u"5 Minuten vorher"}},
    {u"reminder_30m",
     {u"30 minuti in anticipo", u"30 minutes early", u"30 minutos antes", u"30 minutes avant", u"30 Minuten vorher"}},
    {u"reminder_1h",
     {u"1 ora in anticipo", u"1 hour early", u"1 hora antes", u"1 heure avant", u"1 Stunde vorher"}},
    {u"reminder_1d",
     {u"1 giorno in anticipo", u"1 day early", u"1 día antes", u"1 jour avant", u"1 Tag vorher"}},
    {u"confirm_delete_title",
     {u"Conferma eliminazione", u"Confirm Deletion", u"Confirmar eliminación", u"Confirmer la suppression", u"Löschen bestätigen"}},
    {u"confirm_delete_task",
     {u"Sei sicuro di voler eliminare questa attività?", u"Are you sure you want to delete this task?", u"¿Estás seguro de que deseas eliminar esta tarea?", u"Êtes-vous sûr de vouloir supprimer cette tâche ?", u"Möchtest du diese Aufgabe wirklich löschen?"}},
    {u"confirm_delete_project",
     {u"Sei sicuro di voler eliminare questo progetto? Tutti i suoi sottoprogetti verranno rimossi e le attività associate verranno spostate nella cartella Inbox.", u"Are you sure you want to delete this project? All of its subprojects will be removed and associated tasks will be moved to the Inbox.", u"¿Estás seguro de que deseas eliminar este proyecto? Se eliminarán todos sus subproyectos y las tareas asociadas se moverán a la Bandeja de Entrada.", u"Êtes-vous sûr de vouloir supprimer ce projet ? Tous ses sous-projets seront supprimés et les tâches associées seront déplacées vers la Boîte de réception.", u"Möchtest du dieses Projekt wirklich löschen? Alle Unterprojekte werden entfernt und zugeordnete Aufgaben in den Posteingang verschoben."}},
    {u"confirm_delete_tag",
     {u"Sei sicuro di voler eliminare questo tag?", u"Are you sure you want to delete this tag?", u"¿Estás seguro de que deseas eliminar esta etiqueta?", u"Êtes-vous sûr de vouloir supprimer cette étiquette ?", u"Möchtest du dieses Tag wirklich löschen?"}},
    {u"confirm_delete_subtask",
     {u"Sei sicuro di voler eliminare questa sottoattività?", u"Are you sure you want to delete this subtask?", u"¿Estás seguro de que deseas eliminar esta subtarea?", u"Êtes-vous sûr de vouloir supprimer cette sous-tâche ?", u"Möchtest du diese Unteraufgabe wirklich löschen?"}},
    {u"confirm_delete_attachment",
     {u"Sei sicuro di voler eliminare questo allegato?", u"Are you sure you want to delete this attachment?", u"¿Estás seguro de que deseas eliminar este archivo adjunto?", u"Êtes-vous sûr de vouloir supprimer cette pièce jointe ?", u"Möchtest du diesen Anhang wirklich löschen?"}},
    {u"confirm",
     {u"Conferma", u"Confirm", u"Confirmar", u"Confirmer", u"Bestätigen"}},
    {u"cancel",
     {u"Annulla", u"Cancel", u"Cancelar", u"Annuler", u"Abbrechen"}},
    {u"quick_add_placeholder",
     {u"Cosa devi fare? (es: domani alle 15:20 appuntamento con valtorio)...", u"What do you need to do? (e.g.: tomorrow at 3:20pm meeting with valtorio)", u"¿Qué tienes que hacer? (ej: mañana a las 15:20 reunión con valtorio)", u"Qu’avez-vous à faire ? (ex: demain à 15:20 rendez-vous avec valtorio)", u"Was musst du tun? (z.B.: morgen um 15:20 treffen mit valtorio)"}},
    {u"detected",
     {u"Rilevato:", u"Detected:", u"Detectado:", u"Détecté :", u"Erkannt:"}},
    {u"save",
     {u"Salva", u"Save", u"Guardar", u"Enregistrer", u"Speichern"}},
    {u"file_size_error",
     {u"La dimensione del file deve essere inferiore a 2MB", u"File size must be less than 2MB", u"El archivo debe ocupar menos de 2 MB", u"La taille du fichier doit être inférieure à 2 Mo", u"Die Datei muss kleiner als 2 MB sein"}},
    {u"task_title_placeholder",
     {u"Titolo attività", u"Task Title", u"Título de la tarea", u"Titre de la tâche", u"Aufgabentitel"}},
    {u"time",
     {u"Orario", u"Time", u"Hora", u"Heure", u"Uhrzeit"}},
    {u"notes_label",
     {u"Note", u"Notes", u"Notas", u"Notes", u"Notizen"}},
    {u"add",
     {u"Aggiungi", u"Add", u"Añadir", u"Ajouter", u"Hinzufügen"}},
    {u"delete",
     {u"Elimina", u"Delete", u"Eliminar", u"Supprimer", u"Löschen"}},
    {u"focus_pomodoro",
     {u"Focus Pomodoro", u"Focus Pomodoro", u"Enfoque Pomodoro", u"Focus Pomodoro", u"Fokus Pomodoro"}},
    {u"drop_files_here",
     {u"Trascina i file qui", u"Drop files here", u"Suelta los archivos aquí", u"Déposez les fichiers ici", u"Dateien hier ablegen"}},
    {u"supported_file_types_info",
     {u"Immagini, PDF, Testo (Max 2MB)", u"Images, PDFs, Text (Max 2MB)", u"Imágenes, PDF, texto (máx. 2 MB)", u"Images, PDF, texte (2 Mo max.)", u"Bilder, PDFs, Text (max. 2 MB)"}},
    {u"pomodoro_status_focusing",
     {u"Focusing", u"Focusing", u"Enfoque", u"Concentration", u"Fokus"}},
    {u"pomodoro_status_break",
     {u"Pausa", u"Break", u"Descanso", u"Pause", u"Pause"}},
    {u"pomodoro_status_paused",
     {u"Pausa", u"Paused", u"Pausado", u"En pause", u"Pausiert"}},
    {u"pomodoro_status_ready",
     {u"Pronto", u"Ready", u"Listo", u"Prêt", u"Bereit"}},
    {u"associated_task",
     {u"Task Associato", u"Associated Task", u"Tarea asociada", u"Tâche associée", u"Verknüpfte Aufgabe"}},
    {u"completed_pomodoros",
     {u"Pomodori completati", u"Completed pomodoros", u"Pomodoros completados", u"Pomodoros complétés", u"Abgeschlossene Pomodoros"}},
    {u"no_task_associated",
     {u"Nessun task associato a questa sessione.", u"No task associated with this session.", u"Ninguna tarea asociada a esta sesión.", u"Aucune tâche associée à cette session.", u"Keine Aufgabe mit dieser Sitzung verknüpft."}},
    {u"pomodoro_global_increment_info",
     {u"Il completamento incrementerà i pomodori globali.", u"Completion will increment global pomodoros.", u"La finalización incrementará los pomodoros globales.", u"La fin de la session incrémentera les pomodoros globaux.", u"Das Abschließen erhöht die globalen Pomodoros."}},
    {u"lists",
     {u"Liste", u"Lists", u"Listas", u"Listes", u"Listen"}},
    {u"free",
     {u"Libero", u"Free", u"Libre", u"Libre", u"Frei"}},
    {u"no_all_day_tasks",
     {u"Nessun task programmato per tutto il giorno.", u"No all-day tasks.", u"No hay tareas para todo el día.", u"Aucune tâche sur toute la journée.", u"Keine ganztägigen Aufgaben."}},
    {u"free_slot",
     {u"Fascia Libera", u"Free Slot", u"Franja libre", u"Créneau libre", u"Freies Zeitfenster"}},
    {u"day_details",
     {u"Dettagli Giorno", u"Day Details", u"Detalles del día", u"Détails du jour", u"Tagesdetails"}},
    {u"no_tasks_scheduled",
     {u"Nessun task in programma per oggi.", u"No tasks scheduled for this day.", u"No hay tareas programadas para este día.", u"Aucune tâche prévue ce jour-là.", u"Keine Aufgaben für diesen Tag geplant."}},
    {u"more",
     {u"altri", u"more", u"más", u"autres", u"weitere"}},
    {u"clear",
     {u"Rimuovi", u"Clear", u"Borrar", u"Effacer", u"Löschen"}},
    {u"invalid_date",
     {u"Data non valida (YYYY-MM-DD)", u"Not a valid date (YYYY-MM-DD)", u"Fecha no válida (YYYY-MM-DD)", u"Date non valide (YYYY-MM-DD)", u"Kein gültiges Datum (YYYY-MM-DD)"}},
    {u"invalid_time",
     {u"Ora non valida (00:00-23:59)", u"Not a valid time (00:00-23:59)", u"Hora no válida (00:00-23:59)", u"Heure non valide (00:00-23:59)", u"Keine gültige Uhrzeit (00:00-23:59)"}},
    {u"all_tasks_completed",
     {u"Tutti i task completati! Ottimo lavoro.", u"All tasks completed! Great job.", u"¡Todas las tareas completadas! Buen trabajo.", u"Toutes les tâches sont terminées ! Beau travail.", u"Alle Aufgaben erledigt! Gute Arbeit."}},
};
// clang-format on

// Built once: keys resolve through one hash to a row; the texts point at the
// literals above, so no text is copied.
struct Catalogue {
    // Gives the row number that is valid in keys and in every column of texts. With "today" first
    // in the table its row is 0, and "calendar", the sixth entry, has row 5.
    QHash<QString, int> rowOfKey;
    // Keeps the keys in table order, which the hash does not preserve. catalogueKeys() hands out
    // this list.
    QStringList keys;
    // Indexed by language first and row second, the other way round from Message: the English text
    // for "calendar" is messages[5].texts[1] in the table and texts[1].at(5) here.
    std::array<QList<QString>, languageCount> texts;

    // Fills the three members in a single pass over the table, so that they agree on row numbers.
    // Nothing changes them afterwards, which is what lets the lookups use at() with a row from the
    // hash without checking the range again.
    Catalogue() {
        // Taken from the table itself, so adding a message needs no count to be updated. The cast
        // to int matches the value type of rowOfKey.
        const int rows = int(std::size(messages));
        // The final size is known, so space is set aside once instead of the hash and the lists
        // growing repeatedly while the rows are added.
        rowOfKey.reserve(rows);
        keys.reserve(rows);
        // The reference matters: a plain auto would reserve space in a copy of each list and leave
        // the real columns untouched.
        for (auto &column : texts) column.reserve(rows);
        for (int row = 0; row < rows; ++row) {
            const Message &m = messages[row];
            // Must come before the insert below, which reads this key back as the last element of
            // the list.
            keys.append(raw(m.key));
            // Keys have to be unique in the table. With a repeated key, insert() would replace the
            // earlier row number, so lookups would find only the later row, while keys would still
            // list the name twice.
            rowOfKey.insert(keys.constLast(), row);
            // Each column gets exactly one text per row, even if that text were empty. Skipping an
            // entry would shift all later rows of that language, and a lookup would return the
            // text of a neighbouring message.
            for (int lang = 0; lang < languageCount; ++lang) texts[lang].append(raw(m.texts[lang]));
        }
    }

    // Wraps a literal in a QString without allocating or copying its characters. This is valid
    // only because the literals exist for the whole run of the program; a pointer to a temporary
    // buffer must not be passed in. The pointer must not be null either, since the length is found
    // by reading up to the terminator. Code that modifies a returned string gets its own copy
    // first, so the literal is never written to.
    static QString raw(const char16_t *text) {
        // QChar holds a single 16-bit code unit, the same size as char16_t, which is what the cast
        // relies on. The length counts code units without the terminator, so u"Oggi" gives 4.
        return QString::fromRawData(reinterpret_cast<const QChar *>(text),
                                    static_cast<qsizetype>(std::char_traits<char16_t>::length(text)));
    }
};

// The lookups on the built-in table reach it through this function, so none of them depends on the
// initialization order of globals in other source files.
const Catalogue &catalogue() {
    // Constructed on the first call and reused by later ones. The language guarantees that this
    // happens once even if several threads arrive together, and since the object is const they can
    // then read it without a lock.
    static const Catalogue instance;
    return instance;
}

// Column of a language code; -1 for a code the catalogue does not have.
int languageColumn(QStringView language) {
    // An empty code means that no language was chosen and counts as Italian, not as unknown.
    // catalogueText() wants the opposite and therefore tests for an empty code itself.
    if (language.isEmpty()) return italian;
    for (int lang = 0; lang < languageCount; ++lang) {
        // Compares the whole code, case included: "fr" gives 3, but "FR" and "fr-FR" match nothing
        // and end in -1. A caller holding a full locale name has to reduce it to the bare language
        // code first.
        if (language == QStringView(languageCodes[lang])) return lang;
    }
    // The result is used as an array index, so callers must test for -1 before they use it.
    return -1;
}

// The fallback order shared by translate() and translateWith(): the chosen language, then Italian,
// then the key. An empty text counts as missing, so a translation left blank shows the Italian one
// instead of nothing. If the chosen text is empty and the Italian one is "Oggi", the result is
// "Oggi"; if both are empty, the key "today" itself comes back. The result can be empty only when
// the key is empty too.
QString pickText(const QString &chosen, const QString &italianText, const QString &key) {
    if (!chosen.isEmpty()) return chosen;
    if (!italianText.isEmpty()) return italianText;
    return key;
}

}  // namespace

// Meant for text that will be shown, so a failed lookup still gives something readable. For the
// key "today", the language "de" gives "Heute", while an empty code and the unknown code "pt" both
// give "Oggi". A key that is not in the table comes back unchanged whatever the language. Callers
// that need to know whether a translation exists should use catalogueText() instead.
QString translate(const QString &key, const QString &language) {
    const Catalogue &c = catalogue();
    // A single search answers both whether the key exists and which row it has. The iterator stays
    // valid because the catalogue is not modified after it is built.
    const auto row = c.rowOfKey.constFind(key);
    // Has to come before the iterator is dereferenced below, as the end iterator refers to no row.
    if (row == c.rowOfKey.cend()) return key;
    const int lang = languageColumn(language);
    // The test on lang keeps -1 from being used as an index. An unknown language passes an empty
    // string instead, which pickText() treats as a missing text and replaces with the Italian one.
    return pickText(lang >= 0 ? c.texts[lang].at(*row) : QString(), c.texts[italian].at(*row), key);
}

// Turns a language code into a full locale name with a fixed region for each language. The codes
// are spelled out here and not taken from languageCodes, so a language added to the table also
// needs a line here; without one it would be given the Italian locale.
QString localeForLanguage(const QString &language) {
    if (language == u"en") return QStringLiteral("en-US");
    if (language == u"es") return QStringLiteral("es-ES");
    if (language == u"fr") return QStringLiteral("fr-FR");
    if (language == u"de") return QStringLiteral("de-DE");
    // Covers "it" itself as well as an empty or unknown code, in line with the Italian fallback of
    // translate(). The comparisons above are exact, so passing "en-US" back in also ends here and
    // gives "it-IT".
    return QStringLiteral("it-IT");
}

// Lists the codes in column order, starting with "it". The returned reference points to a static
// list, so it stays valid after the call and callers may keep it without copying.
const QStringList &catalogueLanguages() {
    // The lambda runs only on the first call, when the static is initialized; later calls return
    // the finished list.
    static const QStringList codes = [] {
        QStringList list;
        // Unlike raw(), fromUtf16() copies the characters, so these strings do not depend on the
        // literals. With no length given, it reads up to the terminator.
        for (const char16_t *code : languageCodes) list.append(QString::fromUtf16(code));
        return list;
    }();
    return codes;
}

// Returns the keys in the order of the table, building the catalogue first if this is the earliest
// call. The reference is to the shared instance, so the list is not copied.
const QStringList &catalogueKeys() {
    return catalogue().keys;
}

// The strict counterpart of translate(): it reports what the table holds for exactly this key and
// language, with no fallback. "today" with "es" gives "Hoy", but "today" with "pt" gives an empty
// string where translate() would give "Oggi". That makes a gap in the translations visible to the
// caller instead of hiding it behind Italian.
QString catalogueText(const QString &key, const QString &language) {
    const Catalogue &c = catalogue();
    const auto row = c.rowOfKey.constFind(key);
    const int lang = languageColumn(language);
    // The test for an empty language is needed on its own because languageColumn() maps an empty
    // code to the Italian column, which would otherwise pass as a match. The other two conditions
    // protect the next line from dereferencing the end iterator and from indexing with -1.
    if (row == c.rowOfKey.cend() || lang < 0 || language.isEmpty()) return {};
    return c.texts[lang].at(*row);
}

// Works like translate(), but on tables supplied by the caller, looked up by language code and
// then by key. The built-in messages are not consulted: a key absent from the given tables comes
// back as itself even if the compiled table has a text for it. There is also no check against
// languageCodes, so a code such as "pt" works as soon as the tables contain it.
QString translateWith(const MessageTables &tables, const QString &key, const QString &language) {
    // Only an empty code is replaced by "it". An unknown one is kept as it is, finds no text in
    // the next step and reaches Italian through pickText().
    const QString code = language.isEmpty() ? QStringLiteral("it") : language;
    // A missing language or key must come out of value() as an empty result and not as an error,
    // because pickText() recognizes a gap by its empty string. If the "de" table lacks "today" and
    // the "it" table has "Oggi", the result is "Oggi". Both lookups are made before pickText()
    // runs, even when the first one already succeeds.
    return pickText(tables.value(code).value(key), tables.value(QStringLiteral("it")).value(key), key);
}

}  // namespace vantrel
