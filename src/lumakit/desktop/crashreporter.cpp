// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "crashreporter.h"

#include <lumakit/diagnostics/crashlogwriter.h>

#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/core/utilities.h>
#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/foundation/dates.h>
#include <lumakit/foundation/filecontents.h>
#include <lumakit/foundation/textcodec.h>
#include <lumakit/widgets/alert.h>
#include <platform/propertylist.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPalette>

namespace {
// Finds the newest crash report of the application, filters it, asks the user, and then mails the
// report or shows it as a file. Selection and filtering keep no state, while the entry function
// reads and writes two user defaults: a switch that turns the check off for good and a date up to
// which reports are ignored. The question is asked before any report is assembled; assembling and
// delivery then run in the background, and their results return to the main thread for display.
const QString kNeverCheckKey = QStringLiteral("Lumakit_nevercheckcrashes");
const QString kLastCrashDateKey = QStringLiteral("Lumakit_lastcrashdate");
const QString kSeparator = QStringLiteral("**********");
constexpr qint64 kQuietSeconds = 259200; // 3 days

// Lightness runs from 0 to 255, so a window background in the darker half counts as dark.
bool darkMode() { return qApp && QApplication::palette().color(QPalette::Window).lightness() < 128; }
} // namespace

std::optional<CrashReports::Candidate> CrashReports::newestReport(const QStringList &folders, const QString &appName)
{
    // The limit starts as the earliest accepted date and then rises to the newest match so far, so
    // one comparison serves both purposes.
    QDateTime limit = dateWithString(QStringLiteral("2007 01 01"), QStringLiteral("yyyy dd MM"));
    std::optional<Candidate> newest;
    for (const QString &folder : folders) {
        // The order of entries is irrelevant because every file is compared; a folder that does
        // not exist simply yields an empty list.
        const QFileInfoList entries =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QFileInfo &entry : entries) {
            if (!entry.fileName().startsWith(appName))
                continue;
            const QDateTime modified = entry.lastModified().toUTC();
            // Strictly later, so on equal times the file found first stays and earlier folders
            // take precedence.
            if (modified > limit) {
                limit = modified;
                newest = Candidate{entry.filePath(), modified};
            }
        }
    }
    return newest;
}

std::optional<QString> CrashReports::reportText(const QString &log, const std::optional<QStringList> &required,
                                                const std::optional<QStringList> &excluded)
{
    // Keeps what follows the last separator, so in a log holding several reports only the final
    // one is examined and sent. A log without a separator is kept whole; one that ends with a
    // separator leaves empty text, which the "Crashed Thread" test turns away.
    const QString text = log.section(kSeparator, -1);
    const auto containsAny = [&text](const QStringList &strings) {
        return std::any_of(strings.begin(), strings.end(), [&text](const QString &s) { return text.contains(s); });
    };
    // Exclusion is tested before the requirement, so a report matching both lists is dropped. An
    // empty list excludes nothing.
    if (excluded && containsAny(*excluded))
        return std::nullopt;
    if (text.contains(QLatin1String("gpusGenerateCrashLog")) || !text.contains(QLatin1String("Crashed Thread")))
        return std::nullopt;
    const QStringList spurious{QStringLiteral("KERN_MEMORY_ERROR"), QStringLiteral("EXC_CORPSE_NOTIFY"),
                               QStringLiteral("Bus error: 10"), QStringLiteral("Namespace SIGNAL, Code 0xa"),
                               QStringLiteral("exc handler")};
    // All five texts must occur together for the report to be dropped; one with only four of them
    // goes on to the next test.
    if (std::all_of(spurious.begin(), spurious.end(), [&text](const QString &s) { return text.contains(s); }))
        return std::nullopt;
    // A list that is present but empty matches nothing and so turns every report away; only
    // nullopt lifts the requirement.
    if (required && !containsAny(*required))
        return std::nullopt;
    return text;
}

