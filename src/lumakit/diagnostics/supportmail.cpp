// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "supportmail.h"

#include <lumakit/core/alertsink.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/infovalues.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>

#include <lumakit/diagnostics/crashlogwriter.h>
#include <lumakit/foundation/filecontents.h>
#include <lumakit/foundation/hashing.h>
#include <lumakit/foundation/hostinformation.h>
#include <lumakit/foundation/textcodec.h>
#include <lumakit/foundation/urls.h>
#include <platform/bundle.h>
#include <platform/processinfo.h>
#include <platform/standardfolders.h>
#include <platform/workspace.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaMethod>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QSysInfo>

namespace {
// Builds support and problem reports, saves each as a text file and asks the mail program to open
// a message that refers to it. Support requests and problem reports both go through deliverReport,
// which calls writeReport and then composeMail; its result says how far it got, and
// reportNotDelivered turns a failure into an alert. Gathering is done in the background where
// possible, while hooks of the delegate and alerts belong to the main thread. openURL offers the
// support request and several configured links by number. This lock guards the delegate and the
// probe below.
QMutex g_lock;
// Not owned; the pointer becomes null by itself when the delegate is destroyed, and hooks then
// count as absent.
QPointer<QObject> g_delegate;
std::function<bool()> g_preferencesKeyProbe;

// Counted in QString characters over all crash logs of one support request together.
constexpr qsizetype kCrashPartBudget = 99999;
// What of the user's own words a mail carries beside the report file's name.
constexpr qsizetype kMailHeadLength = 2000;
constexpr int kFirstButton = 1000; // raiseAlert's answer for its first button

// The delegate's hook of that name, when it has one.
std::optional<QString> hook(const char *name)
{
    // Taken under the lock but called outside it, so a hook may itself use functions that lock.
    QPointer<QObject> delegate;
    {
        QMutexLocker locker(&g_lock);
        delegate = g_delegate;
    }
    if (!delegate)
        return std::nullopt;
    // Only a method without arguments matches. Asking first avoids the warning that invokeMethod
    // prints for an unknown name.
    const QByteArray signature = QByteArray(name) + "()";
    if (delegate->metaObject()->indexOfMethod(signature.constData()) < 0)
        return std::nullopt;
    QString answer;
    // Fails when the method does not return a QString. The direct connection runs the hook on the
    // calling thread, so callers choose the thread.
    if (!QMetaObject::invokeMethod(delegate.data(), name, Qt::DirectConnection, Q_RETURN_ARG(QString, answer)))
        return std::nullopt;
    return answer;
}

// Case and accents aside, as names are compared for the crash folders.
QString folded(const QString &text)
{
    // Decomposing splits an accented letter into its base and a mark, and the mark is dropped:
    // "Édition" becomes "edition".
    QString out;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toCaseFolded();
}

// Keeps what precedes the first occurrence, or the whole text when there is none.
QString beforeSystemLibrary(const QString &text) { return text.section(QStringLiteral("/System/Library/"), 0, 0); }

std::optional<QString> crashLogText(const QString &path)
{
    const std::optional<QByteArray> bytes = contents(path);
    const std::optional<QString> text = bytes ? string(*bytes) : std::nullopt;
    // Covers both a file that cannot be read and bytes that cannot be decoded.
    if (!text)
        return std::nullopt;
    return text->contains(QStringLiteral("/System/Library/")) ? beforeSystemLibrary(*text) : *text;
}

QString software() { return ProcessInfo::processInfo()->operatingSystemVersionString(); }

QString identification()
{
    return makeString(QStringLiteral("%@ %@"), appChecksumIncludingFrameworksSHA(), QStringLiteral("N/A"));
}

// A preferences file that cannot be read counts as empty, so a report is still made.
QString preferencesBase64() { return base64String(contents(lw->prefsPath()).value_or(QByteArray())); }

void openLink(const QString &link)
{
    // openURL relies on this: a destination without a configured link ends here and does nothing.
    if (!link.isEmpty())
        open(QUrl(escaped(link)));
}

// Encodes all but letters, digits and the listed signs. '&', '=', '#' and '%' are not listed, so
// text cannot end its field early: "A&B" becomes "A%26B".
QString fieldEncoded(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(QByteArrayLiteral("!$'()*,-./:;@_~")));
}

} // namespace

