// A block heading of the detail panel in extra-small bold grey capitals.
import QtQuick
import Vantrel

Text {
    font.family: Theme.fontFamily
    font.pixelSize: 11
    font.weight: Font.Bold
    font.letterSpacing: 0.8
    font.capitalization: Font.AllUppercase
    color: Theme.shade("zinc", 400)
}
