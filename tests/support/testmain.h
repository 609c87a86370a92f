#pragma once

#include "application.h"

#include <QTest>

// Qt Test's main, with our application object in place of a bare QApplication.
#define DIPSWITCH_TEST_MAIN(TestClass)                 \
    int main(int argc, char *argv[])                   \
    {                                                  \
        TApplication application(argc, argv);          \
        Application->Initialize();                     \
        TestClass testObject;                          \
        QTEST_SET_MAIN_SOURCE_PATH                     \
        return QTest::qExec(&testObject, argc, argv);  \
    }
