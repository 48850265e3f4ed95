#pragma once

#include "testsupport.h"

#include <platform/userdefaults.h>

#include <QApplication>
#include <QTest>

// Every test process runs offscreen in a home of its own, set up before Qt starts,
// so no test ever reads or writes the real user's files.
#define ASHVAULT_TEST_MAIN(TestClass)                                                    \
    int main(int argc, char **argv)                                                      \
    {                                                                                    \
        TemporaryHome home;                                                              \
        QApplication app(argc, argv);                                                    \
        TestClass testObject;                                                            \
        const int status = QTest::qExec(&testObject, argc, argv);                        \
        /* written now, while the temporary home still exists */                        \
        UserDefaults::standardUserDefaults()->synchronize();                             \
        return status;                                                                   \
    }
