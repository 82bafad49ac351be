// The sidebar: header (the window's drag handle), smart lists with counts,
// projects, tags, the focus-timer entry, the language, the account area, the
// backup export and the footer links. Every rule lives in SidebarModel.
// API:
//   signal choiceMade()  emitted after every choice (a list, a project, a tag,
//                        the focus timer); the narrow layout closes its drawer.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Rectangle {
    id: root
    signal choiceMade()

    readonly property bool narrowWindow: Window.window ? Window.window.width < 768 : false

    implicitWidth: 256
    color: Theme.dark ? Theme.shade("zinc", 900, 0.6) : Theme.shade("zinc", 100, 0.5)

    SidebarModel {
        id: vm
        objectName: "sidebarModel"
        store: Store
        host: Host
        account: Account
        links: Links
        onChoiceMade: root.choiceMade()
    }

    BackupExport { id: backup; objectName: "backupExport"; store: Store; host: Host }

    Rectangle {
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
        width: 1
        color: Theme.border
    }

    // Header: logo and name; dragging anywhere else moves the window.
    Item {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 112
        DragHandler {
            target: null
            onActiveChanged: if (active && root.Window.window) root.Window.window.startSystemMove()
        }
        Column {
            anchors.centerIn: parent
            spacing: 8
            Rectangle {
                objectName: "logo"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48; height: 48; radius: 12
                color: Theme.shade("indigo", 600)
                Icon { anchors.centerIn: parent; name: "task_alt"; size: 28; color: "white" }
                Accessible.name: "Vantrel Logo"
                MouseArea { anchors.fill: parent }   // not a drag handle
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Vantrel"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Theme.strongText
                MouseArea { anchors.fill: parent }
            }
        }
        Rectangle { anchors { left: parent.left; right: parent.right; bottom: parent.bottom } height: 1; color: Theme.border }
    }

    Flickable {
        id: middle
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: footer.top }
        contentHeight: groups.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // When the lists, projects and tags do not fit, the bar stays in view...
        ScrollBar.vertical: ThemeScrollBar {
            objectName: "sidebarScrollBar"
            policy: middle.contentHeight > middle.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        Column {
            id: groups
            x: 12; y: 16
            width: middle.width - 24
            spacing: 24

            Column {
                width: parent.width
                spacing: 2
                SidebarNavItem {
                    objectName: "nav_today"; width: parent.width
                    icon: "today"; iconColor: Theme.shade("rose", 500)
                    label: I18n.strings.today; count: vm.todayCount
                    current: vm.activeFilter === "today"
                    onClicked: vm.select("today")
                }
                SidebarNavItem {
                    objectName: "nav_overdue"; width: parent.width
                    icon: "warning"; iconColor: Theme.shade("amber", 500)
                    label: I18n.strings.overdue; count: vm.overdueCount
                    showBadge: vm.overdueCount > 0; alert: true
                    current: vm.activeFilter === "overdue"
                    onClicked: vm.select("overdue")
                }
                SidebarNavItem {
                    objectName: "nav_week"; width: parent.width
                    icon: "date_range"; iconColor: Theme.shade("blue", 500)
                    label: I18n.strings.next_7_days; count: vm.weekCount
                    current: vm.activeFilter === "week"
                    onClicked: vm.select("week")
                }
                SidebarNavItem {
                    objectName: "nav_inbox"; width: parent.width
                    icon: "inbox"; iconColor: Theme.shade("teal", 500)
                    label: I18n.strings.all_tasks; count: vm.inboxCount
                    current: vm.activeFilter === "inbox"
                    onClicked: vm.select("inbox")
                }
                SidebarNavItem {
                    objectName: "nav_calendar"; width: parent.width
                    icon: "calendar_month"; iconColor: Theme.shade("indigo", 500)
                    label: I18n.strings.calendar; showBadge: false
                    current: vm.activeFilter === "calendar"
                    onClicked: vm.select("calendar")
                }
            }

            // Projects
            Column {
                id: projectColumn
                width: parent.width
                spacing: 4
                SidebarHeading {
                    width: parent.width
                    text: I18n.strings.projects
                    buttonName: "addProjectButton"
                    onAddClicked: vm.toggleNewProjectForm()
                }
                Loader {
                    width: parent.width
                    active: vm.newProjectFormOpen
                    visible: active
                    sourceComponent: SidebarNewForm {
                        objectName: "newProjectForm"
                        placeholder: I18n.strings.new_project_placeholder
                        colors: vm.palette
                        chosen: vm.newProjectColor
                        submit: (name) => vm.submitNewProject(name)
                        onPicked: (c) => vm.newProjectColor = c
                    }
                }
                Repeater {
                    model: vm.projects
                    delegate: Column {
                        id: projectEntry
                        required property string projectId
                        required property string name
                        required property string color
                        required property int count
                        required property bool isSub
                        required property int index
                        width: groups.width
                        // Like a list view, only the rows in or near the
                        // visible part are built: hundreds of projects would
                        // otherwise cost their full rows each. The place is
                        // counted from the index (rows of 32 px, 4 apart, under
                        // the heading), not from the column's own layout,
                        // which comes only after every row has been made.
                        readonly property real rowTop: groups.y + projectColumn.y + (index + 1) * 36
                        readonly property bool nearView: rowTop + rowSlot.height >= middle.contentY - middle.height / 2
                                                         && rowTop <= middle.contentY + middle.height * 1.5
                        Item {
                            id: rowSlot
                            width: parent.width
                            height: 32
                            Loader {
                                anchors.fill: parent
                                active: projectEntry.nearView
                                sourceComponent: Row {
                                    Rectangle {   // the line sub-projects hang from
                                        visible: projectEntry.isSub
                                        width: visible ? 1 : 0; height: 32
                                        color: Theme.border
                                        x: 18
                                    }
                                    Item { visible: projectEntry.isSub; width: visible ? 20 : 0; height: 1 }
                                    SidebarProjectItem {
                                        width: rowSlot.width - (projectEntry.isSub ? 21 : 0)
                                        sidebar: vm
                                        projectId: projectEntry.projectId
                                        name: projectEntry.name
                                        color: projectEntry.color
                                        count: projectEntry.count
                                        isSub: projectEntry.isSub
                                        compactButtons: root.narrowWindow
                                    }
                                }
                            }
                        }
                        Loader {
                            x: 24
                            width: parent.width - 24
                            active: vm.subProjectOwner === projectEntry.projectId
                            visible: active
                            sourceComponent: SidebarNewForm {
                                objectName: "subProjectForm"
                                placeholder: I18n.strings.new_subproject_placeholder
                                colors: vm.palette
                                chosen: vm.subProjectColor
                                swatchSize: 16
                                submit: (name) => vm.submitSubProject(name)
                                onPicked: (c) => vm.subProjectColor = c
                            }
                        }
                    }
                }
            }

            // Tags
            Column {
                width: parent.width
                spacing: 8
                SidebarHeading {
                    width: parent.width
                    text: I18n.strings.tags
                    buttonName: "addTagButton"
                    onAddClicked: vm.toggleNewTagForm()
                }
                Loader {
                    width: parent.width
                    active: vm.newTagFormOpen
                    visible: active
                    sourceComponent: SidebarNewForm {
                        objectName: "newTagForm"
                        placeholder: I18n.strings.new_tag_placeholder
                        colors: vm.palette
                        chosen: vm.newTagColor
                        submit: (name) => vm.submitNewTag(name)
                        onPicked: (c) => vm.newTagColor = c
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: vm.tags
                        delegate: SidebarTagChip { sidebar: vm }
                    }
                }
            }
        }
    }

    // ...and the bottom edge fades while more lies below it.
    Rectangle {
        objectName: "sidebarMoreBelow"
        anchors { left: middle.left; right: middle.right; bottom: middle.bottom; rightMargin: Theme.scrollbarWidth }
        height: 28
        visible: middle.contentHeight > middle.height && !middle.atYEnd
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.alpha(Theme.background, 0) }
            GradientStop { position: 1; color: Theme.background }
        }
    }

    SidebarFooter {
        id: footer
        sidebar: vm
        onExportClicked: backup.run()
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }
}