QString feedbackAddress()
{
    // The configured address wins over the built-in one. Problem reports do not come through here
    // and use the built-in address alone.
    const QString configured = infoString(kFeedbackEmailKey);
    return configured.isEmpty() ? infoString(kBuiltInFeedbackEmailKey) : configured;
}

QString appChecksumSHA() { return fileChecksumSHA(Bundle::mainBundle().executablePath()); }

QString appChecksumIncludingFrameworksSHA()
{
    // Ten characters each keep the line short: the executable first, then one group for each
    // library, in the order the folder lists them.
    QString checksum = appChecksumSHA().left(10);
    // Each library once: its other names are links to the one file.
    const QFileInfoList frameworks =
        QDir(Bundle::mainBundle().privateFrameworksPath())
            .entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &framework : frameworks)
        checksum += QLatin1Char(' ') + fileChecksumSHA(framework.filePath()).left(10);
    return checksum;
}

QStringList appCrashLogFilenames()
{
    const QString name = folded(lw->appName());
    QStringList paths;
    // The user's folder comes first, so its logs are also the first to use up the size budget of a
    // support request.
    for (const QString &folder : {CrashLogWriter::userCrashFolder(), CrashLogWriter::systemCrashFolder()}) {
        const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
        for (const QString &entry : names)
            if (folded(entry).startsWith(name) && entry.endsWith(QLatin1String(".crash")))
                paths << folder + QLatin1Char('/') + entry;
    }
    return paths;
}

QStringList appCrashLogs()
{
    QStringList logs;
    // Logs that cannot be read are left out, so this list can be shorter than the list of file
    // names.
    for (const QString &path : appCrashLogFilenames())
        if (const std::optional<QString> text = crashLogText(path))
            logs << *text;
    return logs;
}

// An empty answer from the hook still counts; the application's name is used only when there is no
// usable hook.
QString supportMailAppName() { return hook("customSupportRequestAppName").value_or(lw->appName()); }

