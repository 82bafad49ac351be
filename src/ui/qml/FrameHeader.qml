// The narrow layout's header: menu button, product name centred, search button.
import QtQuick
import Vantrel

Rectangle {
    id: root
    signal menuClicked()
    signal searchClicked()

    color: Theme.dark ? Theme.shade("zinc", 900, 0.8) : Theme.shade("zinc", 50, 0.8)

    ThemeIconButton {
        objectName: "menuButton"
        iconName: "menu"
        accessibleName: I18n.more.a11y_menu ?? ""
        iconSize: 20
        width: 36
        height: 36
        iconColor: Theme.text
        anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
        onClicked: root.menuClicked()
    }

    Text {
        anchors.centerIn: parent
        text: "Vantrel"
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
        font.letterSpacing: 0.35
    }

    ThemeIconButton {
        objectName: "headerSearchButton"
        iconName: "search"
        iconSize: 20
        width: 36
        height: 36
        iconColor: Theme.text
        anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
        accessibleName: I18n.more.a11y_search ?? ""
        onClicked: root.searchClicked()
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
