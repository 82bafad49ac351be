// The host's message ("alert"): a title, the text and OK, modal to the
// window it opens over. With `question` a Cancel button follows; OK then
// answers yes. Escape cancels. `answered` tells once how it was closed.
import QtQuick
import QtQuick.Dialogs

MessageDialog {
    id: root
    property bool question: false
    signal answered(bool yes)
    property bool done: false
    function finish(yes) {
        if (done)
            return;
        done = true;
        answered(yes);
    }

    title: "Vantrel"
    buttons: question ? (MessageDialog.Ok | MessageDialog.Cancel) : MessageDialog.Ok
    // The button comes first; closing by Escape gives only rejected.
    onButtonClicked: (button, role) => finish(button === MessageDialog.Ok)
    onAccepted: finish(true)
    onRejected: finish(false)
}
