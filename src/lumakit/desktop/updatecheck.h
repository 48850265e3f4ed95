#pragma once

#include <QString>

#include <optional>

// The update check the user asks for: reads the newest build from the feed named by
// the information dictionary's feed entry, compares it with the running build and
// says so in an alert. It installs nothing; when an update exists it offers the
// updater's home page. Blocks the calling (main) thread while the feed is read.
void checkForUpdates();

namespace UpdateCheck {
enum class Outcome { Failed, UpToDate, Available };
// The text between `name="` and the next double quote, at the first occurrence.
std::optional<QString> attribute(const QString &feed, const QString &name);
// Failed unless the build is present and digits only (the empty text is build 0);
// Available only when it is greater than the running build.
Outcome compare(const std::optional<QString> &feedBuild, qint32 runningBuild);
} // namespace UpdateCheck
