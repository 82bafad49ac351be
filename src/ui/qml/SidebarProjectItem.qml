// One project row of the sidebar: colour mark (popover), name or rename
// field, open-task count and the rename, sub-project and delete buttons.
import QtQuick
import Vantrel

Item {
    id: root
    required property var sidebar      // SidebarModel
    required property string projectId
    required property string name
    required property string color
    required property int count
    required property bool isSub
    property bool compactButtons: false   // narrow window: buttons always visible at 60 %

    readonly property bool renaming: sidebar.renamingProjectId === projectId
    readonly property bool hovered: hover.hovered
    // A list on the calendar server stands for this project.
    readonly property bool onServer: CalDav !== null && CalDav.listProjectIds.indexOf(projectId) >= 0
    Accessible.role: Accessible.Button
    Accessible.name: name + " (" + count + ")" + (onServer ? ", " + (I18n.more.caldav_server_list ?? "") : "")
    objectName: "project_" + projectId
    implicitHeight: 32
    // Reachable with Tab; Space and Enter choose it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.sidebar.select(root.projectId)
    Keys.onReturnPressed: root.sidebar.select(root.projectId)
    Keys.onEnterPressed: root.sidebar.select(root.projectId)
    FocusRing { radius: Theme.radiusButton + 2 }

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusButton
        color: Store.activeFilter === root.projectId
               ? (Theme.dark ? Theme.shade("zinc", 800, 0.8) : Theme.shade("zinc", 200, 0.8))
               : root.hovered ? (Theme.dark ? Theme.shade("zinc", 800, 0.4) : Theme.shade("zinc", 200, 0.4)) : "transparent"
    }

    Icon {
        id: mark
        objectName: "colorMark"
        name: "folder"
        size: root.isSub ? 14 : 16
        color: root.color
        anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
        MouseArea {
            anchors.fill: parent
            anchors.margins: -4
            cursorShape: Qt.PointingHandCursor
            onClicked: root.sidebar.toggleProjectColorPopover(root.projectId)
        }
        // A sidebar builds many rows: their tips are made when first shown.
        Loader { anchors.fill: parent; active: parent.hovered; sourceComponent: ThemeToolTip { text: "Cambia colore"; visible: true } }
        readonly property bool hovered: markHover.hovered
        HoverHandler { id: markHover }

        SidebarColorPopover {
            y: mark.height + 4
            colors: root.sidebar.palette
            chosen: root.color
            open: root.sidebar.projectColorPopover === root.projectId
            onPicked: (c) => root.sidebar.chooseProjectColor(root.projectId, c)
        }
    }

    Text {
        id: label
        objectName: "projectName"
        visible: !root.renaming
        anchors { left: mark.right; leftMargin: 10; right: serverMark.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        text: root.name
        elide: Text.ElideRight
        property bool mayElide: true  // the user's words
        font.family: Theme.fontFamily
        font.pixelSize: root.isSub ? 13 : 14
        font.weight: Store.activeFilter === root.projectId ? Font.DemiBold : Font.Medium
        color: Store.activeFilter === root.projectId ? Theme.strongText : Theme.mutedText
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.sidebar.select(root.projectId)
            onDoubleClicked: root.sidebar.startProjectRename(root.projectId)
        }
    }

    Loader {
        active: root.renaming
        anchors { left: mark.right; leftMargin: 8; right: badge.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
        sourceComponent: SidebarRenameField {
            initialText: root.name
            onCommitted: (text) => root.sidebar.commitProjectRename(root.projectId, text)
            onCancelled: root.sidebar.cancelProjectRename()
        }
    }

    Icon {
        id: serverMark
        objectName: "serverMark"
        visible: root.onServer
        name: "dns"
        size: 12
        width: visible ? size : 0
        color: Theme.mutedText
        anchors { right: badge.left; rightMargin: visible ? 6 : 0; verticalCenter: parent.verticalCenter }
    }

    Rectangle {
        id: badge
        anchors { right: buttons.left; rightMargin: 4; verticalCenter: parent.verticalCenter }
        height: root.isSub ? 16 : 18
        width: Math.max(height, countText.implicitWidth + 10)
        radius: height / 2
        color: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 200)
        Text {
            id: countText
            anchors.centerIn: parent
            text: root.count
            font.family: Theme.fontFamily
            font.pixelSize: root.isSub ? 9 : 10
            font.weight: Font.DemiBold
            color: Theme.mutedText
        }
    }

    Row {
        id: buttons
        anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
        opacity: root.compactButtons ? 0.6 : (root.hovered ? 1 : 0)
        ThemeIconButton {
            objectName: "renameButton"
            iconName: "edit"; iconSize: 13; width: 22; height: 22
            accessibleName: (I18n.more.a11y_rename ?? "") + ": " + root.name
            onClicked: root.sidebar.startProjectRename(root.projectId)
            Loader { anchors.fill: parent; active: parent.hovered || parent.activeFocus
                     sourceComponent: ThemeToolTip { text: "Rinomina"; visible: true } }
        }
        ThemeIconButton {
            objectName: "addSubButton"
            visible: !root.isSub
            iconName: "add"; iconSize: 14; width: 22; height: 22
            accessibleName: (I18n.more.a11y_add_subproject ?? "") + ": " + root.name
            onClicked: root.sidebar.toggleSubProjectForm(root.projectId)
            Loader { anchors.fill: parent; active: parent.hovered || parent.activeFocus
                     sourceComponent: ThemeToolTip { text: "Aggiungi sotto-progetto"; visible: true } }
        }
        ThemeIconButton {
            objectName: "deleteButton"
            iconName: "delete"; iconSize: 14; width: 22; height: 22
            accessibleName: (I18n.strings.delete ?? "") + ": " + root.name
            hoverIconColor: Theme.shade("red", 500)
            onClicked: root.sidebar.requestDeleteProject(root.projectId)
        }
    }
}
