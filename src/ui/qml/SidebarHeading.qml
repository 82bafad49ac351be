// A group heading of the sidebar in small grey capitals, with a "+" button.
import QtQuick
import Vantrel

Item {
    id: root
    property string text
    property string buttonName
    // What a screen reader says for the "+" button.
    property string buttonLabel: (I18n.strings.add ?? "") + ": " + text
    signal addClicked()
    implicitHeight: 24

    Text {
        Accessible.role: Accessible.Heading
        Accessible.name: root.text
        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
        text: root.text.toUpperCase()
        font.family: Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: Theme.shade("zinc", 400)
    }
    ThemeIconButton {
        objectName: root.buttonName
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 22; height: 22
        iconName: "add"; iconSize: 16
        accessibleName: root.buttonLabel
        onClicked: root.addClicked()
    }
}
