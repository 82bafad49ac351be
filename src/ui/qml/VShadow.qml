// A soft drop shadow behind a rounded card, drawn as widening filled layers
// whose overlaps darken towards the card: no shader effect, so the software
// renderer draws it too. `strength` is the darkness at the card's edge.
//   VShadow { target: card; radius: 16 }
import QtQuick

Item {
    id: root
    property Item target
    property real radius: 12
    property int spread: 10
    property real strength: 0.14
    property int offsetY: 6

    x: target ? target.x : 0
    y: target ? target.y + offsetY : 0
    width: target ? target.width : 0
    height: target ? target.height : 0
    opacity: target ? target.opacity : 1
    scale: target ? target.scale : 1

    Repeater {
        model: root.spread
        Rectangle {
            required property int index
            anchors.fill: parent
            anchors.margins: -(index + 1)
            radius: root.radius + index + 1
            color: Qt.rgba(0, 0, 0, 1 - Math.pow(1 - root.strength, 1 / root.spread))
        }
    }
}
