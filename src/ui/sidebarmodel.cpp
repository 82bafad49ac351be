/*
 * Turns the store, the cloud account and the product links into what the sidebar shows, and turns
 * its gestures into calls on them. Store signals rerun the refresh methods, which rebuild the
 * counts and the rows of two list models; account texts are computed on each read and announced
 * together by accountChanged. Forms, popovers and rename fields live here as flags and ids that
 * share viewStateChanged. Edits go to the store first, and the form or rename state is reset only
 * once the store has accepted them. Each of the four attached objects may be absent, and the
 * getters then answer with empty or default values.
 */
#include "sidebarmodel.h"

#include "appstore.h"
#include "catalogue.h"
#include "clock.h"
#include "confirmdeletion.h"
#include "dates.h"
#include "listfilter.h"
#include "projecttree.h"
#include "rebind.h"

#include <QHash>
#include <QLoggingCategory>

// Refused store edits are logged under this category; a sign-in without a back end goes to the
// sync one.
Q_LOGGING_CATEGORY(lcSidebar, "vantrel.ui")
Q_LOGGING_CATEGORY(lcSidebarSync, "vantrel.sync")

namespace vantrel {

namespace {

const QString kNoTagColor = QStringLiteral("#9caccb");
const QString kFolderIcon = QStringLiteral("Folder");

QString orDefault(const OptText &v, const QString &fallback) {
    return hasValue(v) ? *v : fallback;
}

}  // namespace

// One pass over the tasks, skipping those with a non-zero status. Inbox counts each open task,
// dated or not; the other counts need a due date. Days are compared as strings, so
// formatLocalDate() and dayOf() must give the same form, one whose text order is also date order.
SmartListCounts smartListCounts(const QList<Task> &tasks, const QDateTime &now) {
    const QString today = formatLocalDate(now.date());
    const QString weekEnd = formatLocalDate(now.date().addDays(7));
    SmartListCounts c;
    for (const Task &t : tasks) {
        if (t.status != 0) continue;
        ++c.inbox;
        if (!hasValue(t.due_date)) continue;
        // If today is the 10th, weekEnd is the 17th. A task due on the 10th counts for both today
        // and week, one due on the 9th for overdue alone, one due on the 17th for week, and one
        // due on the 18th for none of the three.
        const QString day = dayOf(*t.due_date);
        if (day == today) ++c.today;
        if (day < today)
            ++c.overdue;
        else if (day <= weekEnd)
            ++c.week;
    }
    return c;
}

// A running pass wins over any stored time. Otherwise the part after the first ", " is shown: "12
// May, 09:30" gives "09:30", and a text without that separator is shown whole.
QString syncStatusText(bool syncing, const QString &lastSyncedAt, const QString &language) {
    if (syncing) return translate(QStringLiteral("syncing"), language);
    if (lastSyncedAt.isEmpty()) return translate(QStringLiteral("sync_success"), language);
    const QStringList pieces = lastSyncedAt.split(QStringLiteral(", "));
    const QString time = pieces.size() > 1 && !pieces.at(1).isEmpty() ? pieces.at(1) : lastSyncedAt;
    // Label and time are joined directly, so any space between them has to come from the
    // catalogue's text.
    return translate(QStringLiteral("last_sync"), language) + time;
}

// The table is built on the first call and kept. Each entry holds five texts whose positions must
// match catalogueLanguages(), so a new language needs a text in each entry at the same position.
// Some keys are whole phrases because syncProblem() passes the account's reason here as it stands.
QString accountText(const QString &key, const QString &language) {
    // it, en, es, fr, de: the catalogue's order.
    static const QHash<QString, QStringList> texts = {
        {QStringLiteral("not_configured"),
         {QStringLiteral("Sincronizzazione cloud non configurata"),
          QStringLiteral("Cloud sync is not configured"),
          QStringLiteral("La sincronización en la nube no está configurada"),
          QStringLiteral("La synchronisation cloud n'est pas configurée"),
          QStringLiteral("Cloud-Synchronisierung ist nicht eingerichtet")}},
        {QStringLiteral("not_remembered"),
         {QStringLiteral("Nessun portachiavi: l'accesso non verrà ricordato"),
          QStringLiteral("No keychain: the sign-in won't be remembered"),
          QStringLiteral("Sin llavero: la sesión no se recordará"),
          QStringLiteral("Aucun trousseau : la connexion ne sera pas mémorisée"),
          QStringLiteral("Kein Schlüsselbund: Die Anmeldung wird nicht gespeichert")}},
        {QStringLiteral("signing_in"),
         {QStringLiteral("Accesso in corso nel browser..."), QStringLiteral("Signing in in the browser..."),
          QStringLiteral("Iniciando sesión en el navegador..."),
          QStringLiteral("Connexion dans le navigateur..."), QStringLiteral("Anmeldung im Browser...")}},
        {QStringLiteral("cancel"),
         {QStringLiteral("Annulla"), QStringLiteral("Cancel"), QStringLiteral("Cancelar"),
          QStringLiteral("Annuler"), QStringLiteral("Abbrechen")}},
        {QStringLiteral("offline"),
         {QStringLiteral("offline"), QStringLiteral("offline"), QStringLiteral("sin conexión"),
          QStringLiteral("hors ligne"), QStringLiteral("offline")}},
        {QStringLiteral("server error"),
         {QStringLiteral("errore del server"), QStringLiteral("server error"),
          QStringLiteral("error del servidor"), QStringLiteral("erreur du serveur"),
          QStringLiteral("Serverfehler")}},
        {QStringLiteral("not signed in"),
         {QStringLiteral("accesso scaduto"), QStringLiteral("not signed in"),
          QStringLiteral("sesión caducada"), QStringLiteral("session expirée"),
          QStringLiteral("nicht angemeldet")}},
        {QStringLiteral("refused by the server"),
         {QStringLiteral("rifiutata dal server"), QStringLiteral("refused by the server"),
          QStringLiteral("rechazada por el servidor"), QStringLiteral("refusée par le serveur"),
          QStringLiteral("vom Server abgelehnt")}},
        {QStringLiteral("local data could not be read or written"),
         {QStringLiteral("dati locali non leggibili o scrivibili"),
          QStringLiteral("local data could not be read or written"),
          QStringLiteral("no se pudieron leer o escribir los datos locales"),
          QStringLiteral("données locales illisibles ou non enregistrables"),
          QStringLiteral("lokale Daten nicht lesbar oder schreibbar")}},
    };
    const auto it = texts.constFind(key);
    // A reason without an entry is still shown to the user, untranslated.
    if (it == texts.cend()) return key;
    // A language outside the catalogue gives -1 and falls back to position 0, the Italian text. A
    // position past an entry's end would give an empty string from value().
    const qsizetype at = catalogueLanguages().indexOf(language);
    return it->value(at < 0 ? 0 : at);
}

// An address beginning with "anna" gives "AN"; a single character is used alone, and no address
// gives "U".
QString avatarInitials(const QString &email) {
    return email.isEmpty() ? QStringLiteral("U") : email.left(2).toUpper();
}

// The role names must match the keys of the rows built in refreshProjects() and refreshTags().
// Both models are made once and stay for the object's life, as their properties are CONSTANT; a
// refresh replaces only their rows.
SidebarModel::SidebarModel(QObject *parent)
    : QObject(parent),
      m_projects(new RowListModel({"projectId", "name", "color", "count", "isSub"}, this)),
      m_tags(new RowListModel({"tagId", "name", "color", "selected"}, this)),
      m_newProjectColor(palette().constFirst()),
      m_newTagColor(palette().constFirst()),
      m_subProjectColor(palette().constFirst()) {}

// Also accepts null: the refreshes below then give zero counts and empty lists.
void SidebarModel::setStore(AppStore *store) {
    if (!rebind(m_store, store, this)) return;
    if (m_store) {
        // Tasks feed two things, the smart lists' counts and the open count beside each project.
        connect(m_store, &AppStore::tasksChanged, this, [this] {
            refreshCounts();
            refreshProjects();
        });
        connect(m_store, &AppStore::projectsChanged, this, &SidebarModel::refreshProjects);
        connect(m_store, &AppStore::tagsChanged, this, &SidebarModel::refreshTags);
        // The tag rows carry a selected flag, so they are rebuilt before the change of filter is
        // passed on.
        connect(m_store, &AppStore::activeFilterChanged, this, [this] {
            refreshTags();
            Q_EMIT activeFilterChanged();
        });
        // Signal connected to signal: any of these makes QML read all the account properties
        // again. Language is among them because the status line and notes are translated on read.
        // The braced list works only while these signals share one signature.
        for (auto sig : {&AppStore::userChanged, &AppStore::isSyncingChanged, &AppStore::lastSyncedAtChanged,
                         &AppStore::languageChanged})
            connect(m_store, sig, this, &SidebarModel::accountChanged);
    }
    refreshCounts();
    refreshProjects();
    refreshTags();
    Q_EMIT storeChanged();
    Q_EMIT activeFilterChanged();
    Q_EMIT accountChanged();
}

void SidebarModel::setHost(HostServices *host) {
    if (!rebind(m_host, host, this)) return;
    Q_EMIT hostChanged();
}

QString SidebarModel::activeFilter() const {
    return m_store ? m_store->activeFilter() : QString();
}

// The first colour is also the default for new projects and tags, and for projects that have none,
// so reordering the list changes those defaults.
QStringList SidebarModel::palette() {
    return {QStringLiteral("#3b82f6"), QStringLiteral("#10b981"), QStringLiteral("#f59e0b"),
            QStringLiteral("#ef4444"), QStringLiteral("#8b5cf6"), QStringLiteral("#ec4899"),
            QStringLiteral("#06b6d4"), QStringLiteral("#6b7280")};
}

void SidebarModel::refreshCounts() {
    const SmartListCounts c =
        m_store ? smartListCounts(m_store->tasks(), m_store->clock().now()) : SmartListCounts{};
    // Many task edits leave the counts as they were; QML then hears nothing.
    if (c == m_counts) return;
    m_counts = c;
    Q_EMIT countsChanged();
}

// Open tasks are first counted by project id, then looked up for each row of the tree. A parent's
// count leaves out its sub-projects: two open tasks in the parent and one in the child show as 2
// and 1, not 3.
void SidebarModel::refreshProjects() {
    QList<QVariantMap> rows;
    if (m_store) {
        QHash<QString, int> open;
        for (const Task &t : m_store->tasks()) {
            if (t.status == 0 && hasValue(t.project_id)) ++open[*t.project_id];
        }
        for (const ProjectTreeRow &r : sidebarProjectTree(m_store->projects())) {
            rows.append({{QStringLiteral("id"), r.project.id},
                         {QStringLiteral("projectId"), r.project.id},
                         {QStringLiteral("name"), r.project.name},
                         {QStringLiteral("color"), orDefault(r.project.color, palette().constFirst())},
                         {QStringLiteral("count"), open.value(r.project.id)},
                         {QStringLiteral("isSub"), r.isSub}});
        }
    }
    m_projects->setRows(std::move(rows));
}

// The selected flag is a snapshot of the filter at this moment, so a change of filter needs
// another run.
void SidebarModel::refreshTags() {
    QList<QVariantMap> rows;
    if (m_store) {
        const ListFilter &filter = m_store->listFilter();
        for (const Tag &t : m_store->tags()) {
            rows.append({{QStringLiteral("id"), t.id},
                         {QStringLiteral("tagId"), t.id},
                         {QStringLiteral("name"), t.name},
                         {QStringLiteral("color"), orDefault(t.color, kNoTagColor)},
                         {QStringLiteral("selected"), filter.isTag(t.id)}});
        }
    }
    m_tags->setRows(std::move(rows));
}

// The early return keeps a binding that writes the same colour back from setting off another round
// of signals. The other colour setters follow the same rule.
void SidebarModel::setNewProjectColor(const QString &c) {
    if (m_newProjectColor == c) return;
    m_newProjectColor = c;
    Q_EMIT viewStateChanged();
}

void SidebarModel::setNewTagColor(const QString &c) {
    if (m_newTagColor == c) return;
    m_newTagColor = c;
    Q_EMIT viewStateChanged();
}

void SidebarModel::setSubProjectColor(const QString &c) {
    if (m_subProjectColor == c) return;
    m_subProjectColor = c;
    Q_EMIT viewStateChanged();
}

// choiceMade is sent even if the filter was already active, so choosing the open list again still
// closes the drawer.
void SidebarModel::select(const QString &filter) {
    if (!m_store) return;
    m_store->selectList(filter);
    Q_EMIT choiceMade();
}

// The id is wrapped in ListFilter's text form, so tags take the same path as the other lists.
void SidebarModel::selectTag(const QString &tagId) {
    select(ListFilter::tag(tagId).format());
}

// Closing the form this way keeps the chosen colour; only a successful submit sets it back to the
// default.
void SidebarModel::toggleNewProjectForm() {
    m_newProjectFormOpen = !m_newProjectFormOpen;
    Q_EMIT viewStateChanged();
}

// False means nothing was created: the name was blank, there is no store, or the store refused.
// The form and its colour then stay as they are for another try.
bool SidebarModel::submitNewProject(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_store) return false;
    const auto added = m_store->addProject(trimmed, m_newProjectColor, kFolderIcon);
    if (!added.ok()) {
        qCWarning(lcSidebar) << "Failed to add project:" << added.error();
        return false;
    }
    m_newProjectFormOpen = false;
    m_newProjectColor = palette().constFirst();
    Q_EMIT viewStateChanged();
    return true;
}

