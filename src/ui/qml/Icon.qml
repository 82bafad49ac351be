// A Material Icons glyph by its ligature name.
//   Icon { name: "close"; size: 14; color: Theme.mutedText }
import QtQuick
import Vantrel

Text {
    id: root
    property string name
    property int size: 16

    text: root.name
    color: Theme.text
    font.family: Theme.iconFontFamily
    font.pixelSize: root.size
    width: root.size
    height: root.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
    textFormat: Text.PlainText
}
