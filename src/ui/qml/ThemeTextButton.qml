// Qt Quick Controls' Button in the program's look: filled (baseColor,
// hoverColor under the pointer) or `outlined`, with an optional icon after
// the text.
//   ThemeTextButton { text: I18n.strings.add; blocked: !form.canSubmit; onClicked: form.submit() }
// A `blocked` button looks dimmed yet stays a Tab stop and keeps its name,
// so the keyboard path through a form does not change while it is being
// filled in; its clicks still arrive, and the action they call refuses on
// its own. Keys: Qt's Space, and Enter as elsewhere on the desktop; a pointer
// click does not take the focus.
import QtQuick
import QtQuick.Controls.Basic
import Vantrel

Button {
    id: root
    property bool outlined: false
    property bool blocked: false
    property string iconName
    property color baseColor: Theme.shade("indigo", 600)
    property color hoverColor: Theme.shade("indigo", 700)
    property color textColor: outlined ? Theme.mutedText : "white"
    property int fontWeight: Font.DemiBold

    focusPolicy: Qt.TabFocus
    hoverEnabled: true
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()
    // Said as Qt says it once a screen reader asks, but also before that;
    // a screen reader's press clicks it (Qt 6.4 does not reach the control's own).
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: root.clicked()

    font.family: Theme.fontFamily
    font.pixelSize: 12
    font.weight: fontWeight
    padding: 0
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 36
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    opacity: blocked || !enabled ? 0.5 : 1

    background: Rectangle {
        radius: Theme.radiusButton
        color: root.outlined ? (root.hovered ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 50)) : "transparent")
                             : (root.hovered && !root.blocked ? root.hoverColor : root.baseColor)
        border.width: root.outlined ? 1 : 0
        border.color: Theme.dark ? Theme.shade("zinc", 700) : Theme.shade("zinc", 200)
        Behavior on color { VColorAnimation {} }
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth + (trailingIcon.visible ? trailingIcon.width + 6 : 0)
        Row {
            anchors.centerIn: parent
            spacing: 6
            Text {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font: root.font
                color: root.textColor
            }
            Icon {
                id: trailingIcon
                visible: root.iconName !== ""
                anchors.verticalCenter: parent.verticalCenter
                name: root.iconName
                size: 12
                color: root.textColor
            }
        }
    }
    FocusRing { radius: Theme.radiusButton + gap }
    HoverHandler { cursorShape: root.blocked ? Qt.ArrowCursor : Qt.PointingHandCursor }
}
