// "Import backup…": the system's open dialog (through the host), then a dialog over the window
// that either offers merge or replace for a checked file, or tells what is
// wrong with it and where. Nothing is written before the user picks a mode.
//   ImportDialog { id: importer }  importer.start()
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Vantrel

Item {
    id: root

    // The open dialog answers later, through the host's signal.
    function start() {
        waiting = true;
        Host.chooseBackupFile();
    }
    property bool waiting: false
    Connections {
        target: Host
        function onBackupFileChosen(path) {
            if (!root.waiting)
                return;
            root.waiting = false;
            if (path !== "")
                controller.chooseFile(path);
        }
    }
    readonly property alias controller: controller

    BackupImport {
        id: controller
        objectName: "backupImport"
        store: Store
        onStateChanged: if (state !== "idle") popup.open()
    }

    Popup {
        id: popup
        objectName: "importPopup"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, (parent ? parent.width : 420) - 32)
        modal: true
        dim: true
        focus: true
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onClosed: controller.reset()
        T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }

        background: Rectangle {
            radius: Theme.radiusDialog
            color: Theme.raised
            border.color: Theme.border
            border.width: 1
        }

        contentItem: Column {
            spacing: 14
            Accessible.role: Accessible.Dialog
            Accessible.name: I18n.more.import_title ?? ""

            Text {
                width: parent.width
                text: controller.state === "failed" ? (I18n.more.import_failed ?? "")
                    : controller.state === "done" ? (I18n.more.import_done ?? "")
                    : (I18n.more.import_title ?? "")
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily; font.pixelSize: 17; font.weight: Font.DemiBold
                color: Theme.strongText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "importDetail"
                width: parent.width
                visible: text !== ""
                text: controller.state === "choosing"
                      ? controller.fileName + " · " + (I18n.more.import_mode_question ?? "")
                      : controller.detail
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily; font.pixelSize: 13
                color: controller.state === "failed" ? Theme.shade("red", 600) : Theme.mutedText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Repeater {
                model: controller.state === "choosing" ? [
                    { replace: false, name: I18n.more.import_merge ?? "", desc: I18n.more.import_merge_desc ?? "" },
                    { replace: true, name: I18n.more.import_replace ?? "", desc: I18n.more.import_replace_desc ?? "" }
                ] : []
                delegate: Rectangle {
                    required property var modelData
                    objectName: modelData.replace ? "importReplace" : "importMerge"
                    width: parent.width
                    height: choiceText.implicitHeight + 20
                    radius: Theme.radiusButton
                    color: choiceMouse.containsMouse || activeFocus ? (Theme.dark ? Theme.shade("zinc", 800) : Theme.shade("zinc", 100))
                                                                    : "transparent"
                    border.width: 1
                    border.color: modelData.replace ? Theme.shade("red", 400) : Theme.border
                    activeFocusOnTab: true
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.name
                    Accessible.description: modelData.desc
                    Accessible.onPressAction: controller.run(modelData.replace)
                    Keys.onReturnPressed: controller.run(modelData.replace)
                    Keys.onSpacePressed: controller.run(modelData.replace)
                    Column {
                        id: choiceText
                        x: 12; width: parent.width - 24
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Text { text: parent.parent.modelData.name; font.family: Theme.fontFamily; font.pixelSize: 14
                               font.weight: Font.DemiBold; color: Theme.text }
                        Text { width: parent.width; text: parent.parent.modelData.desc; wrapMode: Text.Wrap
                               font.family: Theme.fontFamily; font.pixelSize: 12; color: Theme.mutedText }
                    }
                    MouseArea { id: choiceMouse; anchors.fill: parent; hoverEnabled: true; cursorShape: Qt.PointingHandCursor
                                onClicked: controller.run(parent.modelData.replace) }
                }
            }

            ThemeTextButton {
                objectName: "importClose"
                anchors.right: parent.right
                outlined: controller.state === "choosing"
                text: controller.state === "choosing" ? (I18n.strings.cancel ?? "") : "OK"
                onClicked: popup.close()
            }
        }
    }
}
