// One property line of the detail panel: icon and label on the left, the
// control (the line's child) on the right.
import QtQuick
import Vantrel

Item {
    id: root
    property string icon
    property string label
    default property alias control: slot.data
    implicitHeight: visible ? 32 : 0
    width: parent ? parent.width : 0

    Row {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        spacing: 6
        Icon { name: root.icon; size: 14; color: Theme.shade("zinc", 400); anchors.verticalCenter: parent.verticalCenter }
        Text { text: root.label; font.family: Theme.fontFamily; font.pixelSize: 12; color: Theme.mutedText
               anchors.verticalCenter: parent.verticalCenter }
    }
    Item {
        id: slot
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: childrenRect.width
        height: childrenRect.height
    }
}
