// "Calendar accounts": the form that connects a CalDAV server (address, user
// name, password, Connect) or, once connected, the account with its lists
// and Disconnect (the status line and Sync are in the sidebar's footer).
// The password field is emptied as soon as the form is sent or closed; the
// password is never shown again.
//   CalDavDialog { id: accounts }  accounts.open()
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Vantrel

Item {
    function open() { root.open(); }

    Dialog {
        id: root
        objectName: "calDavDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(440, (parent ? parent.width : 440) - 32)
        modal: true
        dim: true
        focus: true
        padding: 24
        closePolicy: Popup.CloseOnEscape
        title: I18n.more.caldav_accounts ?? ""
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

        readonly property bool showForm: !CalDav.connected || CalDav.needsPassword
        onOpened: (showForm ? addressField : doneButton).forceActiveFocus()
        onClosed: passwordField.text = ""

        function send() {
            if (!connectButton.enabled)
                return;
            const password = passwordField.text;
            passwordField.text = "";
            CalDav.connectAccount(addressField.text, userField.text, password);
        }

        background: Rectangle {
            radius: Theme.radiusDialog
            color: Theme.raised
            border.color: Theme.border
            border.width: 1
        }

        header: Label {
            text: root.title
            padding: 24
            bottomPadding: 0
            font.family: Theme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
            color: Theme.strongText
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        contentItem: Column {
            spacing: 10

            // Not connected (or the keychain lost the password): the form.
            Column {
                width: parent.width
                spacing: 10
                visible: root.showForm

                Label {
                    width: parent.width
                    text: I18n.more.caldav_intro ?? ""
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily; font.pixelSize: 13
                    color: Theme.mutedText
                }
                Label { id: addressLabel; text: I18n.more.caldav_server_address ?? ""; font.family: Theme.fontFamily
                        font.pixelSize: 12; font.weight: Font.Medium; color: Theme.text }
                TextField {
                    id: addressField
                    objectName: "calDavAddress"
                    width: parent.width
                    placeholderText: "https://"
                    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                    Accessible.name: addressLabel.text
                    onAccepted: userField.forceActiveFocus()
                }
                Label { id: userLabel; text: I18n.more.caldav_user_name ?? ""; font.family: Theme.fontFamily
                        font.pixelSize: 12; font.weight: Font.Medium; color: Theme.text }
                TextField {
                    id: userField
                    objectName: "calDavUser"
                    width: parent.width
                    inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
                    Accessible.name: userLabel.text
                    onAccepted: passwordField.forceActiveFocus()
                }
                Label { id: passwordLabel; text: I18n.more.caldav_password ?? ""; font.family: Theme.fontFamily
                        font.pixelSize: 12; font.weight: Font.Medium; color: Theme.text }
                TextField {
                    id: passwordField
                    objectName: "calDavPassword"
                    width: parent.width
                    echoMode: TextInput.Password
                    inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                    // Qt 6.4 hands a password field to AT-SPI without its name
                    // (the label just before it is read out); later Qt keeps it.
                    Accessible.name: passwordLabel.text
                    onAccepted: root.send()
                }
                Label {
                    objectName: "calDavError"
                    width: parent.width
                    visible: text !== ""
                    text: CalDav.connecting ? (I18n.more.caldav_connecting ?? "") : CalDav.connectError
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily; font.pixelSize: 12
                    color: CalDav.connecting ? Theme.mutedText : Theme.shade("red", 600)
                    Accessible.role: CalDav.connecting ? Accessible.StaticText : Accessible.AlertMessage
                    Accessible.name: text
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    ThemeTextButton {
                        objectName: "calDavClose"
                        text: I18n.more.a11y_close ?? ""
                        outlined: true
                        onClicked: root.close()
                    }
                    ThemeTextButton {
                        id: connectButton
                        objectName: "calDavConnect"
                        text: I18n.more.caldav_connect ?? ""
                        enabled: !CalDav.busy && addressField.text.trim() !== "" && userField.text.trim() !== ""
                                 && passwordField.text !== ""
                        onClicked: root.send()
                    }
                }
            }

            // Connected: the account, its lists, the status line.
            Column {
                width: parent.width
                spacing: 10
                visible: !root.showForm

                Label {
                    objectName: "calDavAccount"
                    width: parent.width
                    text: (I18n.more.caldav_connected_as ?? "") + CalDav.userName + "\n" + CalDav.serverAddress
                    wrapMode: Text.WrapAnywhere
                    font.family: Theme.fontFamily; font.pixelSize: 13
                    color: Theme.text
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Repeater {
                    model: CalDav.listNames
                    delegate: Label {
                        required property string modelData
                        width: parent.width
                        text: "• " + modelData
                        elide: Text.ElideRight
                        property bool mayElide: true  // the server's words
                        font.family: Theme.fontFamily; font.pixelSize: 12
                        color: Theme.mutedText
                    }
                }
                Row {
                    anchors.right: parent.right
                    spacing: 8
                    ThemeTextButton {
                        objectName: "calDavDisconnect"
                        text: I18n.more.caldav_disconnect ?? ""
                        outlined: true
                        enabled: !CalDav.busy
                        onClicked: { root.close(); CalDav.requestDisconnect(); }
                    }
                    ThemeTextButton {
                        id: doneButton
                        objectName: "calDavDone"
                        text: I18n.more.a11y_close ?? ""
                        onClicked: root.close()
                    }
                }
            }
        }
    }
}
