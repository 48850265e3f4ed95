#include "userdefaults.h"

#include "bundle.h"
#include "platformlog.h"
#include "propertylist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A burst of changes is written once, this long after its first change.
constexpr auto kWriteDelay = 1s;
// After a failed write: the first retry, doubled up to the last.
constexpr std::chrono::milliseconds kFirstRetryDelay = 2s;
constexpr std::chrono::milliseconds kLastRetryDelay = 60s;
// Temporary files of an interrupted write older than this are removed at start; younger
// ones may belong to a writer that is still at work.
constexpr auto kStaleTemporaryAge = 60s;

std::atomic<UserDefaults::ReplaceHook> g_replaceHook{nullptr};

QString errorText(int error) { return qt_error_string(error); }

QString configHome()
{
    // Relative values are invalid by the XDG rules and ignored.
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured))
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/.config");
}

QString preferencesFilePath(const QString &bundleIdentifier)
{
    return configHome() + u'/' + bundleIdentifier + QStringLiteral(".plist");
}

// Creates the folder and its missing parents, private to the user.
bool makeFolder(const QByteArray &path)
{
    struct stat info{};
    if (::stat(path.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT)
        return false;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolder(path.left(slash)))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

// Temporary file, fsync, rename over the file, fsync of the folder: a reader (or the
// next start after a crash) sees the old file or the new one, never a mixture.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    auto failure = [&](const QString &what, int code) {
        *error = QStringLiteral("Error: could not write the user defaults file %1: %2: %3")
                     .arg(path, what, errorText(code));
        return false;
    };
    if (!makeFolder(folder))
        return failure(QStringLiteral("cannot create its folder"), errno);

    QByteArray temporary = target + ".tmp-XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return failure(QStringLiteral("cannot create a temporary file"), errno);
    auto abandon = [&](const QString &what) {
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return failure(what, code);
    };
    for (qsizetype offset = 0; offset < data.size();) {
        const ssize_t written = ::write(fd, data.constData() + offset, size_t(data.size() - offset));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return abandon(QStringLiteral("write failed"));
        }
        offset += written;
    }
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("fsync failed"));
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return abandon(QStringLiteral("close failed"));
    if (UserDefaults::ReplaceHook hook = g_replaceHook.load())
        hook(QFile::decodeName(temporary));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return abandon(QStringLiteral("rename failed"));
    // Makes the rename itself durable. Some file systems refuse to sync a folder;
    // the file is in place by now either way.
    const int folderFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}

// Renames an unreadable file to "<file>.corrupt-<time>", never replacing anything.
// Null with *error set when it cannot.
QString moveAside(const QString &path, int *error)
{
    const QString base = path + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QByteArray source = QFile::encodeName(path);
    *error = EEXIST;
    for (int n = 0; n < 100; ++n) {
        const QString candidate = n == 0 ? base : base + u'-' + QString::number(n);
        const QByteArray target = QFile::encodeName(candidate);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
            return candidate;
        *error = errno;
        if (*error == EEXIST)
            continue;
        if (*error != EINVAL && *error != ENOSYS)
            return {};
        // The file system cannot refuse to replace; look first instead.
        struct stat st{};
        if (::lstat(target.constData(), &st) == 0)
            continue;
        if (::rename(source.constData(), target.constData()) == 0)
            return candidate;
        *error = errno;
        return {};
    }
    return {};
}

// Leftovers of a write that was interrupted before its rename.
void removeStaleTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray prefix = QFile::encodeName(info.fileName()) + ".tmp-";
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const auto now = std::chrono::system_clock::now();
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith(prefix) || name.size() != prefix.size() + 6)
            continue;
        struct stat st{};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtime);
        if (now - modified > kStaleTemporaryAge)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// The domain in the file's bytes, or why there is none.
std::optional<QVariantMap> parseDomain(const QByteArray &data, QString *problem)
{
    const std::optional<QVariant> value = propertyListFromData(data, problem);
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QVariantMap) {
        *problem = QStringLiteral("the property list is not a dictionary");
        return std::nullopt;
    }
    return value->toMap();
}

// The application domain as the file holds it; empty when there is no file. What went
// wrong goes to *log, for the caller to report.
QVariantMap loadDomain(const QString &path, QStringList *log)
{
    if (path.isEmpty())
        return {};
    removeStaleTemporaries(path);
    QFile file(path);
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return {};
        problem = file.errorString();
    } else {
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            problem = file.errorString();
        else if (std::optional<QVariantMap> domain = parseDomain(data, &problem))
            return *domain;
    }
    // Moved aside rather than replaced by the next write: the user's settings may
    // still be recovered from it.
    int error = 0;
    const QString aside = moveAside(path, &error);
    if (aside.isEmpty()) {
        log->append(QStringLiteral("Error: the user defaults file %1 cannot be read (%2), and moving it "
                                   "aside failed: %3; starting with empty settings")
                        .arg(path, problem, errorText(error)));
    } else {
        log->append(QStringLiteral("Error: the user defaults file %1 cannot be read (%2); moved it to %3 "
                                   "and started with empty settings")
                        .arg(path, problem, aside));
    }
    return {};
}

