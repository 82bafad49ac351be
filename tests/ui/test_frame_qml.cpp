// The frame's QML tests (tst_frame.qml) on the real services of quicktestsetup.
#include "quicktestsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(test_frame_qml, vantrel::QuickTestSetup)
