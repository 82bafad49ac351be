// The calendar's gesture tests (calendar_qml/tst_*.qml) on the real services
// of quicktestsetup.
#include "quicktestsetup.h"

#include <QtQuickTest>

QUICK_TEST_MAIN_WITH_SETUP(test_calendar_qml, vantrel::QuickTestSetup)
