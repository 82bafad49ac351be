// Stands in for the application frame while its full layout is still being
// built: the test sets `ready` when it is up.
import QtQuick

Rectangle {
    property string windowLabel
    property bool startupScreen
    property bool ready: false
    color: "#202020"
}
