#pragma once
// Included before everything else in every test source (tests/CMakeLists.txt):
// QTEST_MAIN makes a Test_Application (watched_application.h), so that the
// window-thread statement watch sees which calls to the database a program's
// window makes in answer to an event.
#include <QtTest/qtest.h>

#include "support/watched_application.h"

#if defined(QT_WIDGETS_LIB)
#undef QTEST_MAIN_SETUP
#define QTEST_MAIN_SETUP() QTEST_QAPP_SETUP(Test_Application) QTEST_DISABLE_KEYPAD_NAVIGATION
#endif