void CheckAndReportCrashes(const QString &destination, const std::optional<QStringList> &required,
                           const std::optional<QStringList> &excluded)
{
    if (defaultInt(kNeverCheckKey) != 0)
        return;
    const QString appName = lw->appName();
    const std::optional<CrashReports::Candidate> candidate =
        CrashReports::newestReport({CrashLogWriter::userCrashFolder(), CrashLogWriter::systemCrashFolder()}, appName);
    if (!candidate)
        return;
    const QDateTime lastCheck = defaultObject(kLastCrashDateKey).toDateTime();
    // The stored date lies three days after the last answer. An answer on the 10th at noon stores
    // the 13th at noon: a report written on the 12th is passed over, one from the 14th is offered.
    if (lastCheck.isValid() && candidate->modified <= lastCheck)
        return;
    const std::optional<QByteArray> bytes = contents(candidate->path);
    const std::optional<QString> log = bytes ? stringUTF8(*bytes) : std::nullopt;
    if (!log)
        return;
    // A report turned away here leaves the stored date alone, so it is examined again at the next
    // check while it remains the newest.
    const std::optional<QString> report = CrashReports::reportText(*log, required, excluded);
    if (!report)
        return;

    // Without an address to send to, the report is offered as a file instead.
    const bool canSend = !destination.isEmpty();
    // The button order matters: the answers below are told apart by position, with sending or
    // showing first and "Never" second. The third button needs no branch.
    const int answer = alert(
        makeLocalizedString(QT_TRANSLATE_NOOP("Localizable", "%@ Crash Report"), appName),
        makeLocalizedString(
            QT_TRANSLATE_NOOP("Localizable",
                              "It seems like %@ has crashed recently. Please consider sending the crash-log to help "
                              "fix this problem. Also, make sure you are using the latest version by updating through "
                              "your package manager, since most reported crashes are already fixed in the latest "
                              "version."),
            appName),
        canSend ? localized(QT_TRANSLATE_NOOP("Localizable", "Send"))
                : localized(QT_TRANSLATE_NOOP("Localizable", "Show Report File")),
        localized(QT_TRANSLATE_NOOP("Localizable", "Never")), localized(QT_TRANSLATE_NOOP("Localizable", "Cancel")));
    // Written for every answer, Cancel included, so the same report is not offered again at the
    // next start.
    setDefaultObject(kLastCrashDateKey, QDateTime::currentDateTimeUtc().addSecs(kQuietSeconds));
    if (answer == AlertSecondButton)
        setDefaultInt(kNeverCheckKey, 1);
    if (answer == AlertFirstButton) {
        const QString mailName = supportMailAppName();
        const QString subject = makeString(QStringLiteral("%@ v%@ (%i) Crash Report"), mailName, lw->appVersionString(),
                                           lw->appBuildNumber());
        const QString head =
            makeString(QStringLiteral("Unfortunately %@ has crashed!\n\n--%@--"), mailName,
                       localized(QT_TRANSLATE_NOOP("Localizable", "Please fill in additional details here")));
        // The palette is read here, before the work leaves this thread, and travels along as a
        // plain value.
        const bool dark = darkMode();
        // The job can run after this function has returned, so it captures copies and no
        // references to locals.
        const QString crashLog = *report;
        // The settings can be large: the report is put together and handed over in the background.
        dispatch_async_back([canSend, destination, subject, head, crashLog, dark] {
            const QString preferences =
                QString::fromUtf8(propertyListXMLData(UserDefaults::standardUserDefaults()->persistentDomain()));
            // Input managers have no counterpart here: the list stays empty.
            const QString body =
                makeString(QStringLiteral("%@\n\n\nInput Managers: %@\n\nCrash Log (%i):\n\n**********\n%@\nUser "
                                          "Defaults:\n\n**********\n%@\n\nDarkmode: %i"),
                           head, QStringLiteral(""), lw->appBuildNumber(), crashLog, preferences, dark ? 1 : 0);
            if (!canSend) {
                const std::optional<QString> path = writeReport(subject, body);
                // Showing the file or the failure message is user interface work, so it goes back
                // to the main thread. An empty path means that the report could not be written.
                dispatch_async_main([path] {
                    if (path)
                        showReportFile(*path);
                    else
                        reportNotDelivered({});
                });
                return;
            }
            // The short head and the full body are passed separately, as the mail only names the
            // report file. The user hears about the delivery only when it did not open.
            const ReportDelivery delivery = deliverReport(destination, subject, head, body);
            if (!delivery.opened)
                dispatch_async_main([delivery] { reportNotDelivered(delivery); });
        });
    }
    // Writes out the new date and, after "Never", the switch right away, without waiting for the
    // background job.
    userDefaults->synchronize();
}
