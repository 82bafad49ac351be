# The Debian package, built by CPack from the install rules (scripts/package.sh).
set(VANTREL_HOMEPAGE "https://vantrel.example" CACHE STRING "The project's home page, named by the package and the AppStream metainfo")
set(VANTREL_SCREENSHOTS_URL "${VANTREL_HOMEPAGE}/screenshots" CACHE STRING
    "Where the software centre fetches the images of docs/screenshots from")
set(VANTREL_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the program's licence")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vantrel developers")
set(CPACK_PACKAGE_CONTACT "The Vantrel developers <packages@vantrel.example>" CACHE STRING "The package's maintainer")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "task manager with reminders and a quick-add window")
set(CPACK_PACKAGE_DESCRIPTION
    "Vantrel keeps tasks with due dates and times, priorities, recurrence,\n"
    "reminders, checklists and attachments, sorted into projects and tags,\n"
    "with smart lists and a focus timer. Alt+Space opens a quick-add window\n"
    "that reads dates typed in Italian, English, Spanish, French and German.\n"
    "Everything is kept in a local SQLite database. The vantrel command adds,\n"
    "lists and completes tasks from scripts.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VANTREL_HOMEPAGE})
# The shared libraries the programs link, from dpkg-shlibdeps...
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# ...plus what the program loads at run time, which no linker sees: the QML
# modules that src/ui/qml imports (and the modules those import: the Quick
# file dialog uses Layouts and the folder list model), and the
# SVG image and icon plugins that draw the window and tray icon. The package
# check compares this list with the imports and with what a running copy maps.
set(VANTREL_RUNTIME_DEPENDS
  qml6-module-qtqml
  qml6-module-qtqml-models
  qml6-module-qtqml-workerscript
  qml6-module-qtquick
  qml6-module-qtquick-controls
  qml6-module-qtquick-dialogs
  qml6-module-qtquick-layouts
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qtquick-shapes
  qml6-module-qtquick-templates
  qml6-module-qtquick-window
  libqt6svg6
)
string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_DEPENDS "${VANTREL_RUNTIME_DEPENDS}")
# Opening web addresses and checking the hosted service's certificate.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, ca-certificates")

include(CPack)
