// The narrow layout's navigation drawer: the sidebar in a panel at the left
// over a dimmed window. Picking a list or the close button closes it; a click
// on the dimmed area does not.
import QtQuick
import Vantrel

Item {
    id: root
    signal closeRequested()

    Rectangle {
        anchors.fill: parent
        color: Theme.shade("zinc", 900, 0.6)
        MouseArea {
            objectName: "drawerDim"
            anchors.fill: parent
            hoverEnabled: true
            // Swallows clicks and wheel turns so nothing below reacts.
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        objectName: "drawerPanel"
        width: Math.min(root.width, 320)
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
        color: Theme.background

        Loader {
            anchors.fill: parent
            active: root.visible
            sourceComponent: Sidebar {
                onChoiceMade: root.closeRequested()
            }
        }

        ThemeIconButton {
            objectName: "drawerClose"
            iconName: "close"
            accessibleName: I18n.more.a11y_close ?? ""
            iconSize: 16
            iconColor: Theme.text
            baseColor: Theme.raised
            hoverColor: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
            anchors { top: parent.top; right: parent.right; topMargin: 16; rightMargin: 16 }
            borderColor: Theme.border
            onClicked: root.closeRequested()
        }
    }
}
