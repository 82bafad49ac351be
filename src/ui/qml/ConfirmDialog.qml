// The confirmation dialog of the main window, drawn over everything while
// Store.confirmDialog.isOpen. Confirm runs the request's action and closes;
// the cancel button, the close button, a click on the backdrop and Escape
// close without it. Enter does nothing.
import QtQuick
import Vantrel

FocusScope {
    id: root
    readonly property var request: Store.confirmDialog
    readonly property bool open: request.isOpen === true
    readonly property string titleText: (request.title ?? "") !== "" ? request.title : (I18n.strings.confirm_delete_title ?? "")
    readonly property string confirmText: (request.confirmLabel ?? "") !== "" ? request.confirmLabel : (I18n.strings.confirm ?? "")
    readonly property string cancelText: (request.cancelLabel ?? "") !== "" ? request.cancelLabel : (I18n.strings.cancel ?? "")

    visible: open
    z: 100
    // A screen reader announces it when it opens: it takes the keyboard focus.
    Accessible.role: Accessible.Dialog
    Accessible.name: titleText
    Accessible.description: request.message ?? ""

    function cancel() { Store.closeConfirmDialog(); }
    function confirm() { Store.confirmDialogAccept(); }

    // The keyboard focus goes back where it was when the dialog closes.
    property Item focusBefore: null
    // Built on the first request, the dialog may start out open.
    Component.onCompleted: if (open) openChanged()
    onOpenChanged: {
        if (open) {
            focusBefore = Window.activeFocusItem;
            opening.restart();
            root.forceActiveFocus();
        } else {
            opening.stop();
            if (focusBefore && root.activeFocus)
                focusBefore.forceActiveFocus();
            focusBefore = null;
        }
    }

    // Escape wins over any window shortcut while the dialog is open.
    Keys.onShortcutOverride: (event) => { event.accepted = root.open && event.key === Qt.Key_Escape; }
    Keys.onEscapePressed: (event) => {
        if (root.open) {
            root.cancel();
            event.accepted = true;
        }
    }

    Rectangle {
        id: backdrop
        objectName: "confirmBackdrop"
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.6)
        opacity: 0
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onClicked: root.cancel()
            onWheel: (wheel) => wheel.accepted = true
        }
    }

    VShadow { target: card; radius: card.radius; spread: 14; strength: 0.25; offsetY: 10 }

    Rectangle {
        id: card
        objectName: "confirmCard"
        width: Math.min(384, root.width - 32)
        height: content.implicitHeight + 40
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 0
        radius: Theme.radiusDialog
        color: Theme.raised
        border.color: Theme.border
        border.width: 1
        opacity: 0
        transform: Translate { id: cardShift; y: 0 }

        // Clicks inside the card that hit no button stay here.
        MouseArea { anchors.fill: parent; hoverEnabled: true }

        ThemeIconButton {
            objectName: "confirmClose"
            iconName: "close"
            accessibleName: I18n.more.a11y_close ?? ""
            iconSize: 16
            width: 28
            height: 28
            iconColor: Theme.shade("zinc", 400)
            hoverIconColor: Theme.dark ? Theme.shade("zinc", 200) : Theme.shade("zinc", 600)
            hoverColor: Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100)
            anchors { top: parent.top; right: parent.right; topMargin: 14; rightMargin: 14 }
            onClicked: root.cancel()
        }

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 20 }

            Rectangle {
                objectName: "confirmSign"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 44
                height: 44
                radius: 22
                color: Theme.dark ? Theme.shade("rose", 950, 0.2) : Theme.shade("rose", 50)
                border.color: Theme.dark ? Theme.shade("rose", 900, 0.5) : Theme.shade("rose", 100)
                Icon {
                    anchors.centerIn: parent
                    name: "warning_amber"
                    size: 20
                    color: Theme.shade("rose", 500)
                }
            }

            Item { width: 1; height: 12 }

            Text {
                objectName: "confirmTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.titleText
                color: Theme.strongText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
            }

            Item { width: 1; height: 6 }

            Text {
                objectName: "confirmMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.request.message ?? ""
                textFormat: Text.PlainText
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                lineHeight: 1.625
            }

            Item { width: 1; height: 20 }

            Row {
                width: parent.width
                spacing: 10

                ThemeTextButton {
                    objectName: "confirmCancel"
                    width: (parent.width - parent.spacing) / 2
                    text: root.cancelText
                    outlined: true
                    onClicked: root.cancel()
                }
                ThemeTextButton {
                    objectName: "confirmAccept"
                    width: (parent.width - parent.spacing) / 2
                    text: root.confirmText
                    baseColor: Theme.shade("rose", 500)
                    hoverColor: Theme.shade("rose", 600)
                    textColor: "white"
                    onClicked: root.confirm()
                }
            }
        }
    }

    // Played once per opening; closing has no animation.
    ParallelAnimation {
        id: opening
        NumberAnimation { target: backdrop; property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutQuad }
        NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
        NumberAnimation { target: card; property: "scale"; from: 0.96; to: 1; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
        NumberAnimation { target: cardShift; property: "y"; from: 8; to: 0; duration: 250; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
    }
}
