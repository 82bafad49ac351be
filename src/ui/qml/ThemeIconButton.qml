// Qt Quick Controls' AbstractButton in the program's look: a square holding
// one icon, whose ground lights up under the pointer.
//   ThemeIconButton { iconName: "close"; iconSize: 16; accessibleName: I18n.more.a11y_close; onClicked: ... }
// `accessibleName` is what a screen reader says for it (the icon says
// nothing). Keys: Qt's Space, and Enter as elsewhere on the desktop; a Tab
// stop that a pointer click does not take the focus to.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

AbstractButton {
    id: root
    property string iconName
    property int iconSize: 16
    property color iconColor: Theme.mutedText
    property color hoverIconColor: iconColor
    property string accessibleName
    property color baseColor: "transparent"
    property color hoverColor: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
    property color borderColor: "transparent"

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    // Said as Qt says it once a screen reader asks, but also before that;
    // a screen reader's press clicks it (Qt 6.4 does not reach the control's own).
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: root.clicked()

    implicitWidth: 32
    implicitHeight: 32
    padding: 0

    background: Rectangle {
        radius: Theme.radiusSmall
        color: root.hovered ? root.hoverColor : root.baseColor
        border.width: root.borderColor.a > 0 ? 1 : 0
        border.color: root.borderColor
        Behavior on color { VColorAnimation {} }
    }
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: root.iconSize
            color: root.hovered ? root.hoverIconColor : root.iconColor
        }
    }
    FocusRing { radius: Theme.radiusSmall + gap }
    HoverHandler { cursorShape: Qt.PointingHandCursor }
}
