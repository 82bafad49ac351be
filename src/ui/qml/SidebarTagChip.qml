// A tag as a rounded chip: colour mark (popover), name or rename field, and
// the delete cross. The chip of the current tag list is inverted.
import QtQuick
import Vantrel

Item {
    id: root
    required property var sidebar
    required property string tagId
    required property string name
    required property string color
    required property bool selected
    readonly property bool renaming: sidebar.renamingTagId === tagId
    objectName: "tag_" + tagId

    height: 26
    // Reachable with Tab; Space and Enter choose it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.sidebar.selectTag(root.tagId)
    Keys.onReturnPressed: root.sidebar.selectTag(root.tagId)
    Keys.onEnterPressed: root.sidebar.selectTag(root.tagId)
    FocusRing { radius: 15 }
    width: content.implicitWidth + 16

    Rectangle {
        anchors.fill: parent
        radius: 13
        color: root.selected ? (Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 800))
                             : (Theme.dark ? Theme.shade("zinc", 800) : "white")
        border.width: root.selected ? 0 : 1
        border.color: Theme.border
    }

    Row {
        id: content
        anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
        spacing: 6
        Rectangle {
            id: mark
            objectName: "colorMark"
            width: 8; height: 8; radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: root.color
            Accessible.role: Accessible.Button
            Accessible.name: (I18n.strings.change_color ?? "") + ": " + root.name
            Accessible.onPressAction: root.sidebar.toggleTagColorPopover(root.tagId)
            MouseArea {
                anchors.fill: parent
                anchors.margins: -5
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sidebar.toggleTagColorPopover(root.tagId)
                hoverEnabled: true
                // Made when first shown, as on the project rows.
                Loader { anchors.fill: parent; active: parent.containsMouse
                         sourceComponent: ThemeToolTip { text: "Cambia colore"; visible: true } }
            }
            SidebarColorPopover {
                y: mark.height + 8
                x: -8
                colors: root.sidebar.palette
                chosen: root.color
                open: root.sidebar.tagColorPopover === root.tagId
                onPicked: (c) => root.sidebar.chooseTagColor(root.tagId, c)
            }
        }
        Text {
            objectName: "tagName"
            visible: !root.renaming
            anchors.verticalCenter: parent.verticalCenter
            text: root.name
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.Medium
            color: root.selected ? (Theme.dark ? Theme.shade("zinc", 900) : "white") : Theme.text
            Accessible.role: Accessible.Button
            Accessible.name: "#" + root.name
            Accessible.checkable: true
            Accessible.checked: root.selected
            Accessible.onPressAction: root.sidebar.selectTag(root.tagId)
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sidebar.selectTag(root.tagId)
                onDoubleClicked: root.sidebar.startTagRename(root.tagId)
            }
        }
        Loader {
            active: root.renaming
            visible: active
            width: 64
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: SidebarRenameField {
                width: 64
                initialText: root.name
                onCommitted: (text) => root.sidebar.commitTagRename(root.tagId, text)
                onCancelled: root.sidebar.cancelTagRename()
            }
        }
        Text {
            objectName: "deleteTag"
            anchors.verticalCenter: parent.verticalCenter
            text: "×"
            Accessible.role: Accessible.Button
            Accessible.name: (I18n.strings.delete ?? "") + ": " + root.name
            Accessible.onPressAction: root.sidebar.requestDeleteTag(root.tagId)
            font.family: Theme.fontFamily
            font.pixelSize: 14
            color: deleteMouse.containsMouse ? Theme.shade("red", 500) : Theme.mutedText
            MouseArea {
                id: deleteMouse
                anchors.fill: parent
                anchors.margins: -3
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.sidebar.requestDeleteTag(root.tagId)
            }
        }
    }
}
