// Loaded by the host before the main window's first frame, only so that Qt
// Quick's QML types are registered; nothing is built from it.
import QtQuick

QtObject {}
