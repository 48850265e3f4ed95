// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "testsupport.h"

#include <platform/translations.h>
#include <platform/userdefaults.h>

// A test of GUI-free code links no widgets and runs on a core application.
#ifdef QT_WIDGETS_LIB
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QTest>

// Every test process runs offscreen in a home of its own, set up before Qt starts,
// so no test ever reads or writes the real user's files; its language is English, loaded
// as the application loads the user's (the plural forms come from the catalogue).
#define ASHVAULT_TEST_MAIN(TestClass)                                                                                  \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        TemporaryHome home;                                                                                            \
        TestApplication app(argc, argv);                                                                               \
        installTranslations();                                                                                         \
        TestClass testObject;                                                                                          \
        const int status = QTest::qExec(&testObject, argc, argv);                                                      \
        /* written now, while the temporary home still exists */                                                       \
        UserDefaults::standardUserDefaults()->synchronize();                                                           \
        return status;                                                                                                 \
    }