void sendSupportRequestMail(const QString &givenText)
{
    const QString recipient = feedbackAddress();
    if (recipient.isEmpty()) {
        lw_log_level(LogWarning, QStringLiteral("Warning: no support address is configured"));
        return;
    }
    // The delegate's hooks and the keyboard are asked here, on the main thread; the
    // rest (crash logs, checksums, the report file) is done in the background.
    bool withPreferences = false;
    {
        QMutexLocker locker(&g_lock);
        // The probe runs with the lock held and the lock is not recursive, so the probe must not
        // call the setters below or anything that asks a hook.
        withPreferences = g_preferencesKeyProbe && g_preferencesKeyProbe();
    }
    std::optional<QString> customPreferences;
    if (withPreferences)
        customPreferences = hook("customSupportRequestPreferences");
    QString text = givenText;
    // The hook is asked only when the caller gave no text.
    if (text.isEmpty())
        if (const std::optional<QString> custom = hook("customSupportRequestText"))
            text = *custom;
    // Null and empty differ here: an empty text that is not null stays empty, while the null one
    // passed by openURL gets the placeholder.
    if (text.isNull())
        text = QStringLiteral("<Insert Support Request Here>");
    const QString subject = makeString(QStringLiteral("%@ v%@ (%i) Support Request"), supportMailAppName(),
                                       lw->appVersionString(), lw->appBuildNumber());

    dispatch_async_back([recipient, subject, text, withPreferences, customPreferences] {
        const QString preferences =
            withPreferences ? customPreferences.value_or(
                                  makeString(QStringLiteral("Preferences (BASE64): %@"), preferencesBase64()))
                            : QString();
        QString crashPart;
        QStringList marks;
        const QStringList crashLogs = appCrashLogFilenames();
        if (!crashLogs.isEmpty()) {
            QString collected;
            for (const QString &path : crashLogs) {
                const QString mark = makeString(QStringLiteral("DSC_%@"), path);
                // A mark other than 0 means an earlier request already carried this log.
                if (!path.endsWith(QLatin1String("crash")) || defaultInt(mark) != 0)
                    continue;
                // Skipping does not end the search: with 60000 characters collected, a log of
                // 50000 is passed over, but a later one of 30000 still fits, making 90000.
                const std::optional<QString> log = crashLogText(path);
                // One that does not fit waits for a later request.
                if (!log || collected.size() + log->size() > kCrashPartBudget)
                    continue;
                collected += *log;
                // Only logs that went into this report are listed, so those skipped stay unmarked.
                marks << mark;
            }
            crashPart = makeString(QStringLiteral("Crash Reports: \n\n%@"), orEmpty(collected));
        }
        // No processor translation layer here: the architecture is the machine's own.
        const QString architecture = QSysInfo::currentCpuArchitecture();
        const QString body = makeString(
            QStringLiteral("%@\n\n\n\nP.S: Hardware: %@ [%@] Software: %@ Admin: %i UDID: %@\n%@\n%@"), text,
            orEmpty(KTHostInformation::machineType()), architecture, software(),
            KTHostInformation::isUserAdmin() ? 1 : 0, identification(), orEmpty(preferences), orEmpty(crashPart));
        // The user's text serves as the head shown in the mail, and the body, which repeats it,
        // goes into the file.
        const ReportDelivery delivery = deliverReport(recipient, subject, text, body);
        // Back to the main thread, since a failed delivery raises an alert.
        dispatch_async_main([delivery, marks] {
            // The crash logs count as sent once a mail program has the report.
            if (delivery.opened)
                for (const QString &mark : marks)
                    setDefaultInt(mark, 1);
            else
                reportNotDelivered(delivery);
        });
    });
}

QUrl mailLink(const QString &recipient, const QString &subject, const QString &body)
{
    // The fields must be encoded before they are joined, since strict parsing accepts the link as
    // it is or not at all.
    return QUrl(QStringLiteral("mailto:") + escaped(recipient) + QStringLiteral("?subject=") + fieldEncoded(subject) +
                    QStringLiteral("&body=") + fieldEncoded(body),
                QUrl::StrictMode);
}

ReportMail problemReport(const QString &title, const QString &details, bool fatal)
{
    // Without an address the result is empty; sendProblemReport tests the same entry before it
    // calls this.
    const QString recipient = infoString(kBuiltInFeedbackEmailKey);
    if (recipient.isEmpty())
        return {};
    QString preferences = orEmpty(preferencesBase64());
    // Takes the logs whole, with neither the size budget nor the marks of support requests, so a
    // log can appear in several problem reports.
    if (!appCrashLogFilenames().isEmpty())
        preferences += QStringLiteral("\n\n") + appCrashLogs().join(QLatin1Char('\n'));
    const QString subject = makeString(QStringLiteral("%@ v%@ (%i) Problem Report"), supportMailAppName(),
                                       lw->appVersionString(), lw->appBuildNumber());
    const QString greeting =
        makeString(QStringLiteral("Hello\nA %@ error in %@ occurred (%@).\n\nBye"),
                   fatal ? QStringLiteral("fatal") : QStringLiteral(""), lw->appName(), orEmpty(title));
    const QString body =
        makeString(QStringLiteral("%@\n\nP.S. Details: %@\n\n\nP.P.S: Hardware: %@ Software: %@ UDID: %@ Admin: "
                                  "%i\n\nPreferences: %@\n"),
                   greeting, orEmpty(details), orEmpty(KTHostInformation::machineType()), software(), identification(),
                   KTHostInformation::isUserAdmin() ? 1 : 0, preferences);
    // The greeting becomes the head, shown in the mail, and the full body goes into the report
    // file.
    return {recipient, subject, greeting, body};
}