std::optional<double> numberFromText(const QString &text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(number))
        return std::nullopt;
    return number;
}

// Truncates towards zero, clamped to the 64-bit range.
qint64 integerFromReal(double number)
{
    if (std::isnan(number))
        return 0;
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (number >= limit)
        return std::numeric_limits<qint64>::max();
    if (number <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(number);
}

} // namespace

struct UserDefaults::Private
{
    explicit Private(QString path) : filePath(std::move(path)) {}

    void changed();
    bool flush();
    void run();

    const QString filePath;
    QStringList startLog; // errors met while reading the file, not yet reported

    // Guards the domains and the writer's schedule.
    mutable QMutex mutex;
    QVariantMap registration;
    QVariantMap application;
    quint64 changeCount = 0;        // changes of the application domain so far
    quint64 writtenChangeCount = 0; // the change the file holds
    int fileWrites = 0;
    bool scheduled = false;
    bool stopping = false;
    Clock::time_point deadline;
    std::chrono::milliseconds retryDelay = kFirstRetryDelay;
    std::condition_variable_any wake;

    // One file write at a time; taken before mutex, never while holding it.
    QMutex writeMutex;
    std::thread writer;
};

// Called with mutex held.
void UserDefaults::Private::changed()
{
    ++changeCount;
    if (scheduled || stopping)
        return;
    scheduled = true;
    deadline = Clock::now() + kWriteDelay;
    wake.notify_one();
}

bool UserDefaults::Private::flush()
{
    QString error;
    {
        QMutexLocker writeLock(&writeMutex);
        QVariantMap snapshot;
        quint64 target = 0;
        {
            QMutexLocker lock(&mutex);
            if (changeCount == writtenChangeCount)
                return true;
            // Shares the map's data: the copy costs nothing until the next change.
            snapshot = application;
            target = changeCount;
        }
        bool written = filePath.isEmpty();
        if (!written) {
            const QByteArray data = propertyListXMLData(snapshot);
            if (data.isEmpty())
                error = QStringLiteral("Error: could not write the user defaults file %1: a value has no "
                                       "property-list form")
                            .arg(filePath);
            else
                written = writeFileAtomically(filePath, data, &error);
        }
        if (written) {
            QMutexLocker lock(&mutex);
            writtenChangeCount = target;
            if (!filePath.isEmpty())
                ++fileWrites;
            return true;
        }
    }
    // Outside the locks: the log sink may well write to this store.
    platformLog(3, error);
    return false;
}

void UserDefaults::Private::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || scheduled; });
        if (stopping)
            return;
        const Clock::time_point until = deadline;
        if (wake.wait_until(lock, until, [this] { return stopping; }))
            return;
        if (Clock::now() < deadline) // a retry moved the deadline
            continue;
        scheduled = false;
        lock.unlock();
        const bool written = flush();
        lock.lock();
        if (written) {
            retryDelay = kFirstRetryDelay;
        } else if (!stopping) {
            // The changes stay unwritten; try again later, less often while it fails.
            scheduled = true;
            deadline = Clock::now() + retryDelay;
            retryDelay = std::min(retryDelay * 2, kLastRetryDelay);
        }
    }
}

UserDefaults::UserDefaults(QString filePath, DeferLog)
    : d(std::make_unique<Private>(filePath)), m_filePath(std::move(filePath))
{
    d->application = loadDomain(m_filePath, &d->startLog);
    d->writer = std::thread([this] { d->run(); });
}

UserDefaults::UserDefaults(QString filePath) : UserDefaults(std::move(filePath), DeferLog{})
{
    for (const QString &message : std::exchange(d->startLog, {}))
        platformLog(3, message);
}

UserDefaults::~UserDefaults()
{
    {
        QMutexLocker lock(&d->mutex);
        d->stopping = true;
    }
    d->wake.notify_all();
    if (d->writer.joinable())
        d->writer.join();
    d->flush();
}

UserDefaults *UserDefaults::standardUserDefaults()
{
    static UserDefaults store(preferencesFilePath(Bundle::mainBundle().bundleIdentifier()), DeferLog{});
    // Not a guarded static: a sink that calls back in here while the messages go out
    // finds the flag already set and gets the store.
    static std::atomic<bool> reported{false};
    if (!reported.exchange(true)) {
        for (const QString &message : std::exchange(store.d->startLog, {}))
            platformLog(3, message);
    }
    return &store;
}

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    QVariantMap accepted;
    for (auto it = defaults.constBegin(); it != defaults.constEnd(); ++it) {
        if (std::optional<QVariant> value = propertyListValue(it.value())) {
            accepted.insert(it.key(), std::move(*value));
        } else {
            platformLog(3, QStringLiteral("Error: user defaults: the default for \"%1\" (%2) is not a "
                                          "property-list value; ignored")
                               .arg(it.key(), QString::fromLatin1(it.value().metaType().name())));
        }
    }
    QMutexLocker lock(&d->mutex);
    d->registration.insert(accepted);
}

