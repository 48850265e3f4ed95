// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "deletequestion.h"

#include "shownnames.h"

#include <ashvault/engine/keys.h>
#include <lumakit/foundation/bytesizes.h>
#include <ashvault/engine/restoration.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>

namespace {
QString sizeText(quint64 bytes) { return formattedByteSize(qint64(bytes)); }

// Both questions end here. Anything but the first button counts as a no, so closing the alert in
// another way deletes nothing. The count goes into the button's title alone; the texts arrive
// finished.
bool confirmed(const QString &title, const QString &message, qsizetype count)
{
    return alert_destructive(title, message, DeleteQuestion::buttonTitle(count),
                             QCoreApplication::translate("DeleteQuestion", "Cancel")) == AlertFirstButton;
}
} // namespace

QString DeleteQuestion::withoutAskingKey() { return QStringLiteral("DeleteBackupsWithoutAsking"); }

// The count passed to tr() picks the plural form from the loaded translation; without one, the
// source text appears with its literal “(s)”.
QString DeleteQuestion::buttonTitle(qsizetype count) { return tr("Delete %n Backup(s)", nullptr, int(count)); }

bool DeleteQuestion::ask(const QStringList &names, quint64 bytes)
{
    if (names.size() == 1) {
        const QString name = breakable(shownName(nameFromBytes(Restoration::restoredName(names.first()))));
        // The message fills both places with a single arg() call, which replaces them in one pass:
        // an item named “%2” stays as it is instead of taking in the size.
        return confirmed(tr("Delete “%1”?").arg(name),
                         tr("The backup of “%1” (%2) will be deleted for good. It cannot be restored afterwards.")
                             .arg(name, sizeText(bytes)),
                         1);
    }
    return confirmed(tr("Delete %n Backups?", nullptr, int(names.size())),
                     tr("The %n selected backups (%1 in all) will be deleted for good. They cannot be restored "
                        "afterwards.",
                        nullptr, int(names.size()))
                         .arg(sizeText(bytes)),
                     names.size());
}

bool DeleteQuestion::askAll(qsizetype count, quint64 bytes)
{
    // The headline is the same for any count; the message and the button follow it, so a single
    // backup is not described as “All 1 backups”.
    return confirmed(
        tr("Delete All Backups?"),
        count == 1
            ? tr("The one backup (%1) will be deleted for good. It cannot be restored afterwards.").arg(sizeText(bytes))
            : tr("All %n backups (%1 in all) will be deleted for good. They cannot be restored afterwards.", nullptr,
                 int(count))
                  .arg(sizeText(bytes)),
        count);
}