// m_subProjectOwner is both the parent's id and the open flag, with empty meaning closed, so at
// most one such form is open. The same id again closes it; another id moves the form there and
// starts from that parent's colour.
void SidebarModel::toggleSubProjectForm(const QString &parentId) {
    if (m_subProjectOwner == parentId) {
        m_subProjectOwner.clear();
    } else {
        m_subProjectOwner = parentId;
        const Project *parent = m_store ? m_store->findProject(parentId) : nullptr;
        m_subProjectColor =
            parent ? orDefault(parent->color, palette().constFirst()) : palette().constFirst();
    }
    Q_EMIT viewStateChanged();
}

bool SidebarModel::submitSubProject(const QString &name) {
    const QString trimmed = name.trimmed();
    // An empty owner means the form is closed. Without this check the project would be added with
    // no parent id.
    if (trimmed.isEmpty() || !m_store || m_subProjectOwner.isEmpty()) return false;
    const auto added = m_store->addProject(trimmed, m_subProjectColor, kFolderIcon, m_subProjectOwner);
    if (!added.ok()) {
        qCWarning(lcSidebar) << "Failed to add sub-project:" << added.error();
        return false;
    }
    m_subProjectOwner.clear();
    m_subProjectColor = palette().constFirst();
    Q_EMIT viewStateChanged();
    return true;
}

