// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The "Start Ashvault at login" boxes of the settings and backups pages: what they show
// and what a click writes, agreeing with each other and with the autostart folder.
#include "testmain.h"

#include <ashvault/app/logincheck.h>
#include <lumakit/services/loginitemmanager.h>
#include <platform/loginitems.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QWidget>

namespace {
QString entryPath() { return LoginItems::entryPath(LoginItemManager::launchHelperIdentifier()); }
} // namespace

class TestLoginCheck final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { QDir(LoginItems::autostartFolder()).removeRecursively(); }

    void boxesFollowTheEntry()
    {
        LoginItemManager manager;
        QWidget settings;
        QWidget backups;
        auto *settingsCheck = new QCheckBox("Start Ashvault at login", &settings);
        auto *backupsCheck = new QCheckBox("Start Ashvault at login", &backups);
        bindLoginCheck(settingsCheck, &manager);
        bindLoginCheck(backupsCheck, &manager);
        QVERIFY(settingsCheck->isEnabled());
        QVERIFY(!settingsCheck->isChecked());

        settingsCheck->click();
        QVERIFY(QFile::exists(entryPath()));
        QVERIFY(backupsCheck->isChecked());

        backupsCheck->click();
        QVERIFY(!QFile::exists(entryPath()));
        QVERIFY(!settingsCheck->isChecked());

        // Changed outside while the window was away: read again when it comes up.
        QVERIFY(LoginItems::setEnabled(LoginItemManager::launchHelperIdentifier(), "Ashvault",
                                       LoginItemManager::launchHelperPath(), true));
        QVERIFY(!backupsCheck->isChecked());
        backups.show();
        QTRY_VERIFY(backupsCheck->isChecked());
    }

    void aBoxWithoutManagerIsOff()
    {
        QVERIFY(LoginItems::setEnabled(LoginItemManager::launchHelperIdentifier(), "Ashvault",
                                       LoginItemManager::launchHelperPath(), true));
        QCheckBox check;
        bindLoginCheck(&check, nullptr);
        QVERIFY(!check.isEnabled());
        QVERIFY(!check.isChecked());
    }
};

ASHVAULT_TEST_MAIN(TestLoginCheck)
#include "tst_logincheck.moc"
