// The whole window until the records are loaded: a turning ring above
// "Loading Vantrel...".
import QtQuick
import Vantrel

Rectangle {
    id: root
    color: Theme.dark ? Theme.shade("zinc", 950) : Theme.shade("zinc", 50)

    Column {
        anchors.centerIn: parent
        spacing: 12

        // 32 px ring, 2 px indigo-600 stroke with its top quarter left open.
        Canvas {
            id: spinner
            objectName: "spinner"
            width: 32
            height: 32
            anchors.horizontalCenter: parent.horizontalCenter
            property color ring: Theme.shade("indigo", 600)
            onRingChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.lineWidth = 2;
                ctx.strokeStyle = ring;
                ctx.beginPath();
                // The open quarter is the top one: from -45° to 225° going round.
                ctx.arc(16, 16, 15, -Math.PI / 4, Math.PI * 5 / 4, false);
                ctx.stroke();
            }
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: root.visible
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: I18n.strings.loading ?? ""
            color: Theme.shade("zinc", 500)
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
