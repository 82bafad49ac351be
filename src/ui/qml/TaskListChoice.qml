// A compact choice of the add form and the detail panel: [{value, text}].
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

ComboBox {
    id: root
    property string icon
    property color iconColor: Theme.shade("zinc", 400)
    property color textColor: Theme.text
    property color borderColor: Theme.border
    property var choices: []
    property var value
    signal chosen(var value)

    height: 30
    implicitWidth: 140
    model: choices
    textRole: "text"
    valueRole: "value"
    // Re-evaluated once the choices are in (count), not only when the value changes.
    currentIndex: count > 0 ? Math.max(0, indexOfValue(value)) : -1
    onActivated: root.chosen(currentValue)
    font.family: Theme.fontFamily
    font.pixelSize: 12
    leftPadding: icon !== "" ? 28 : 8
    background: Rectangle {
        radius: Theme.radiusSmall
        color: Theme.raised
        border.width: 1
        border.color: root.borderColor
        Icon { visible: root.icon !== ""; name: root.icon; size: 14; color: root.iconColor
               anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter } }
    }
    contentItem: Text {
        leftPadding: 0
        text: root.displayText
        font: root.font
        color: root.textColor
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
}
