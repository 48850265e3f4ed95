// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "folderpanel.h"

#include <QDir>
#include <QFileDialog>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>

namespace FolderPanel {

QString chooseFolder(const QString &message, const QString &acceptTitle, const QString &startFolder, QWidget *parent)
{
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("folderPanel"));
    // A title, not a sentence: the desktop's chooser shows no message of its own.
    QString title = message.trimmed();
    if (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    dialog.setWindowTitle(title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, acceptTitle);
    dialog.setDirectory(startFolder);
    // For Qt's own dialog, where the desktop has none: the usual places, and no file-type line.
    dialog.setSidebarUrls({QUrl::fromLocalFile(QDir::homePath()),
                           QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
                           QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                           QUrl::fromLocalFile(QStringLiteral("/"))});
    for (const char *name : {"fileTypeCombo", "fileTypeLabel"})
        if (auto *widget = dialog.findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    if (auto *splitter = dialog.findChild<QSplitter *>())
        splitter->setSizes({180, 600});
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.first();
}

} // namespace FolderPanel
