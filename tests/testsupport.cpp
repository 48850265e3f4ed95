#include "testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <cstdio>

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TemporaryHome::TemporaryHome()
{
    // Under the build folder when the test runner says so: a temporary folder may be a
    // RAM file system, on which the application rightly refuses to keep backups.
    const QString base = qEnvironmentVariable("ASHVAULT_TEST_TMPDIR", QDir::tempPath());
    QDir().mkpath(base);
    QByteArray tmpl = QFile::encodeName(base) + "/ashvault-test-XXXXXX";
    if (!mkdtemp(tmpl.data()))
        std::abort();
    m_path = QString::fromLocal8Bit(tmpl);
    auto set = [&](const char *name, const QString &sub) {
        const QString dir = sub.isEmpty() ? m_path : m_path + "/" + sub;
        QDir().mkpath(dir);
        setenv(name, dir.toLocal8Bit().constData(), 1);
    };
    set("HOME", {});
    set("XDG_CONFIG_HOME", ".config");
    set("XDG_DATA_HOME", ".local/share");
    set("XDG_STATE_HOME", ".local/state");
    set("XDG_CACHE_HOME", ".cache");
    set("XDG_RUNTIME_DIR", "runtime");
    QFile::setPermissions(m_path + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

TemporaryHome::~TemporaryHome()
{
    // removeRecursively removes links without following them.
    QDir(m_path).removeRecursively();
}

ModalAnswerer::ModalAnswerer(QStringList answers, QObject *parent)
    : QObject(parent), m_answers(std::move(answers))
{
    m_timer.setInterval(20);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || m_answers.isEmpty())
        return;
    auto *box = qobject_cast<QMessageBox *>(modal);
    QString record = modal->windowTitle();
    if (box)
        record += "|" + box->text() + "|" + box->informativeText();
    m_seen << record;
    if (beforeAnswer)
        beforeAnswer(modal);
    const QString answer = m_answers.takeFirst();
    QAbstractButton *target = nullptr;
    const auto buttons = modal->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        if (qobject_cast<QCheckBox *>(b))
            continue;
        QString text = b->text();
        text.remove('&');
        if ((answer.isEmpty() && qobject_cast<QPushButton *>(b) && qobject_cast<QPushButton *>(b)->isDefault())
            || (!answer.isEmpty() && text == answer)) {
            target = b;
            break;
        }
    }
    if (!target && box && answer.isEmpty())
        target = box->defaultButton();
    if (target)
        target->click();
    else if (auto *dialog = qobject_cast<QDialog *>(modal))
        dialog->reject();
}

bool writeFile(const QByteArray &path, const QByteArray &content, mode_t mode)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    // The exact mode, whatever the umask, but no change of mode (and no event for it) when
    // the file has it already.
    struct stat st;
    ok = fstat(fd, &st) == 0 && ok;
    if (ok && (st.st_mode & 07777) != mode)
        ok = fchmod(fd, mode) == 0;
    return ::close(fd) == 0 && ok;
}

bool writeSparseFile(const QByteArray &path, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ftruncate(fd, size) == 0;
    return ::close(fd) == 0 && ok;
}

bool captureWindow(QWidget *window, const QString &path, int settleMs, int margin)
{
    if (!QTest::qWaitForWindowExposed(window)) {
        std::fprintf(stderr, "%s: never shown\n", qPrintable(path));
        return false;
    }
    QTest::qWait(settleMs); // the first paint reaches the server
    QPixmap picture;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QRect frame = window->frameGeometry().adjusted(-margin, -margin, margin, margin);
        picture = window->screen()->grabWindow(0, std::max(0, frame.x()), std::max(0, frame.y()), frame.width(),
                                               frame.height());
    } else {
        picture = window->grab();
    }
    if (!picture.save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), picture.width(), picture.height());
    return true;
}

QString buildDirectory()
{
    return qEnvironmentVariable("ASHVAULT_BUILD_DIR", QCoreApplication::applicationDirPath() + "/..");
}
