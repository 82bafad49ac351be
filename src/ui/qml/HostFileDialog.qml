// The host's file dialog for backups: the Qt Quick file dialog offering JSON
// files, the platform's own where its theme has one. `saving` picks the save
// or the open mode. The host builds it over a window when a file is asked
// for, sets the folder it starts in and reads `selectedFile` once `answered`
// says it was accepted. Replacing a file is asked by the host, so that it is
// asked once whichever dialog shows.
import QtQuick
import QtQuick.Dialogs

FileDialog {
    property bool saving: true
    signal answered(bool yes)

    title: saving ? "Save As" : "Open"
    fileMode: saving ? FileDialog.SaveFile : FileDialog.OpenFile
    acceptLabel: saving ? "Save" : "Open"
    nameFilters: ["JSON (*.json)"]
    defaultSuffix: "json"
    options: FileDialog.DontConfirmOverwrite
    onAccepted: answered(true)
    onRejected: answered(false)
}
