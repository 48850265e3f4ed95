// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Opens URLs, files and folders with the user's default handlers (xdg-open) and
// starts programs. Every opening goes through one replaceable opener, so tests can
// record what would have been opened and nothing ever starts a browser or mail program.
class Workspace final
{
public:
    using Opener = std::function<bool(const QUrl &url)>;
    using Launcher = std::function<bool(const QString &path, const QStringList &arguments)>;

    static Workspace *sharedWorkspace();

    bool openURL(const QUrl &url);
    bool openFile(const QString &path);
    // Shows the files (exact path bytes) selected in the desktop's file manager through
    // org.freedesktop.FileManager1; where none answers on the session bus, opens the first
    // one's folder instead (through the opener).
    void showItems(const QList<QByteArray> &paths);
    // Starts a program detached with arguments; false when it cannot start.
    bool launchApplication(const QString &path, const QStringList &arguments);
    // Hands a mail to the user's mail program (xdg-email): the mailto link, with the
    // file attached where the program supports it. Waits a few seconds for the
    // desktop's verdict, so not for the main thread; false when no mail program took it.
    // With an opener installed, the opener gets the link and answers.
    bool composeMail(const QUrl &mailto, const QString &attachment);

    // Replaces the opener (an empty function restores the desktop's).
    void setOpener(Opener opener);
    // Replaces the program starter likewise (an empty function restores the real one).
    void setLauncher(Launcher launcher);

private:
    Opener m_opener;
    Launcher m_launcher;
};
