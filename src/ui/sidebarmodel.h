#pragma once

#include "appstore.h"
#include "cloudaccount.h"
#include "hostservices.h"
#include "productlinks.h"
#include "records.h"
#include "rowlistmodel.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace vantrel {

// The smart lists' counts: open tasks by due day.
struct SmartListCounts {
    int today = 0;
    int overdue = 0;
    int week = 0;
    int inbox = 0;
    bool operator==(const SmartListCounts &) const = default;
};
[[nodiscard]] SmartListCounts smartListCounts(const QList<Task> &tasks, const QDateTime &now);

// The status line under the account card while signed in.
[[nodiscard]] QString syncStatusText(bool syncing, const QString &lastSyncedAt, const QString &language);

// The account area's own texts beside the catalogue's, in the interface
// language: "not_configured", "not_remembered", "signing_in", "cancel" and the
// sync engine's reasons of a failed pass ("offline", "server error", ...).
// An unknown key answers itself.
[[nodiscard]] QString accountText(const QString &key, const QString &language);

// Initials shown in place of a missing avatar picture.
[[nodiscard]] QString avatarInitials(const QString &email);

// The sidebar's view-model: counts, project tree, tags, the forms, popovers
// and rename fields, the account area and the footer's links. Every gesture
// of Sidebar.qml is one method here.
class SidebarModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(vantrel::AppStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The host services (QML's Host); used for opening the footer's links.
    Q_PROPERTY(vantrel::HostServices *host READ host WRITE setHost NOTIFY hostChanged)
    // The cloud account (QML's Account); without one the account area says
    // that no cloud is configured.
    Q_PROPERTY(vantrel::CloudAccount *account READ account WRITE setAccount NOTIFY accountObjectChanged)
    // The footer's links and notice (QML's Links); empty without them.
    Q_PROPERTY(vantrel::ProductLinks *links READ links WRITE setLinks NOTIFY linksChanged)

    Q_PROPERTY(int todayCount READ todayCount NOTIFY countsChanged)
    Q_PROPERTY(int overdueCount READ overdueCount NOTIFY countsChanged)
    Q_PROPERTY(int weekCount READ weekCount NOTIFY countsChanged)
    Q_PROPERTY(int inboxCount READ inboxCount NOTIFY countsChanged)
    Q_PROPERTY(QString activeFilter READ activeFilter NOTIFY activeFilterChanged)

    // Roles: projectId, name, color, count, isSub
    Q_PROPERTY(vantrel::RowListModel *projects READ projects CONSTANT)
    // Roles: tagId, name, color, selected
    Q_PROPERTY(vantrel::RowListModel *tags READ tags CONSTANT)
    Q_PROPERTY(QStringList palette READ palette CONSTANT)

    Q_PROPERTY(bool newProjectFormOpen READ newProjectFormOpen NOTIFY viewStateChanged)
    Q_PROPERTY(QString newProjectColor READ newProjectColor WRITE setNewProjectColor NOTIFY viewStateChanged)
    Q_PROPERTY(bool newTagFormOpen READ newTagFormOpen NOTIFY viewStateChanged)
    Q_PROPERTY(QString newTagColor READ newTagColor WRITE setNewTagColor NOTIFY viewStateChanged)
    Q_PROPERTY(QString subProjectOwner READ subProjectOwner NOTIFY viewStateChanged)
    Q_PROPERTY(QString subProjectColor READ subProjectColor WRITE setSubProjectColor NOTIFY viewStateChanged)
    Q_PROPERTY(QString projectColorPopover READ projectColorPopover NOTIFY viewStateChanged)
    Q_PROPERTY(QString tagColorPopover READ tagColorPopover NOTIFY viewStateChanged)
    Q_PROPERTY(QString renamingProjectId READ renamingProjectId NOTIFY viewStateChanged)
    Q_PROPERTY(QString renamingTagId READ renamingTagId NOTIFY viewStateChanged)

    Q_PROPERTY(bool signedIn READ signedIn NOTIFY accountChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY accountChanged)
    Q_PROPERTY(QString userInitials READ userInitials NOTIFY accountChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY accountChanged)
    Q_PROPERTY(bool isSyncing READ isSyncing NOTIFY accountChanged)
    Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY accountChanged)
    // Why the last pass failed, for the line under the status; empty otherwise.
    Q_PROPERTY(QString syncProblem READ syncProblem NOTIFY accountChanged)
    // false: signing in cannot work here; the account area shows accountNote instead.
    Q_PROPERTY(bool cloudConfigured READ cloudConfigured NOTIFY accountChanged)
    // The browser is open for a sign-in; the account area waits for it.
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY accountChanged)
    // A line under the account area: no cloud configured, or a session that
    // will not be remembered; empty otherwise.
    Q_PROPERTY(QString accountNote READ accountNote NOTIFY accountChanged)
    Q_PROPERTY(QString signingInText READ signingInText NOTIFY accountChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY accountChanged)

    Q_PROPERTY(QString homePageHost READ homePageHost NOTIFY linksChanged)
    Q_PROPERTY(QString rightsNotice READ rightsNotice NOTIFY linksChanged)

