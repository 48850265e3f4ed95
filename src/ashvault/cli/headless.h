// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// `ashvault --headless`: the engine without tray icon or windows, for a machine without
// a desktop session (a systemd user service). It takes the same instance lock as the
// tray application (a second start of either leaves), carries out the commands other
// starts hand it, and quits on SIGTERM, SIGINT or SIGHUP once the work under way is
// recorded and the settings are written. Returns the exit status.
int runHeadless(int argc, char **argv);
