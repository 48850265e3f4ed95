// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <optional>

// The user defaults store: property-list values (QString, qint64, double, bool,
// QDateTime, QByteArray, QVariantList, QVariantMap) under text keys, in two domains:
// the registration domain (memory only) under the application domain (persisted as an
// XML property list). Single reads and writes are thread-safe. Writes land in memory
// at once; the file is written about a second after a change, on synchronize(), and
// on destruction, always atomically. Serialising happens outside the lock that
// readers and writers take, and only the keys changed since the last write are
// serialised again, so a small change beside a large value costs little.
//
// Each write first copies the complete new file as "<file>.previous", a file of its own:
// when the file is found damaged, the copy holds the last good file as a whole.
//
// A large value whose owner keeps it in a form of its own (the backup records) can be
// provided instead of stored: the store then holds no copy, and asks the owner's
// function for the value whenever it is read or written. Such a value may also be given
// in parts for writing, and then a write serialises only the parts that changed and
// copies the others from the file.
class UserDefaults final
{
public:
    // Gives the value of a provided key; called without the store's locks held, from
    // the thread that reads and from the writer thread. A null value: the key is absent.
    using ValueProvider = std::function<QVariant()>;

    // A provided array or dictionary as the writer takes it: parts whose elements (an
    // array's elements, or a dictionary's entries in key order) follow one another to
    // make the value the key's ValueProvider gives (a key given in parts is never
    // absent). A version names a part's content, for this key, for good: a part of a
    // version written before is copied from the file, not asked for. `part` gives the
    // parts as they were when the versions were taken.
    struct ValueParts
    {
        bool dictionary = false;
        QList<quint64> versions;
        // The part's elements: a QVariantList, or a QVariantMap.
        std::function<QVariant(qsizetype part)> part;
    };
    // Called from the writer thread only, without the store's locks held.
    using PartsProvider = std::function<ValueParts()>;

    // How the store came by its contents at start.
    enum class Recovery {
        None,         // the file was read, or there was none
        FromPrevious, // the file could not be read; the last good copy was used
        Reset,        // the file could not be read and there was no good copy: empty
    };

    // Reads the file at once. A file that cannot be read is moved aside
    // ("<file>.corrupt-<time>"), and the store starts from the last good copy, or
    // empty when there is none; recovery() tells which. An empty path makes a store
    // that lives in memory only.
    explicit UserDefaults(QString filePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    // The store of this application, at $XDG_CONFIG_HOME/<bundle identifier>.plist.
    static UserDefaults *standardUserDefaults();

    QString filePath() const { return m_filePath; }
    // The copy of the file as last written: filePath() + ".previous".
    QString previousFilePath() const;
    Recovery recovery() const;

    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registrationDomain() const;
    QVariantMap persistentDomain() const;
    // Both domains merged, the application domain winning.
    QVariantMap dictionaryRepresentation() const;

    // Application domain first, then registration; a null QVariant when absent.
    QVariant objectForKey(const QString &key) const;
    // A null (invalid) value removes the key.
    void setObject(const QVariant &value, const QString &key);
    void removeObject(const QString &key);
    // The key's value now comes from `provider`, a change to be written; `parts`, when
    // given, is what the writer asks instead. A plain setObject or removeObject of the
    // key ends the provision.
    void provideObject(const QString &key, ValueProvider provider, PartsProvider parts = {});
    // The same, for an owner that has taken over the value stored now: `provider`
    // gives that same value, so nothing is written for it, and the store lets its own
    // copy go. Nothing happens when no value is stored under the key.
    void adoptObject(const QString &key, ValueProvider provider, PartsProvider parts = {});

    // Typed readers. Null/nullopt when absent or of another type, except as noted.
    QString stringForKey(const QString &key) const; // numbers read as their text
    std::optional<QVariantList> arrayForKey(const QString &key) const;
    std::optional<QVariantMap> dictionaryForKey(const QString &key) const;
    std::optional<QStringList> stringArrayForKey(const QString &key) const; // every element a string
    QByteArray dataForKey(const QString &key) const;
    QUrl urlForKey(const QString &key) const;       // a stored URL or a path text
    qint64 integerForKey(const QString &key) const; // 0 when absent or not convertible
    double doubleForKey(const QString &key) const;  // 0 likewise
    float floatForKey(const QString &key) const;    // 0 likewise
    bool boolForKey(const QString &key) const;      // false likewise
    void setUrl(const QUrl &url, const QString &key);

    // Writes the file now if anything changed; true when the file is current.
    bool synchronize();
    // Number of times the file has been written by this store (for tests and benches).
    int fileWriteCount() const;

    // Another application's persistent domain, read from its file by identifier;
    // nullopt when it has none or it cannot be read.
    static std::optional<QVariantMap> persistentDomainForName(const QString &bundleIdentifier);

    // Test seam: called by the writer once the temporary file is complete and synced,
    // just before it replaces the file. Null in production.
    using ReplaceHook = void (*)(const QString &temporaryPath);
    static void setBeforeReplaceHookForTesting(ReplaceHook hook);

    // Test seam: stops this store's clock for the writer's schedule, so that only
    // advanceClockForTesting moves it on; the delayed write then happens when the
    // clock has been advanced past its time, however long the test takes meanwhile.
    void useManualClockForTesting();
    void advanceClockForTesting(std::chrono::milliseconds step);

private:
    // The standard store reports start-up problems only once it is in place: the log
    // sink itself may write to it.
    struct DeferLog
    {
    };
    UserDefaults(QString filePath, DeferLog);

    struct Private;
    std::unique_ptr<Private> d;
    QString m_filePath;
};