public:
    explicit SidebarModel(QObject *parent = nullptr);

    [[nodiscard]] AppStore *store() const { return m_store; }
    void setStore(AppStore *store);
    [[nodiscard]] HostServices *host() const { return m_host; }
    void setHost(HostServices *host);
    [[nodiscard]] CloudAccount *account() const { return m_account; }
    void setAccount(CloudAccount *account);
    [[nodiscard]] ProductLinks *links() const { return m_links; }
    void setLinks(ProductLinks *links);

    [[nodiscard]] int todayCount() const { return m_counts.today; }
    [[nodiscard]] int overdueCount() const { return m_counts.overdue; }
    [[nodiscard]] int weekCount() const { return m_counts.week; }
    [[nodiscard]] int inboxCount() const { return m_counts.inbox; }
    [[nodiscard]] QString activeFilter() const;
    [[nodiscard]] RowListModel *projects() const { return m_projects; }
    [[nodiscard]] RowListModel *tags() const { return m_tags; }
    [[nodiscard]] static QStringList palette();

    [[nodiscard]] bool newProjectFormOpen() const { return m_newProjectFormOpen; }
    [[nodiscard]] QString newProjectColor() const { return m_newProjectColor; }
    void setNewProjectColor(const QString &c);
    [[nodiscard]] bool newTagFormOpen() const { return m_newTagFormOpen; }
    [[nodiscard]] QString newTagColor() const { return m_newTagColor; }
    void setNewTagColor(const QString &c);
    [[nodiscard]] QString subProjectOwner() const { return m_subProjectOwner; }
    [[nodiscard]] QString subProjectColor() const { return m_subProjectColor; }
    void setSubProjectColor(const QString &c);
    [[nodiscard]] QString projectColorPopover() const { return m_projectColorPopover; }
    [[nodiscard]] QString tagColorPopover() const { return m_tagColorPopover; }
    [[nodiscard]] QString renamingProjectId() const { return m_renamingProjectId; }
    [[nodiscard]] QString renamingTagId() const { return m_renamingTagId; }

    [[nodiscard]] bool signedIn() const;
    [[nodiscard]] QString userName() const;
    [[nodiscard]] QString userInitials() const;
    [[nodiscard]] QString avatarUrl() const;
    [[nodiscard]] bool isSyncing() const;
    [[nodiscard]] QString syncStatus() const;
    [[nodiscard]] QString syncProblem() const;
    [[nodiscard]] bool cloudConfigured() const;
    [[nodiscard]] bool signingIn() const;
    [[nodiscard]] QString accountNote() const;
    [[nodiscard]] QString signingInText() const;
    [[nodiscard]] QString cancelText() const;

    [[nodiscard]] QString homePageHost() const;
    [[nodiscard]] QString rightsNotice() const;

    // Gestures.
    Q_INVOKABLE void select(const QString &filter);
    // Opens the list of the tag with this id.
    Q_INVOKABLE void selectTag(const QString &tagId);
    Q_INVOKABLE void toggleNewProjectForm();
    // Answers whether a project was created (then the field is to be cleared).
    Q_INVOKABLE bool submitNewProject(const QString &name);
    Q_INVOKABLE void toggleSubProjectForm(const QString &parentId);
    Q_INVOKABLE bool submitSubProject(const QString &name);
    Q_INVOKABLE void toggleNewTagForm();
    Q_INVOKABLE bool submitNewTag(const QString &name);

    Q_INVOKABLE void toggleProjectColorPopover(const QString &id);
    Q_INVOKABLE void chooseProjectColor(const QString &id, const QString &color);
    Q_INVOKABLE void toggleTagColorPopover(const QString &id);
    Q_INVOKABLE void chooseTagColor(const QString &id, const QString &color);

    Q_INVOKABLE void startProjectRename(const QString &id);
    // Enter or leaving the field. Ignored unless `id` is being renamed, so the
    // focus loss that follows Escape commits nothing.
    Q_INVOKABLE void commitProjectRename(const QString &id, const QString &text);
    Q_INVOKABLE void cancelProjectRename();
    Q_INVOKABLE void startTagRename(const QString &id);
    Q_INVOKABLE void commitTagRename(const QString &id, const QString &text);
    Q_INVOKABLE void cancelTagRename();

    Q_INVOKABLE void requestDeleteProject(const QString &id);
    Q_INVOKABLE void requestDeleteTag(const QString &id);

    Q_INVOKABLE void setLanguage(const QString &code);
    Q_INVOKABLE void signIn();
    Q_INVOKABLE void cancelSignIn();
    Q_INVOKABLE void signOut();
    Q_INVOKABLE void triggerSync();
    Q_INVOKABLE void openHomePage();
    Q_INVOKABLE void openPrivacyPage();

Q_SIGNALS:
    void storeChanged();
    void hostChanged();
    void accountObjectChanged();
    void linksChanged();
    void countsChanged();
    void activeFilterChanged();
    void viewStateChanged();
    void accountChanged();
    // A list, project, tag or the focus timer was chosen; the drawer closes.
    void choiceMade();

private:
    void refreshCounts();
    void refreshProjects();
    void refreshTags();
    [[nodiscard]] QString language() const;

    QPointer<AppStore> m_store;
    QPointer<HostServices> m_host;
    QPointer<CloudAccount> m_account;
    QPointer<ProductLinks> m_links;
    RowListModel *m_projects;
    RowListModel *m_tags;
    SmartListCounts m_counts;

    bool m_newProjectFormOpen = false;
    QString m_newProjectColor;
    bool m_newTagFormOpen = false;
    QString m_newTagColor;
    QString m_subProjectOwner;
    QString m_subProjectColor;
    QString m_projectColorPopover;
    QString m_tagColorPopover;
    QString m_renamingProjectId;
    QString m_renamingTagId;
};

}  // namespace vantrel