void SidebarModel::toggleNewTagForm() {
    m_newTagFormOpen = !m_newTagFormOpen;
    Q_EMIT viewStateChanged();
}

bool SidebarModel::submitNewTag(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || !m_store) return false;
    const auto added = m_store->addTag(trimmed, m_newTagColor);
    if (!added.ok()) {
        qCWarning(lcSidebar) << "Failed to add tag:" << added.error();
        return false;
    }
    m_newTagFormOpen = false;
    m_newTagColor = palette().constFirst();
    Q_EMIT viewStateChanged();
    return true;
}

// One id serves as the open flag: the same id closes the popover, another moves it. Projects and
// tags keep separate ids, so opening one kind does not close the other.
void SidebarModel::toggleProjectColorPopover(const QString &id) {
    m_projectColorPopover = m_projectColorPopover == id ? QString() : id;
    Q_EMIT viewStateChanged();
}

// A copy of the whole record is changed and sent back, so its other fields keep their values. The
// popover closes even when the project is gone or the update fails, unlike a rename, which stays
// open after a failure.
void SidebarModel::chooseProjectColor(const QString &id, const QString &color) {
    if (const Project *p = m_store ? m_store->findProject(id) : nullptr) {
        Project changed = *p;
        changed.color = color;
        if (const Status st = m_store->updateProject(changed); !st.ok())
            qCWarning(lcSidebar) << "Failed to recolour project:" << st.error();
    }
    m_projectColorPopover.clear();
    Q_EMIT viewStateChanged();
}

