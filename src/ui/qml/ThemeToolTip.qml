// Qt Quick Controls' ToolTip in the program's look, over its parent:
//   ThemeIconButton { ThemeToolTip { text: "Rename"; visible: parent.hovered || parent.activeFocus } }
// It shows `delay` ms after it is asked to, above its parent (below with
// `below`, or where the window ends), and stays inside the window. It closes
// only when asked to, so a binding on `visible` keeps holding.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

ToolTip {
    id: root
    property bool below: false
    property real gap: 3
    property color textColor: Theme.dark ? Theme.shade("zinc", 900) : "white"
    property color color: Theme.dark ? Theme.shade("zinc", 100) : Theme.shade("zinc", 800)
    property color borderColor: "transparent"

    delay: 500
    closePolicy: Popup.NoAutoClose
    margins: 6
    padding: 6
    x: parent ? (parent.width - width) / 2 : 0
    y: below ? (parent ? parent.height : 0) + gap : -height - gap
    font.family: Theme.fontFamily
    font.pixelSize: 11

    contentItem: Text {
        objectName: "toolTipText"
        text: root.text
        font: root.font
        color: root.textColor
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        objectName: "toolTipBubble"
        radius: Theme.radiusSmall
        color: root.color
        border.width: root.borderColor.a > 0 ? 1 : 0
        border.color: root.borderColor
    }
}
