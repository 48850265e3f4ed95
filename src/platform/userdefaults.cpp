// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "userdefaults.h"

#include "bundle.h"
#include "defaultsfile.h"
#include "platformlog.h"
#include "propertylist.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace DefaultsFile;

namespace {

// A burst of changes is written once, this long after its first change.
constexpr auto kWriteDelay = 1s;
// After a failed write: the first retry, doubled up to the last.
constexpr std::chrono::milliseconds kFirstRetryDelay = 2s;
constexpr std::chrono::milliseconds kLastRetryDelay = 60s;
// Entries at least this large are not kept in memory once written: the next write
// copies them from the file.
constexpr qint64 kEntryKeptInFile = 64 * 1024;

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

    void changed(const QString &key);
    Clock::time_point now() const { return manualClock ? manualNow : Clock::now(); }
    bool flush();
    void run();

    const QString filePath;
    QStringList startLog; // errors met while reading the file, not yet reported
    Recovery recovery = Recovery::None;

    // Guards the domains, the keys changed since the writer last looked, and the
    // writer's schedule.
    mutable QMutex mutex;
    QVariantMap registration;
    QVariantMap application;
    QHash<QString, ValueProvider> providers;      // keys of the application domain kept by their owners
    QHash<QString, PartsProvider> partsProviders; // those of them the writer takes in parts
    QSet<QString> changedKeys;
    quint64 changeCount = 0;        // changes of the application domain so far
    quint64 writtenChangeCount = 0; // the change the file holds
    int fileWrites = 0;
    bool scheduled = false;
    bool stopping = false;
    bool manualClock = false;
    Clock::time_point manualNow;
    Clock::time_point deadline;
    std::chrono::milliseconds retryDelay = kFirstRetryDelay;
    std::condition_variable_any wake;

    // One file write at a time; taken before mutex, never while holding it. It guards
    // what only the writer uses: each key's serialised entry, as of the writer's last
    // look at the domain, and the version of the file last read or written.
    QMutex writeMutex;
    // A stretch of an entry, held as bytes, or, once written and large, as its range in
    // the good file: the largest values (the records) then cost no memory twice. An entry
    // is one stretch, or, for a value given in parts, a head, its parts and a tail.
    struct Segment
    {
        QByteArray bytes;
        qint64 offset = -1;
        qint64 length = 0;
        bool part = false;
        quint64 version = 0; // of a part
        qint64 size() const { return offset >= 0 ? length : bytes.size(); }
    };
    using Entry = QList<Segment>;
    QMap<QString, Entry> entries;
    FileIdentity goodFile;
    std::thread writer;
};

// Called with mutex held.
void UserDefaults::Private::changed(const QString &key)
{
    ++changeCount;
    changedKeys.insert(key);
    if (scheduled || stopping)
        return;
    scheduled = true;
    deadline = now() + kWriteDelay;
    wake.notify_one();
}