void SidebarModel::toggleTagColorPopover(const QString &id) {
    m_tagColorPopover = m_tagColorPopover == id ? QString() : id;
    Q_EMIT viewStateChanged();
}

void SidebarModel::chooseTagColor(const QString &id, const QString &color) {
    if (const Tag *t = m_store ? m_store->findTag(id) : nullptr) {
        Tag changed = *t;
        changed.color = color;
        if (const Status st = m_store->updateTag(changed); !st.ok())
            qCWarning(lcSidebar) << "Failed to recolour tag:" << st.error();
    }
    m_tagColorPopover.clear();
    Q_EMIT viewStateChanged();
}

// Starting on another project replaces the id, and a later commit for the earlier one is then
// ignored.
void SidebarModel::startProjectRename(const QString &id) {
    m_renamingProjectId = id;
    Q_EMIT viewStateChanged();
}

void SidebarModel::commitProjectRename(const QString &id, const QString &text) {
    if (id.isEmpty() || id != m_renamingProjectId) return;
    const QString trimmed = text.trimmed();
    const Project *p = m_store ? m_store->findProject(id) : nullptr;
    // A blank or unchanged name, or a project that no longer exists, writes nothing and simply
    // closes the field.
    if (p && !trimmed.isEmpty() && trimmed != p->name) {
        Project changed = *p;
        changed.name = trimmed;
        if (const Status st = m_store->updateProject(changed); !st.ok()) {
            // The field stays open with the typed text.
            qCWarning(lcSidebar) << "Failed to rename project:" << st.error();
            return;
        }
    }
    m_renamingProjectId.clear();
    Q_EMIT viewStateChanged();
}

