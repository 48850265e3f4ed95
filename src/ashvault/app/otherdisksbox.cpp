// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "otherdisksbox.h"

#include <ashvault/engine/keys.h>
#include <ashvault/engine/trashdisks.h>
#include <lumakit/core/lumakit.h>
#include <platform/mounttable.h>
#include <platform/notificationcenter.h>

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QVBoxLayout>

// Shows one checkbox per disk that TrashDisks::find returns, and rebuilds them from the current
// mount table at construction and when the MountWatcher reports a change. Toggling a box stores
// the choice through TrashDisks::setCovered and then posts kTrashDisksChangedKey. No disk state is
// kept here, so reload() reads it afresh.
OtherDisksBox::OtherDisksBox(QWidget *parent) : QGroupBox(tr("Other Disks"), parent)
{
    setObjectName(QStringLiteral("otherDisksBox"));
    auto *layout = new QVBoxLayout(this);
    auto *note =
        new QLabel(tr("Items deleted on another disk go to that disk's own Trash. Back up the Trash of:"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_list = new QVBoxLayout;
    layout->addLayout(m_list);
    auto *watcher = new MountWatcher(this);
    connect(watcher, &MountWatcher::changed, this, &OtherDisksBox::reload);
    reload();
}

void OtherDisksBox::reload()
{
    // A layout item does not own its widget: deleting only the item would leave the old checkbox
    // visible as a child of this box.
    while (QLayoutItem *item = m_list->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<TrashDisks::Disk> disks = TrashDisks::find(MountTable::read(), true);
    if (disks.isEmpty()) {
        auto *none = new QLabel(tr("No other disks are mounted."), this);
        none->setEnabled(false);
        m_list->addWidget(none);
        return;
    }
    for (const TrashDisks::Disk &disk : disks) {
        const QString place = QFile::decodeName(disk.mount.mountPoint);
        const QString kind = disk.removable ? tr("removable, %1").arg(disk.mount.type) : disk.mount.type;
        auto *check = new QCheckBox(tr("%1 (%2)").arg(place, kind), this);
        check->setObjectName(QStringLiteral("otherDiskCheck"));
        // Set before toggled is connected, so filling the list neither stores a choice nor posts a
        // notification.
        check->setChecked(disk.covered);
        check->setToolTip(disk.trashes.isEmpty() ? tr("Nothing has been deleted on this disk yet")
                                                 : tr("Its Trash: %1").arg(QFile::decodeName(disk.trashes.first())));
        // The mount point is captured by value, because the list of disks is gone once reload()
        // returns.
        connect(check, &QCheckBox::toggled, this, [mountPoint = disk.mount.mountPoint](bool on) {
            TrashDisks::setCovered(mountPoint, on);
            notificationCenter->post(kTrashDisksChangedKey);
        });
        m_list->addWidget(check);
    }
}