bool UserDefaults::Private::flush()
{
    QString error;
    QString warning;
    {
        QMutexLocker writeLock(&writeMutex);
        QVariantMap snapshot;
        QHash<QString, ValueProvider> provided;
        QHash<QString, PartsProvider> parted;
        QSet<QString> keys;
        quint64 target = 0;
        {
            QMutexLocker lock(&mutex);
            if (changeCount == writtenChangeCount)
                return true;
            // Shares the map's data: the copy costs nothing until the next change.
            snapshot = application;
            provided = providers;
            parted = partsProviders;
            keys = std::exchange(changedKeys, {});
            target = changeCount;
        }
        bool written = filePath.isEmpty();
        if (!written) {
            // Stretches kept as ranges of the good file are copied from it, unless it is no
            // longer the file this store wrote: then their keys are serialised again.
            FileDescriptorGuard oldFile;
            auto isRange = [](const Segment &segment) { return segment.offset >= 0; };
            auto hasRange = [&](const Entry &entry) { return std::any_of(entry.cbegin(), entry.cend(), isRange); };
            if (std::any_of(entries.cbegin(), entries.cend(), hasRange)) {
                oldFile.fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
                struct stat st = {};
                if (oldFile.fd < 0 || ::fstat(oldFile.fd, &st) != 0 || FileIdentity::of(st) != goodFile) {
                    for (auto it = entries.begin(); it != entries.end(); ++it) {
                        if (hasRange(*it))
                            keys.insert(it.key());
                        it->removeIf(isRange);
                    }
                }
            }
            // Only what changed is serialised again; the rest is reused as it is.
            QStringList unwritable; // each stays to be written, once it can be
            auto serialise = [&](const QString &key, const QVariant &value) {
                Segment segment{PropertyListDictionary::entryXML(key, value)};
                if (segment.bytes.isEmpty())
                    unwritable << key;
                if (segment.bytes.size() < kEntryKeptInFile)
                    segment.bytes.squeeze(); // kept for long: without the slack of its growth
                return Entry{std::move(segment)};
            };
            // A value in parts: a part of a version the entry holds already stays as it is.
            auto serialiseParts = [&](const QString &key, const ValueParts &parts, const Entry &before) {
                QHash<quint64, Segment> known;
                for (const Segment &segment : before)
                    if (segment.part)
                        known.insert(segment.version, segment);
                Entry entry;
                entry.reserve(parts.versions.size() + 2);
                entry << Segment{PropertyListDictionary::containerHead(key, parts.dictionary)};
                bool empty = true;
                for (qsizetype i = 0; i < parts.versions.size(); ++i) {
                    const quint64 version = parts.versions.at(i);
                    Segment segment = known.value(version);
                    if (!segment.part) {
                        std::optional<QByteArray> bytes = PropertyListDictionary::containerElementsXML(parts.part(i));
                        if (!bytes) {
                            unwritable << key;
                            return Entry();
                        }
                        segment = Segment{std::move(*bytes), -1, 0, true, version};
                    }
                    empty = empty && segment.size() == 0;
                    entry << std::move(segment);
                }
                if (empty)
                    return serialise(key, parts.dictionary ? QVariant(QVariantMap()) : QVariant(QVariantList()));
                entry << Segment{PropertyListDictionary::containerTail(parts.dictionary)};
                return entry;
            };
            // The owners' values, each asked for once and only when needed.
            QHash<QString, QVariant> providedValues;
            auto valueOf = [&](const QString &key) -> QVariant {
                const auto provider = provided.constFind(key);
                if (provider == provided.constEnd())
                    return snapshot.value(key);
                auto known = providedValues.find(key);
                if (known == providedValues.end())
                    known = providedValues.insert(key, provider.value()());
                return known.value();
            };
            // Provided values last, each let go once serialised: what they leave behind is
            // then one stretch of freed memory, not holes between the entries kept.
            QList<QString> order = keys.values();
            std::stable_partition(order.begin(), order.end(),
                                  [&](const QString &key) { return !provided.contains(key); });
            for (const QString &key : std::as_const(order)) {
                if (const auto parts = parted.constFind(key); parts != parted.cend()) {
                    entries.insert(key, serialiseParts(key, parts.value()(), entries.value(key)));
                    continue;
                }
                QVariant value = valueOf(key);
                if (!value.isValid())
                    entries.remove(key);
                else
                    entries.insert(key, serialise(key, value));
                value = QVariant();
                providedValues.remove(key);
            }
            if (!unwritable.isEmpty()) {
                error = QStringLiteral("Error: could not write the user defaults file %1: the value of \"%2\" "
                                       "has no property-list form")
                            .arg(filePath, unwritable.constFirst());
                for (const QString &key : std::as_const(unwritable))
                    entries.remove(key);
                QMutexLocker lock(&mutex);
                for (const QString &key : std::as_const(unwritable))
                    changedKeys.insert(key);
            } else {
                providedValues.clear();
                QList<Piece> pieces;
                if (entries.isEmpty()) {
                    pieces << Piece{propertyListXMLData(QVariantMap())};
                } else {
                    pieces.reserve(entries.size() + 2);
                    pieces << Piece{PropertyListDictionary::header()};
                    for (const Entry &entry : std::as_const(entries)) {
                        for (const Segment &segment : entry) {
                            // Parts left as they were follow one another in the old file too:
                            // one copy of them all.
                            Piece &last = pieces.last();
                            if (segment.offset >= 0 && last.offset >= 0 && last.offset + last.length == segment.offset)
                                last.length += segment.length;
                            else
                                pieces << Piece{segment.bytes, segment.offset, segment.length};
                        }
                    }
                    pieces << Piece{PropertyListDictionary::footer()};
                }
                FileIdentity identity;
                written = writeFileAtomically(filePath, pieces, oldFile.fd, &identity, &error, &warning);
                if (written) {
                    goodFile = identity;
                    qint64 position = pieces.constFirst().size();
                    for (Entry &entry : entries) {
                        for (Segment &segment : entry) {
                            // A part is a piece of a large value, however small it is itself.
                            const qint64 size = segment.size();
                            if (size >= kEntryKeptInFile || (segment.part && size > 0))
                                segment = Segment{QByteArray(), position, size, segment.part, segment.version};
                            position += size;
                        }
                    }
                }
                pieces.clear();
                releaseFreedMemory(identity.size);
            }
        }
        if (written) {
            QMutexLocker lock(&mutex);
            writtenChangeCount = target;
            if (!filePath.isEmpty())
                ++fileWrites;
        }
    }
    // Outside the locks: the log sink may well write to this store.
    if (!warning.isEmpty())
        platformLog(4, warning);
    if (!error.isEmpty())
        platformLog(3, error);
    return error.isEmpty();
}