void sendProblemReport(const QString &title, const QString &details, bool fatal)
{
    if (infoString(kBuiltInFeedbackEmailKey).isEmpty())
        return;
    // The process ends right after a fatal error: its report is handed over first.
    if (fatal) {
        // Runs on the calling thread and returns only after the delivery and a possible alert are
        // done. Work left to the background queue could be lost when the process ends.
        const ReportMail mail = problemReport(title, details, fatal);
        const ReportDelivery delivery = deliverReport(mail.recipient, mail.subject, mail.head, mail.body);
        if (!delivery.opened)
            reportNotDelivered(delivery);
        return;
    }
    dispatch_async_back([title, details] {
        const ReportMail mail = problemReport(title, details, false);
        const ReportDelivery delivery = deliverReport(mail.recipient, mail.subject, mail.head, mail.body);
        // Only the alert needs the main thread; building and delivering stay in the background.
        if (!delivery.opened)
            dispatch_async_main([delivery] { reportNotDelivered(delivery); });
    });
}

QString reportFolder()
{
    return StandardFolders::stateHome() + QLatin1Char('/') + lw->appName() + QStringLiteral("/Reports");
}

std::optional<QString> writeReport(const QString &subject, const QString &report)
{
    const QString folder = reportFolder();
    if (!QDir().mkpath(folder)) {
        lw_log_level(LogError, QStringLiteral("Error: cannot make the report folder %@"), folder);
        return std::nullopt;
    }
    // Named after the mail and the moment, so the user can tell reports apart.
    QString name = subject;
    // Each run of other characters becomes one space, which also removes slashes that would point
    // to another folder: "A/B: C" becomes "A B C".
    name.replace(QRegularExpression(QStringLiteral("[^\\w.()-]+")), QStringLiteral(" "));
    // Local time, with dots because a colon is not welcome in file names everywhere.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const QString path = uniqueFile(makeString(QStringLiteral("%@/%@ %@.txt"), folder, name.simplified(), stamp));
    // NewOnly makes the opening fail when the file already exists, so an earlier report is not
    // overwritten.
    QFile file(path);
    // The report holds the settings: the user's eyes only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        lw_log_level(LogError, QStringLiteral("Error: cannot write the report %@: %@"), path, file.errorString());
        return std::nullopt;
    }
    // Set before the first byte is written, so the contents are not there under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray bytes = report.toUtf8();
    // Flushing brings out errors that buffering would hide, such as a full disk. The incomplete
    // file is then removed, so a returned path stands for a report written in full.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        lw_log_level(LogError, QStringLiteral("Error: cannot write the report %@: %@"), path, file.errorString());
        file.remove();
        return std::nullopt;
    }
    return path;
}

ReportDelivery deliverReport(const QString &recipient, const QString &subject, const QString &head,
                             const QString &report)
{
    // The result has three outcomes: no path when the file could not be written, a path with
    // opened false when only the mail failed, and both set on success.
    ReportDelivery delivery;
    delivery.recipient = recipient;
    const std::optional<QString> path = writeReport(subject, report);
    if (!path)
        return delivery;
    delivery.reportPath = *path;
    // The link carries only the first 2000 characters, with an ellipsis when something was cut;
    // the file holds the rest.
    QString shown = head.left(kMailHeadLength);
    if (shown.size() < head.size())
        shown += QStringLiteral(" \u2026");
    const QString body = makeString(
        QStringLiteral("%@\n\nThe full report is in this file; if it is not attached yet, please attach it:\n%@\n"),
        shown, *path);
    // The path is passed as well as named in the text, because the user may have to attach the
    // file by hand.
    delivery.opened = Workspace::sharedWorkspace()->composeMail(mailLink(recipient, subject, body), *path);
    if (!delivery.opened)
        lw_log_level(LogWarning, QStringLiteral("Warning: no mail program opened the report %@"), *path);
    return delivery;
}

