// A small footer link that opens its address in the system browser.
import QtQuick
import Vantrel

Text {
    id: root
    signal clicked()
    // Reachable with Tab; Space and Enter choose it.
    activeFocusOnTab: true
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    FocusRing { gap: 2; radius: 3 }
    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: root.clicked()
    font.family: Theme.fontFamily
    font.pixelSize: 10
    font.underline: mouse.containsMouse
    color: mouse.containsMouse ? Theme.shade("indigo", 500) : Theme.mutedText
    MouseArea { id: mouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                onClicked: root.clicked() }
}
