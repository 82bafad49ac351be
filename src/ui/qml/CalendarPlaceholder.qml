// Stands in for the calendar screen until it is built: an empty surface.
import QtQuick
import Vantrel

Item {
    id: root
}
