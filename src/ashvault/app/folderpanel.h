// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

class QWidget;

// The panel in which the user picks one folder: the desktop's own folder chooser where
// the desktop provides one (its platform theme: GTK, the portal, Plasma), Qt's dialog
// otherwise, which tests drive like any other dialog.
namespace FolderPanel {

// Shows the chooser modally, titled with the message, its accept button named
// acceptTitle; the folder chosen, or null when cancelled.
QString chooseFolder(const QString &message, const QString &acceptTitle, const QString &startFolder, QWidget *parent);

} // namespace FolderPanel
