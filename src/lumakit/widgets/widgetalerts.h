// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Routes the alerts of code that links no widgets (see alertsink.h) to the modal alert
// family's windows. The application object installs it; so does anything that makes
// its own QApplication and wants those alerts shown.
void installWidgetAlertSink();
