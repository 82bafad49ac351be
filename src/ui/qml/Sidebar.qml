// The sidebar: smart lists, projects, tags and the account area.
// API:
//   signal choiceMade()  emitted after every choice (a list, a project, a tag,
//                        the focus timer); the narrow layout closes its drawer.
import QtQuick

Item {
    id: root
    signal choiceMade()
}