QVariantMap UserDefaults::registrationDomain() const
{
    QMutexLocker lock(&d->mutex);
    return d->registration;
}

QVariantMap UserDefaults::persistentDomain() const
{
    QMutexLocker lock(&d->mutex);
    return d->application;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&d->mutex);
    QVariantMap merged = d->registration;
    merged.insert(d->application);
    return merged;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    auto it = d->application.constFind(key);
    if (it != d->application.constEnd())
        return it.value();
    return d->registration.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    // Type checks only; serialising waits for the writer thread.
    std::optional<QVariant> stored = propertyListValue(value);
    if (!stored) {
        platformLog(3, QStringLiteral("Error: user defaults: the value for \"%1\" (%2) is not a "
                                      "property-list value; not stored")
                           .arg(key, QString::fromLatin1(value.metaType().name())));
        return;
    }
    QMutexLocker lock(&d->mutex);
    d->application.insert(key, std::move(*stored));
    d->changed();
}

void UserDefaults::removeObject(const QString &key)
{
    QMutexLocker lock(&d->mutex);
    if (d->application.remove(key) > 0)
        d->changed();
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::LongLong:
        return QString::number(value.toLongLong());
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        return {};
    }
}

std::optional<QVariantList> UserDefaults::arrayForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    return value.toList();
}

std::optional<QVariantMap> UserDefaults::dictionaryForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value.toMap();
}

std::optional<QStringList> UserDefaults::stringArrayForKey(const QString &key) const
{
    const std::optional<QVariantList> list = arrayForKey(key);
    if (!list)
        return std::nullopt;
    QStringList strings;
    strings.reserve(list->size());
    for (const QVariant &element : *list) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        strings.append(element.toString());
    }
    return strings;
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QUrl UserDefaults::urlForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    if (!text.startsWith(u'/') && !text.startsWith(u'~')) {
        const QUrl url(text);
        if (url.isValid() && !url.scheme().isEmpty())
            return url;
    }
    // A path: "~" is the home folder, a relative path is taken from the current folder.
    QString path = text;
    if (path == u"~" || path.startsWith(QStringLiteral("~/")))
        path.replace(0, 1, QDir::homePath());
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::Double:
        return integerFromReal(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString: {
        // Whole numbers exactly, beyond what a double holds; others truncated.
        bool ok = false;
        const qint64 whole = value.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return whole;
        const std::optional<double> number = numberFromText(value.toString());
        return number ? integerFromReal(*number) : 0;
    }
    default:
        return 0;
    }
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::QString:
        return numberFromText(value.toString()).value_or(0.0);
    default:
        return 0.0;
    }
}

float UserDefaults::floatForKey(const QString &key) const
{
    return float(doubleForKey(key));
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::LongLong:
        return value.toLongLong() != 0;
    case QMetaType::Double:
        return value.toDouble() != 0.0;
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(u"yes", Qt::CaseInsensitive) == 0 || text.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
        const std::optional<double> number = numberFromText(text);
        return number && *number != 0.0;
    }
    default:
        return false;
    }
}

void UserDefaults::setUrl(const QUrl &url, const QString &key)
{
    if (url.isEmpty() || !url.isValid()) {
        removeObject(key);
        return;
    }
    setObject(url.toString(QUrl::FullyEncoded), key);
}

bool UserDefaults::synchronize()
{
    return d->flush();
}

int UserDefaults::fileWriteCount() const
{
    QMutexLocker lock(&d->mutex);
    return d->fileWrites;
}

std::optional<QVariantMap> UserDefaults::persistentDomainForName(const QString &bundleIdentifier)
{
    // The identifier becomes a file name: one path component only.
    if (bundleIdentifier.isEmpty() || bundleIdentifier.contains(u'/') || bundleIdentifier.startsWith(u'.'))
        return std::nullopt;
    QFile file(preferencesFilePath(bundleIdentifier));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    const std::optional<QVariant> value = propertyListFromData(file.readAll(), &error);
    if (!value) {
        platformLog(4, QStringLiteral("Warning: the preferences of %1 cannot be read: %2").arg(bundleIdentifier, error));
        return std::nullopt;
    }
    if (value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

void UserDefaults::setBeforeReplaceHookForTesting(ReplaceHook hook)
{
    g_replaceHook.store(hook);
}
