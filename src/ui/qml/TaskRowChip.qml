// A small chip under a task's title: optional icon and text.
import QtQuick
import Vantrel

Rectangle {
    id: root
    property string icon
    property string text
    property int size: 10
    property color fg: Theme.mutedText
    property color bg: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
    property color borderColor: "transparent"
    width: visible ? row.implicitWidth + 10 : 0
    height: visible ? size + 8 : 0
    radius: 4
    color: bg
    border.width: 1
    border.color: borderColor
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        Icon { visible: root.icon !== ""; name: root.icon; size: root.size + 1; color: root.fg
               anchors.verticalCenter: parent.verticalCenter }
        Text { objectName: "chipText"; text: root.text; color: root.fg; font.family: Theme.fontFamily
               font.pixelSize: root.size; font.weight: Font.Medium; anchors.verticalCenter: parent.verticalCenter }
    }
}