void UserDefaults::Private::run()
{
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return stopping || scheduled; });
        if (stopping)
            return;
        if (manualClock)
            wake.wait(lock, [this] { return stopping || !manualClock || now() >= deadline; });
        else
            wake.wait_until(lock, deadline, [this] { return stopping || manualClock; });
        if (stopping)
            return;
        if (now() < deadline) // a retry moved the deadline, or the clock changed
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
            deadline = now() + retryDelay;
            retryDelay = std::min(retryDelay * 2, kLastRetryDelay);
        }
    }
}

UserDefaults::UserDefaults(QString filePath, DeferLog)
    : d(std::make_unique<Private>(filePath)), m_filePath(std::move(filePath))
{
    LoadedDomain loaded = loadDomain(m_filePath, &d->startLog);
    d->application = std::move(loaded.domain);
    releaseFreedMemory(loaded.identity.size);
    d->recovery = loaded.recovery;
    d->goodFile = loaded.identity;
    // Every key is serialised at the first write.
    for (auto it = d->application.constBegin(); it != d->application.constEnd(); ++it)
        d->changedKeys.insert(it.key());
    if (loaded.rewrite) {
        QMutexLocker lock(&d->mutex);
        ++d->changeCount;
        d->scheduled = true;
        d->deadline = Clock::now();
    }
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

QString UserDefaults::previousFilePath() const
{
    return m_filePath.isEmpty() ? QString() : m_filePath + QString::fromLatin1(kPreviousSuffix);
}

UserDefaults::Recovery UserDefaults::recovery() const { return d->recovery; }

void UserDefaults::useManualClockForTesting()
{
    QMutexLocker lock(&d->mutex);
    d->manualNow = Clock::now();
    d->manualClock = true;
    if (d->scheduled)
        d->deadline = d->manualNow + kWriteDelay;
    d->wake.notify_all();
}

void UserDefaults::advanceClockForTesting(std::chrono::milliseconds step)
{
    QMutexLocker lock(&d->mutex);
    d->manualNow += step;
    d->wake.notify_all();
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
    QVariantMap domain;
    QHash<QString, ValueProvider> providers;
    {
        QMutexLocker lock(&d->mutex);
        domain = d->application;
        providers = d->providers;
    }
    for (auto it = providers.constBegin(); it != providers.constEnd(); ++it)
        if (QVariant value = it.value()(); value.isValid())
            domain.insert(it.key(), std::move(value));
    return domain;
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QVariantMap merged = registrationDomain();
    merged.insert(persistentDomain());
    return merged;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    ValueProvider provider;
    {
        QMutexLocker lock(&d->mutex);
        auto it = d->application.constFind(key);
        if (it != d->application.constEnd())
            return it.value();
        provider = d->providers.value(key);
        if (!provider)
            return d->registration.value(key);
    }
    // Outside the lock: the owner takes its own.
    if (QVariant value = provider(); value.isValid())
        return value;
    QMutexLocker lock(&d->mutex);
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
    d->providers.remove(key);
    d->partsProviders.remove(key);
    d->application.insert(key, std::move(*stored));
    d->changed(key);
}

void UserDefaults::removeObject(const QString &key)
{
    QMutexLocker lock(&d->mutex);
    const bool provided = d->providers.remove(key);
    d->partsProviders.remove(key);
    if (d->application.remove(key) > 0 || provided)
        d->changed(key);
}

void UserDefaults::provideObject(const QString &key, ValueProvider provider, PartsProvider parts)
{
    QMutexLocker lock(&d->mutex);
    d->application.remove(key);
    d->providers.insert(key, std::move(provider));
    if (parts)
        d->partsProviders.insert(key, std::move(parts));
    else
        d->partsProviders.remove(key);
    d->changed(key);
}

void UserDefaults::adoptObject(const QString &key, ValueProvider provider, PartsProvider parts)
{
    QVariant released; // the store's copy goes outside the lock
    QMutexLocker lock(&d->mutex);
    if (!d->application.contains(key))
        return; // nothing stored to take over
    released = d->application.take(key);
    d->providers.insert(key, std::move(provider));
    if (parts)
        d->partsProviders.insert(key, std::move(parts));
    else
        d->partsProviders.remove(key);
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

float UserDefaults::floatForKey(const QString &key) const { return float(doubleForKey(key)); }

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

bool UserDefaults::synchronize() { return d->flush(); }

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
        platformLog(4,
                    QStringLiteral("Warning: the preferences of %1 cannot be read: %2").arg(bundleIdentifier, error));
        return std::nullopt;
    }
    if (value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

void UserDefaults::setBeforeReplaceHookForTesting(ReplaceHook hook) { DefaultsFile::setBeforeReplaceHook(hook); }
