// The keyboard's QML tests (keys_qml/) on the real services of quicktestsetup.
#include "quicktestsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(test_keys_qml, vantrel::QuickTestSetup)
