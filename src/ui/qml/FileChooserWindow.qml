// The program's own file dialog, for platforms that offer none: the Qt Quick
// file dialog in a window of its own, modal to the whole program, offering
// JSON files. `saving` picks the save or the open mode; `folder` and `file`
// are where it starts (the file's name is proposed when saving). Once
// closed, `chosen` holds the accepted file, or nothing after a cancel. The
// host builds it when a file is asked for, and may show it again (after a
// refused overwrite) with other `folder` and `file`.
import QtQuick
import QtQuick.Window
import QtQuick.Dialogs
import Vantrel

Window {
    id: root
    property bool saving: true
    property url folder
    property url file
    property url chosen
    // The Qt Quick dialog could not be opened (a module missing): the window
    // closes at once and says so here.
    property bool failed: false

    title: saving ? "Save As" : "Open"
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    color: Theme.raised
    width: 720
    height: 520
    minimumWidth: 480
    minimumHeight: 360

    onVisibleChanged: {
        if (!visible) {
            if (dialog.visible) dialog.close();
            return;
        }
        chosen = "";
        if (folder.toString() !== "") dialog.currentFolder = folder;
        if (file.toString() !== "") dialog.selectedFile = file;
        dialog.open();
        if (!dialog.visible) {
            failed = true;
            close();
        }
    }

    FileDialog {
        id: dialog
        objectName: "fileDialog"
        parentWindow: root
        // The window around it is the modal one.
        modality: Qt.NonModal
        fileMode: root.saving ? FileDialog.SaveFile : FileDialog.OpenFile
        acceptLabel: root.saving ? "Save" : "Open"
        nameFilters: ["JSON (*.json)"]
        onAccepted: {
            root.chosen = selectedFile;
            root.close();
        }
        onRejected: root.close()
    }
}
