// A sidebar form for a new project, sub-project or tag: a name field above
// the colour swatches. Enter submits; `submit(name)` answers whether the
// record was made, and then the field is cleared.
import QtQuick
import Vantrel

Column {
    id: root
    property string placeholder
    property var colors: []
    property string chosen
    property int swatchSize: 20
    property var submit: function(name) { return false }
    signal picked(string color)
    spacing: 8

    Component.onCompleted: field.forceActiveFocus()

    Rectangle {
        width: root.width
        height: 32
        radius: Theme.radiusSmall
        color: Theme.raised
        border.width: 1
        border.color: field.activeFocus ? Theme.shade("indigo", 500) : Theme.border
        TextInput {
            id: field
            objectName: "newName"
            anchors { fill: parent; leftMargin: 10; rightMargin: 10 }
            verticalAlignment: TextInput.AlignVCenter
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.text
            clip: true
            selectByMouse: true
            Accessible.role: Accessible.EditableText
            Accessible.name: root.placeholder
            Keys.onReturnPressed: if (root.submit(text)) text = ""
            Keys.onEnterPressed: if (root.submit(text)) text = ""
            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: !field.text
                text: root.placeholder
                font: field.font
                color: Theme.shade("zinc", 400)
            }
        }
    }

    SidebarSwatches {
        colors: root.colors
        chosen: root.chosen
        size: root.swatchSize
        onPicked: (c) => root.picked(c)
    }
}
