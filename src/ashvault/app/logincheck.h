// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class LoginItemManager;
class QCheckBox;

// Shows whether the application starts at login in the check box, read afresh whenever
// its window is shown or activated (the entry may change outside), and writes the
// user's clicks through the manager. Every box bound to one manager agrees with it.
// Without a manager the box is disabled.
void bindLoginCheck(QCheckBox *check, LoginItemManager *manager);
