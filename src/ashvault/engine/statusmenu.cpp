// The status line, the backups submenu and the tray icon (placeholder until the menu exists).
#include "ashvault.h"

void Ashvault::refreshStatusMenu() {}
void Ashvault::refreshBackupMenu() {}
void Ashvault::refreshMenubarIcon() {}
void Ashvault::refreshGUI()
{
    refreshStatusMenu();
    refreshBackupMenu();
    refreshMenubarIcon();
}
void Ashvault::setMenubarImage(const QString &) {}
