// Stands in for the application frame in the window tests: the host only
// needs a root item that takes the window's label.
import QtQuick

Rectangle {
    property string windowLabel
    color: "#202020"
}
