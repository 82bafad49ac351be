// The program's message window: a title, the text (wrapping, selectable)
// and OK, modal to the whole program. A second button appears with
// `cancelText` (a question: OK answers yes). Return and Enter accept,
// Escape and the window's close button cancel; `accepted` tells which.
// The host builds it when a message is shown and waits until it closes.
import QtQuick
import QtQuick.Window
import Vantrel

Window {
    id: root
    property string text
    property string acceptText: "OK"
    property string cancelText: ""
    property bool accepted: false

    function finish(ok) {
        accepted = ok;
        close();
    }

    title: "Vantrel"
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    color: Theme.raised
    width: 420
    height: Math.min(body.implicitHeight + 48 + buttons.height + 20, 560)
    minimumWidth: 320
    minimumHeight: height
    maximumHeight: height

    FocusScope {
        id: content
        objectName: "alertContent"
        anchors.fill: parent
        focus: true
        // What a screen reader announces as the window opens.
        Accessible.role: root.cancelText === "" ? Accessible.AlertMessage : Accessible.Dialog
        Accessible.name: root.title
        Accessible.description: root.text

        Keys.onReturnPressed: root.finish(true)
        Keys.onEnterPressed: root.finish(true)
        Keys.onEscapePressed: root.finish(false)

        Flickable {
            id: scroller
            anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top
                      margins: 24; bottomMargin: 20 }
            contentHeight: body.implicitHeight
            clip: contentHeight > height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            TextEdit {
                id: body
                objectName: "alertText"
                width: scroller.width
                text: root.text
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                // Selecting with the mouse must not take the keys from the buttons.
                activeFocusOnPress: false
                color: Theme.text
                selectionColor: Theme.accent
                selectedTextColor: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
                Accessible.ignored: true
            }
        }

        Row {
            id: buttons
            anchors { right: parent.right; bottom: parent.bottom; margins: 20 }
            spacing: 10
            layoutDirection: Qt.RightToLeft

            VTextButton {
                id: okButton
                objectName: "alertAccept"
                width: Math.max(implicitWidth, 88)
                text: root.acceptText
                focus: true
                onClicked: root.finish(true)
            }
            VTextButton {
                objectName: "alertCancel"
                visible: root.cancelText !== ""
                width: Math.max(implicitWidth, 88)
                text: root.cancelText
                outlined: true
                onClicked: root.finish(false)
            }
        }
    }
}