void SidebarModel::cancelProjectRename() {
    m_renamingProjectId.clear();
    Q_EMIT viewStateChanged();
}

void SidebarModel::startTagRename(const QString &id) {
    m_renamingTagId = id;
    Q_EMIT viewStateChanged();
}

// Same three outcomes as for projects: ignored for an id not being renamed, kept open when the
// store refuses, closed otherwise.
void SidebarModel::commitTagRename(const QString &id, const QString &text) {
    if (id.isEmpty() || id != m_renamingTagId) return;
    const QString trimmed = text.trimmed();
    const Tag *t = m_store ? m_store->findTag(id) : nullptr;
    if (t && !trimmed.isEmpty() && trimmed != t->name) {
        Tag changed = *t;
        changed.name = trimmed;
        if (const Status st = m_store->updateTag(changed); !st.ok()) {
            qCWarning(lcSidebar) << "Failed to rename tag:" << st.error();
            return;
        }
    }
    m_renamingTagId.clear();
    Q_EMIT viewStateChanged();
}

void SidebarModel::cancelTagRename() {
    m_renamingTagId.clear();
    Q_EMIT viewStateChanged();
}

// The id is captured by value, so the deletion does not depend on the caller's string if it runs
// after this method has returned. The store comes in as an argument instead of being captured.
void SidebarModel::requestDeleteProject(const QString &id) {
    askToDelete(
        m_store, QStringLiteral("confirm_delete_project"),
        [id](AppStore &store) { return store.deleteProject(id); }, "Failed to delete project:");
}

void SidebarModel::requestDeleteTag(const QString &id) {
    askToDelete(
        m_store, QStringLiteral("confirm_delete_tag"), [id](AppStore &store) { return store.deleteTag(id); },
        "Failed to delete tag:");
}

void SidebarModel::setLanguage(const QString &code) {
    if (m_store) m_store->setLanguage(code);
}

// Decided by the store's user record and not by the account object, so it can be true with no
// account attached.
bool SidebarModel::signedIn() const {
    return m_store && !m_store->user().isEmpty();
}

namespace {
// A missing entry gives an empty map, and lookups in it give empty strings, so callers need no
// check of their own.
QVariantMap userMetadata(const QVariantMap &user) {
    return user.value(QStringLiteral("user_metadata")).toMap();
}
}  // namespace

// Falls back to the e-mail when the metadata has no full name.
QString SidebarModel::userName() const {
    if (!m_store) return {};
    const QVariantMap user = m_store->user();
    const QString fullName = userMetadata(user).value(QStringLiteral("full_name")).toString();
    return fullName.isEmpty() ? user.value(QStringLiteral("email")).toString() : fullName;
}

QString SidebarModel::userInitials() const {
    return avatarInitials(m_store ? m_store->user().value(QStringLiteral("email")).toString() : QString());
}

QString SidebarModel::avatarUrl() const {
    QString remote =
        m_store ? userMetadata(m_store->user()).value(QStringLiteral("avatar_url")).toString() : QString();
    // With the account, the picture kept in the data folder, so the card
    // never waits on the network; the initials show until it is there.
    if (m_account && !remote.isEmpty()) return m_account->avatarSource(remote).toString();
    // Reached without an account object, where the remote address is used directly, or with no
    // picture, where it is empty.
    return remote;
}

