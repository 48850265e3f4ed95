#include "appdelegate.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/keys.h>
#include <lumakit/core/alert.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/core/makestring.h>
#include <lumakit/services/interfacefiles.h>
#include <lumakit/services/visibilitymanager.h>
#include <platform/notificationcenter.h>
#include <platform/standardfolders.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace {
constexpr auto kReopenMessage = "reopen\n";
// Where crash reports would be mailed; empty until the maker configures one.
constexpr auto kCrashReportAddressKey = "CrashReportAddress";
} // namespace

AppDelegate::AppDelegate(QObject *parent) : KTApplicationDelegate(parent)
{
}
AppDelegate::~AppDelegate() = default;

void AppDelegate::registerDefaults()
{
    registerEngineDefaults();
}

void AppDelegate::applicationWillFinishLaunching()
{
    if (!lw)
        new Lumakit;
}

void AppDelegate::applicationDidFinishLaunching()
{
    build = makeString(QStringLiteral("%@ %i"), localized(QStringLiteral("Build:")), lw->appBuildNumber());
    version =
        makeString(QStringLiteral("%@ %@"), localized(QStringLiteral("Version:")), lw->appVersionString());

    loadInterfaceFile(QStringLiteral("StatusMenu"), this);

    visibilityManager = new VisibilityManager(this);
    visibilityManager->setStatusItemMenu(statusItemMenu);

    // Changing where the application shows itself brings the main window up again.
    notificationCenter->addObserver(kVisibilitySettingDidChangeNotificationKey,
                                    [self = QPointer(this)](const auto &) {
                                        dispatch_after_main(
                                            [self] {
                                                if (self)
                                                    self->openMainWindow(self);
                                            },
                                            1.0f);
                                    });

    // Launch at login and the relocation watch arrive with their managers.
    loginItemManager = nullptr;

    checkAndReportCrashesContaining({QStringLiteral("[Value"), QStringLiteral("AppDele"),
                                     QStringLiteral("[NSException"), QStringLiteral("uncaught exception")},
                                    defaultString(QString::fromLatin1(kCrashReportAddressKey)));
    increaseUsages(true, true);

    trashMachine = new Ashvault(this);
    trashMachine->statusMenuItem = statusMenuItem;
    trashMachine->backupsMenuItem = backupsMenuItem;
    trashMachine->visibilityManager = visibilityManager;
    trashMachine->refreshGUI();

    if (defaultInt(kFirstStartKey) == 0) {
        visibilityManager->setVisibilitySetting(2);
        visibilityManager->setVisibilityOption(1);
        setDefaultInt(kFirstStartKey, 1);
    }

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationDidBecomeActive();
    });
    listenForReopen();
}

void AppDelegate::applicationDidBecomeActive()
{
    notificationCenter->post(kBackupStatusChangedKey);
}

bool AppDelegate::applicationShouldHandleReopen(bool)
{
    if (visibilityManager)
        visibilityManager->handleAppReopen();
    openMainWindow(this);
    return false;
}

void AppDelegate::increaseUsages(bool count, bool allowNow)
{
    increaseUsagesBy(
        count ? 1 : 0, 10, 20,
        QStringLiteral("You've now used [APPNAME] to successfully perform [USAGES_ASKREVIEW] operations on "
                       "your data."),
        allowNow, false);
}

void AppDelegate::terminate(QObject *sender)
{
    const int answer =
        alert(QStringLiteral("Quit Ashvault?"),
              QStringLiteral("Ashvault can only only make backups of your Trash while it is running! If "
                             "you quit Ashvault, no more backups will be performed. Are you sure you "
                             "want to quit Ashvault?"),
              QStringLiteral("Quit Ashvault"), QStringLiteral("Continue running"));
    if (answer == AlertFirstButton)
        KTApplicationDelegate::terminate(sender);
}

void AppDelegate::openBackupFolder(QObject *)
{
    if (trashMachine)
        trashMachine->openBackupFolder();
}

void AppDelegate::deleteAllBackups(QObject *)
{
    if (trashMachine)
        trashMachine->deleteAllBackups();
}

void AppDelegate::toggleStatus(QObject *)
{
    Ashvault::toggleStatus();
}

QString AppDelegate::reopenServerName()
{
    // One instance per user and home: tests with homes of their own never meet.
    const QByteArray key =
        QFile::encodeName(StandardFolders::configHome()) + '\0' + QByteArray::number(getuid());
    const QString name =
        QStringLiteral("ashvault-") +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(16));
    // In the session's runtime folder when there is one, so no socket outlives the session.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime + QLatin1Char('/') + name;
    return name;
}

bool AppDelegate::handOverToRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(reopenServerName());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(kReopenMessage);
    socket.waitForBytesWritten(1000);
    // Wait for the running instance to take it, so the caller may exit at once.
    socket.waitForReadyRead(2000);
    return true;
}

void AppDelegate::listenForReopen()
{
    m_reopenServer = new QLocalServer(this);
    m_reopenServer->setSocketOptions(QLocalServer::UserAccessOption);
    const QString name = reopenServerName();
    if (!m_reopenServer->listen(name)) {
        // A server left by a crashed run: no one answers on it, so it can go.
        QLocalServer::removeServer(name);
        if (!m_reopenServer->listen(name))
            lw_log_level(LogWarning, QStringLiteral("Warning: cannot listen for re-opening: %@"),
                         m_reopenServer->errorString());
    }
    connect(m_reopenServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_reopenServer->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->readAll().contains('\n'))
                    return;
                socket->write("ok\n");
                applicationShouldHandleReopen(mainWindow && mainWindow->isVisible());
            });
        }
    });
}
