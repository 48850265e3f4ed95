// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Looks at start-up for a crash report written since the last look (the user's crash
// folder, then the system's) and offers to mail the newest one to `destination`, as a
// report file the mail names; without a destination it offers to show that file. `required`: a report
// is offered only when it contains one of them (nullopt: no such requirement; an
// empty list is never satisfied). `excluded`: a report containing any is never
// offered. May show a modal alert; main thread.
void CheckAndReportCrashes(const QString &destination, const std::optional<QStringList> &required,
                           const std::optional<QStringList> &excluded);

// The pure parts, for their tests.
namespace CrashReports {
struct Candidate
{
    QString path;
    QDateTime modified;
};
// The newest file (strictly later than 1 January 2007; the first found on a tie) whose
// name begins with appName, in the folders in order.
std::optional<Candidate> newestReport(const QStringList &folders, const QString &appName);
// The report text to send, or nullopt when the filters turn it away.
std::optional<QString> reportText(const QString &log, const std::optional<QStringList> &required,
                                  const std::optional<QStringList> &excluded);
} // namespace CrashReports