bool SidebarModel::isSyncing() const {
    return m_store && m_store->isSyncing();
}

// With 12 rows sent and 340 received in a long pass, " ↑12 ↓340" follows the usual text.
QString SidebarModel::syncStatus() const {
    if (!m_store) return {};
    QString text = syncStatusText(m_store->isSyncing(), m_store->lastSyncedAt(), m_store->language());
    // A long pass shows how far it got: rows sent up and received.
    if (m_store->isSyncing() && m_account && m_account->syncLong())
        text +=
            QStringLiteral(" \u2191%1 \u2193%2").arg(m_account->syncSent()).arg(m_account->syncReceived());
    return text;
}

QString SidebarModel::language() const {
    return m_store ? m_store->language() : QString();
}

// Held back while a pass runs, since the reason belongs to the pass before it. For "offline" in
// English the line is the sync_error text, ": " and "offline".
QString SidebarModel::syncProblem() const {
    if (!m_account || m_account->syncProblem().isEmpty() || (m_store && m_store->isSyncing())) return {};
    return translate(QStringLiteral("sync_error"), language()) + QStringLiteral(": ") +
           accountText(m_account->syncProblem(), language());
}

// Two signals, because QML watches the account property itself and the values derived from it
// separately.
void SidebarModel::setAccount(CloudAccount *account) {
    if (!rebind(m_account, account, this)) return;
    if (m_account) {
        for (auto sig :
             {&CloudAccount::sessionChanged, &CloudAccount::rememberedChanged, &CloudAccount::avatarReady,
              &CloudAccount::signingInChanged, &CloudAccount::syncFeedbackChanged})
            connect(m_account, sig, this, &SidebarModel::accountChanged);
    }
    Q_EMIT accountObjectChanged();
    Q_EMIT accountChanged();
}

void SidebarModel::setLinks(ProductLinks *links) {
    if (!rebind(m_links, links, this)) return;
    Q_EMIT linksChanged();
}

bool SidebarModel::cloudConfigured() const {
    return m_account && m_account->configured();
}

// Turns false as soon as the store has a user, even if the account still reports a sign-in under
// way. cloudConfigured() comes first as it also rules out a null account.
bool SidebarModel::signingIn() const {
    return cloudConfigured() && m_account->signingIn() && !signedIn();
}

// A missing cloud set-up takes precedence, but is not mentioned to a user who is already signed
// in. Past that check m_account cannot be null.
QString SidebarModel::accountNote() const {
    if (!cloudConfigured())
        return signedIn() ? QString() : accountText(QStringLiteral("not_configured"), language());
    if (!m_account->remembered()) return accountText(QStringLiteral("not_remembered"), language());
    return {};
}

// Follows the interface language through accountChanged, which setStore() ties to the store's
// languageChanged.
QString SidebarModel::signingInText() const {
    return accountText(QStringLiteral("signing_in"), language());
}

QString SidebarModel::cancelText() const {
    return accountText(QStringLiteral("cancel"), language());
}

// Without a configured back end the gesture only leaves a log line.
void SidebarModel::signIn() {
    if (!cloudConfigured()) {
        qCInfo(lcSidebarSync) << "Sign-in is not available: no back end is configured";
        return;
    }
    m_account->signInWithGoogle();
}

void SidebarModel::cancelSignIn() {
    if (m_account) m_account->cancelSignIn();
}

void SidebarModel::signOut() {
    if (m_account) m_account->signOut();
}

void SidebarModel::triggerSync() {
    if (m_account) m_account->triggerSync();
}

QString SidebarModel::homePageHost() const {
    return m_links ? m_links->homePageHost() : QString();
}

QString SidebarModel::rightsNotice() const {
    return m_links ? m_links->rightsNotice() : QString();
}

// QML passes no address; the page comes from m_links, and without it the click does nothing.
void SidebarModel::openHomePage() {
    if (m_links) openExternalUrl(m_host, m_links->homePageUrl());
}

void SidebarModel::openPrivacyPage() {
    if (m_links) openExternalUrl(m_host, m_links->privacyUrl());
}

}  // namespace vantrel