void reportNotDelivered(const ReportDelivery &delivery)
{
    // Without a path there is no file to show, so this alert has only an OK button.
    if (delivery.reportPath.isEmpty()) {
        raiseAlert(QString(),
                   makeLocalizedString(
                       QT_TRANSLATE_NOOP("Localizable", "The report could not be saved in %@, so it was not sent."),
                       reportFolder()),
                   {localized(QT_TRANSLATE_NOOP("Localizable", "OK"))});
        return;
    }
    const int answer = raiseAlert(
        localized(QT_TRANSLATE_NOOP("Localizable", "No Mail Program Opened")),
        makeLocalizedString(QT_TRANSLATE_NOOP("Localizable", "No mail program opened the report. It is saved in the "
                                                             "file \"%@\"; you can send it to %@ yourself."),
                            delivery.reportPath, delivery.recipient),
        {localized(QT_TRANSLATE_NOOP("Localizable", "Show Report File")),
         localized(QT_TRANSLATE_NOOP("Localizable", "OK"))});
    // The first button is "Show Report File", so the order of the list above decides what this
    // answer means.
    if (answer == kFirstButton)
        showReportFile(delivery.reportPath);
}

void showReportFile(const QString &path) { Workspace::sharedWorkspace()->showItems({QFile::encodeName(path)}); }

void openURL(quint8 destination)
{
    QString link;
    // Cases that return have done their own work; those that break leave a link, perhaps empty,
    // for openLink.
    switch (destination) {
    case 1:
        // A null text, so the delegate's hook or the placeholder supplies the words.
        sendSupportRequestMail(QString());
        return;
    case 2:
        // Uses the configured address alone; without it nothing opens, even if a built-in one
        // exists.
        if (const QString address = infoString(kFeedbackEmailKey); !address.isEmpty())
            open(mailLink(address, makeString(QStringLiteral("%@ Beta Versions"), lw->appName()),
                          makeString(QStringLiteral("Hello\nI would like to test upcoming beta versions of %@.\nBye\n"),
                                     lw->appName())));
        return;
    case 3:
        link = infoString(kVendorProductPageKey);
        if (link.isEmpty() && !infoString(kVendorWebSiteBaseKey).isEmpty()) {
            QString page = lw->appName().toLower();
            // Takes the name up to the first white space, then up to the first hyphen: "My-App 2"
            // gives "my-app" and then "my".
            page = page.section(QRegularExpression(QStringLiteral("\\s")), 0, 0).section(QLatin1Char('-'), 0, 0);
            link = makeString(QStringLiteral("%@%@/"), infoString(kVendorWebSiteBaseKey), page);
        }
        break;
    case 4:
        link = infoString(kStoreProductPageKey);
        break;
    case 5:
        // The token is joined with '&', so the store entry has to contain a query already.
        if (const QString store = infoString(kStoreProductPageKey); !store.isEmpty())
            link = QString(store).replace(QLatin1String("https"), QLatin1String("macappstore")) +
                   QStringLiteral("&at=") + infoString(kStoreAffiliateTokenKey);
        else
            link = infoString(kAlternativetoProductPageKey);
        break;
    case 6:
        link = infoString(kPatchwellnetProductPageKey);
        // The second page is used only when the first is not configured.
        if (link.isEmpty())
            link = infoString(kFilehorseProductPageKey);
        break;
    default:
        break;
    }
    openLink(link);
}

void setSupportDelegate(QObject *delegate)
{
    QMutexLocker locker(&g_lock);
    // Null is allowed and turns the hooks off.
    g_delegate = delegate;
}

void setPreferencesKeyProbe(std::function<bool()> probe)
{
    QMutexLocker locker(&g_lock);
    // An empty probe means that support requests leave the preferences out.
    g_preferencesKeyProbe = std::move(probe);
}
