// The colour change of a control under the pointer: 150 ms, ease-in-out.
import QtQuick
import Vantrel

ColorAnimation {
    duration: Theme.hoverDuration
    easing.type: Easing.Bezier
    easing.bezierCurve: Theme.hoverBezier
}
