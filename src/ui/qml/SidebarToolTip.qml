// A small tooltip over its parent while `shown` (after a short delay). Many
// rows carry several, so the tooltip itself is only built while shown.
import QtQuick
import Vantrel

Loader {
    id: root
    property string text
    property bool shown: false
    anchors.fill: parent
    active: shown && text !== ""
    sourceComponent: VToolTip { text: root.text }
}
