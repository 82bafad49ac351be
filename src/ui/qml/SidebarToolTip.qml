// A small tooltip over its parent while `shown` (after a short delay).
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

ToolTip {
    id: root
    property bool shown: false
    visible: shown && text !== ""
    delay: 500
    contentItem: Text {
        text: root.text
        font.family: Theme.fontFamily
        font.pixelSize: 11
        color: Theme.pick("white", Theme.shade("zinc", 900))
    }
    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.pick(Theme.shade("zinc", 800), Theme.shade("zinc", 100))
    }
}
