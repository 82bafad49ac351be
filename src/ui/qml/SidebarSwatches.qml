// The eight palette colours as swatches; the chosen one has an indigo ring
// and is a little larger, the others are dimmed.
import QtQuick
import Vantrel

Row {
    id: root
    property var colors: []
    property string chosen
    property int size: 20
    signal picked(string color)
    spacing: 6

    Repeater {
        model: root.colors
        Rectangle {
            required property string modelData
            objectName: "swatch_" + modelData
            readonly property bool isChosen: modelData === root.chosen
            width: root.size
            height: root.size
            radius: width / 2
            color: modelData
            opacity: isChosen ? 1 : 0.6
            scale: isChosen ? 1.1 : 1
            border.width: isChosen ? 2 : 0
            border.color: Theme.shade("indigo", 500)
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.checked: isChosen
            Accessible.onPressAction: root.picked(modelData)
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.picked(parent.modelData)
            }
        }
    }
}
