// A small tooltip over its parent while `shown` (after a short delay). Many
// rows carry several, so the tooltip itself is only built while shown.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Loader {
    id: root
    property string text
    property bool shown: false
    anchors.fill: parent
    active: shown && text !== ""
    sourceComponent: Item {
        ToolTip {
            visible: true
            delay: 500
            text: root.text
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
    }
}
