// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "lumakit.h"

#include "alertsink.h"
#include "defaults.h"
#include "dispatchhelpers.h"
#include "log.h"

#include <lumakit/foundation/filesystem.h>
#include <platform/bundle.h>
#include <platform/notificationcenter.h>
#include <platform/processinfo.h>
#include <platform/standardfolders.h>
#include <platform/userdefaults.h>
#include <platform/workspace.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QStringList>

#include <atomic>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

// All null until the Lumakit constructor runs, which fills each of them except application.
Lumakit *lw = nullptr;
UserDefaults *userDefaults = nullptr;
FileManager *fileManager = nullptr;
NotificationCenter *notificationCenter = nullptr;
const Bundle *bundle = nullptr;
NotificationCenter *distributedNotificationCenter = nullptr;
Workspace *workspace = nullptr;
QApplication *application = nullptr;
ProcessInfo *processInfo = nullptr;

namespace {
constexpr auto kExceptionInfoKey = "lumakit_exception_info";
constexpr qsizetype kExceptionInfoMaximum = 10;

const QString kNotAFolderMessage =
    QStringLiteral("This application can not be launched because its data folder is not a folder but a file. "
                   "Please remove the file '%@' and re-launch this app.");
const QString kCannotCreateMessage =
    QStringLiteral("This application can not be launched because its data folder can not be created at the path "
                   "'%@'.\nError: %@");
const QString kDamagedMessage = QStringLiteral(
    "This application is damaged. Either your download was damaged or you used a faulty program to extract the "
    "archive. Please reinstall it with your package manager, or re-download it and extract it with a tool that "
    "keeps symbolic links, such as tar.\n\n"
    "Offending Path: %@");

// The fallback lets the getters work before the constructor has set bundle.
const Bundle &mainBundle() { return bundle ? *bundle : Bundle::mainBundle(); }

// Unlike a lookup that accepts only strings, this converts other values to text. An absent entry
// gives a null string, which the constructor and suppURL test with isNull().
QString infoString(const char *key)
{
    const QVariant value = mainBundle().objectForInfoDictionaryKey(QString::fromLatin1(key));
    return value.isValid() ? value.toString() : QString();
}

// std::terminate may also be called with no exception in flight; current_exception() is then null,
// and exceptionHandler keeps its default texts.
[[noreturn]] void terminateHandler() { Lumakit::exceptionHandler(std::current_exception()); }

// The private libraries are links to their versioned files; an archive tool that
// loses links leaves plain files, which is how a damaged install shows.
QString damagedFrameworkEntry()
{
    const QString frameworks = mainBundle().privateFrameworksPath();
    const std::optional<QStringList> names = directoryContents(frameworks);
    // A folder that yields no listing gives no names, so it counts as undamaged.
    for (const QString &name : names.value_or(QStringList())) {
        const QString entry = frameworks + QLatin1Char('/') + name;
        QString checked;
        // For a folder the link to check lies inside it and bears its name without the last
        // suffix: "Foo.framework" leads to "Foo.framework/Foo". A plain entry is checked itself,
        // but only if it ends in ".so"; a versioned "libfoo.so.1" is a real file and is passed
        // over.
        if (fileIsDirectory(entry))
            checked = makeString(QStringLiteral("%@/%@/%@"), frameworks, name, QFileInfo(name).completeBaseName());
        else if (name.endsWith(QLatin1String(".so")))
            checked = entry;
        if (!checked.isEmpty() && !fileIsAlias(checked))
            return checked;
    }
    return {};
}
} // namespace

Lumakit::Lumakit()
{
    lw = this;
    userDefaults = UserDefaults::standardUserDefaults();
    fileManager = FileManager::defaultManager();
    notificationCenter = NotificationCenter::defaultCenter();
    bundle = &Bundle::mainBundle();
    distributedNotificationCenter = NotificationCenter::distributedCenter();
    workspace = Workspace::sharedWorkspace();
    processInfo = ProcessInfo::processInfo();

    // Without a bundle name suppURL() would fall back on the program's name, and a folder would be
    // created for a program that declares none.
    if (!appName().isNull()) {
        const QString path = suppURL().toLocalFile();
        if (fileIsSymlink(path) && QFileInfo(path).isDir()) {
            // Kept on a bigger disk through a link: fine, the folder is where it leads.
            lw_log_level(LogNotice, QStringLiteral("the support folder %@ is a link to %@"), path,
                         QFileInfo(path).canonicalFilePath());
        } else if (fileExists(path)) {
            if (!fileIsDirectory(path))
                raiseAlert(QString(), makeString(kNotAFolderMessage, path), {QStringLiteral("OK")});
        } else if (fileIsSymlink(path)) {
            // A link that passed neither test above stops here, so createDirectory is not tried on
            // a path already taken.
            raiseAlert(QString(), makeString(kNotAFolderMessage, path), {QStringLiteral("OK")});
        } else {
            QString error;
            // The application's own data: its user's alone from the start.
            if (!createDirectory(path, &error, 0700)) {
                // std::exit, unlike _exit, still runs the exit handlers, among them the one that
                // flushes log lines held for stderr.
                raiseAlert(QString(), makeString(kCannotCreateMessage, path, error), {QStringLiteral("OK")});
                std::exit(1);
            }
        }
    }

    // Installed only after the globals are set, because exceptionHandler calls through
    // userDefaults.
    std::set_terminate(&terminateHandler);

    if (const QString damaged = damagedFrameworkEntry(); !damaged.isEmpty()) {
        raiseAlert(QString(), makeString(kDamagedMessage, damaged), {QStringLiteral("OK")});
        std::exit(1);
    }

    srandom(unsigned(time(nullptr)));
}

