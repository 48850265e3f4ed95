// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <optional>

// Whether this build names an update feed; without one the check is not offered.
bool updateCheckAvailable();
// The update check the user asks for: reads the newest build from the feed named by
// the information dictionary's feed entry, compares it with the running build and
// says so in an alert. It installs nothing; when an update exists it offers the
// updater's home page. Returns at once: the feed is read in the background and the
// alert comes on the main thread when it has been (one check at a time). Without a
// feed it says so at once.
void checkForUpdates();

namespace UpdateCheck {
enum class Outcome { Failed, UpToDate, Available };
// The text between `name="` and the next double quote, at the first occurrence.
std::optional<QString> attribute(const QString &feed, const QString &name);
// Failed unless the build is present and digits only (the empty text is build 0);
// Available only when it is greater than the running build.
Outcome compare(const std::optional<QString> &feedBuild, qint32 runningBuild);
} // namespace UpdateCheck
