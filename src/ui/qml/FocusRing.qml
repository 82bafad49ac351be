// The ring around a control that has the keyboard focus; put it inside the
// control (or beside it, with `target` set). Pointer clicks on these controls do not take the focus, so the
// ring shows where the keyboard is, in both schemes.
import QtQuick
import Vantrel

Rectangle {
    objectName: "focusRing"
    property Item target: parent
    property real gap: 2
    anchors { fill: target; margins: -gap }
    radius: target && target.radius !== undefined ? target.radius + gap : Theme.radiusSmall
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: target !== null && target.activeFocus
    z: 100
}