QString Lumakit::appName() const { return infoString("CFBundleName"); }
QString Lumakit::appVersionString() const { return infoString("CFBundleShortVersionString"); }

// Takes the leading digits only: "1234b5" gives 1234, while "b12" or an absent entry gives 0.
qint32 Lumakit::appBuildNumber() const
{
    const QString build = infoString("CFBundleVersion");
    qsizetype digits = 0;
    // isDigit() also accepts the digits of other scripts; the limit of 128 keeps to ASCII.
    while (digits < build.size() && build.at(digits).isDigit() && build.at(digits).unicode() < 128)
        ++digits;
    // Nine digits, at most 999999999, always fit 32 bits. Ten might not, and toInt() would then
    // return 0, so "12345678901" becomes 123456789.
    return digits == 0 ? 0 : qint32(build.left(std::min<qsizetype>(digits, 9)).toInt());
}

QString Lumakit::appBundleIdentifier() const { return mainBundle().bundleIdentifier(); }

QString Lumakit::prefsPath() const
{
    return makeString(QStringLiteral("%@/%@.plist"), StandardFolders::configHome(), appBundleIdentifier());
}
QUrl Lumakit::prefsURL() const { return QUrl::fromLocalFile(prefsPath()); }
QString Lumakit::resDir() const { return mainBundle().resourcePath(); }
QUrl Lumakit::resURL() const { return QUrl::fromLocalFile(resDir()); }
QString Lumakit::docDir() const { return StandardFolders::documents(); }
QUrl Lumakit::docURL() const { return QUrl::fromLocalFile(docDir()); }
QString Lumakit::deskDir() const { return StandardFolders::desktop(); }
QUrl Lumakit::deskURL() const { return QUrl::fromLocalFile(deskDir()); }

QString Lumakit::suppDir() const { return suppURL().toLocalFile(); }

QUrl Lumakit::suppURL() const
{
    QString name = appName();
    if (name.isNull()) {
        // Falls back on the last path part of the program's first argument: "/usr/bin/tool" gives
        // "tool". Splitting an empty string still yields one empty part, so last() is valid
        // without arguments too.
        const QStringList arguments = QCoreApplication::arguments();
        const QString first = arguments.isEmpty() ? QString() : arguments.first();
        name = first.split(QLatin1Char('/')).last();
    }
    return QUrl::fromLocalFile(StandardFolders::dataHome() + QLatin1Char('/') + name);
}

QUrl Lumakit::homeURLInsideSandbox() const { return QUrl::fromLocalFile(StandardFolders::home()); }
QUrl Lumakit::homeURLOutsideSandbox() const { return QUrl::fromLocalFile(StandardFolders::homeFromUserDatabase()); }

void Lumakit::exceptionHandler(std::exception_ptr exception)
{
    static std::atomic<bool> handling{false};
    if (handling.exchange(true))
        _exit(1); // an exception while reporting one: nothing more can be done safely

    QString name = QStringLiteral("std::terminate");
    QString reason = QStringLiteral("terminate called without an active exception");
    if (exception) {
        if (const std::type_info *type = abi::__cxa_current_exception_type()) {
            int status = 0;
            char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
            name = QString::fromUtf8(status == 0 && demangled ? demangled : type->name());
            std::free(demangled);
        }
        try {
            std::rethrow_exception(exception);
        } catch (const std::exception &e) {
            reason = QString::fromUtf8(e.what());
        } catch (...) {
            reason = QStringLiteral("unknown exception");
        }
    }

    void *frames[64];
    const int count = backtrace(frames, 64);
    QStringList symbols;
    if (char **names = backtrace_symbols(frames, count)) {
        for (int i = 0; i < count; ++i)
            symbols << QString::fromLocal8Bit(names[i]);
        std::free(names);
    }

    const QString exceptionText = makeString(
        QStringLiteral(" %@ %@ %@ %@"), makeString(QStringLiteral("%@: %@"), name, reason), reason, nullptr, symbols);
    const QString entry =
        makeString(QStringLiteral("Date: %@ Exception:%@"),
                   QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), exceptionText);
    lw_defaults_addtoarray(QString::fromLatin1(kExceptionInfoKey), entry, kExceptionInfoMaximum);
    raiseFatalAlert(name, exceptionText);
    // A sink that returns (there is none to show it, or a test's): the process ends all the same.
    userDefaults->synchronize();
    _exit(1);
}
