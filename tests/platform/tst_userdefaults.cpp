// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include "propertylistcompare.h"

#include "platform/bundle.h"
#include "platform/platformlog.h"
#include "platform/propertylist.h"
#include "platform/userdefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QObject>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <limits>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

// Checks the UserDefaults store from the values it holds in memory down to the exact bytes of its
// property-list file. init() gives each row a new temporary folder and an empty log, and path()
// names the store's file there. Tests change a store, let it write by synchronize(), by its
// destructor or in the background, and then judge the file through fileDomain(), fileBytes() or a
// second store. The log sink and the before-replace hook belong to the whole process, so a test
// that swaps one has to put it back. interruptedWriteKeepsOldFile() runs this same binary again as
// a child process that gets killed.
Q_DECLARE_METATYPE(UserDefaults::Recovery)

namespace {

// Set in the re-executed test binary that plays the writer killed mid-write.
constexpr auto kInterruptedWriterEnv = "ASHVAULT_TEST_INTERRUPTED_WRITER_FILE";

// The store's background writer logs too, from its own thread, while the test reads the lines.
QMutex g_logMutex;
QStringList g_log;

void captureLog(int level, const QString &message)
{
    QMutexLocker lock(&g_logMutex);
    g_log << QStringLiteral("<%1> %2").arg(level).arg(message);
}

// Returns a copy and leaves the lines in place, so several checks can look at the same log; init()
// is what empties it between rows.
QStringList capturedLog()
{
    QMutexLocker lock(&g_logMutex);
    return g_log;
}

// Searches a copy, so the lock is not held during the search and the sink can go on logging.
bool logContains(const QString &text)
{
    const QStringList lines = capturedLog();
    return std::any_of(lines.cbegin(), lines.cend(), [&](const QString &line) { return line.contains(text); });
}

// What the file holds now, as a fresh reader sees it.
QVariantMap fileDomain(const QString &path)
{
    // A missing file, one that does not parse and one that is no dictionary all give an empty map,
    // so an expected empty map does not prove that a file was written.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<QVariant> value = propertyListFromData(file.readAll());
    return value ? value->toMap() : QVariantMap();
}

// Gives an empty array for a file that cannot be opened as well as for an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The mask keeps the permission bits with setuid, setgid and sticky, so 0600 matches only if none
// of those is set; -1 stands for a missing file.
int modeOf(const QString &path)
{
    struct stat info
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Lists files only, hidden ones included; folders have to be counted separately, as
// damagedFileRecovery() does. An empty prefix lists every file in the folder.
QStringList filesStartingWith(const QString &folder, const QString &prefix)
{
    return QDir(folder).entryList({prefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

// QTest runs the slots in the order they are declared. interruptedWriterChild() is a slot so that
// the child process can be told to run it by name; in a normal run it skips itself.
class TestUserDefaults final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void roundTrip_data();
    void roundTrip();
    void destructorFlushesIntoPrivateFolder();
    void typedReaders_data();
    void typedReaders();
    void urlForKey_data();
    void urlForKey();
    void setUrlStoresItsText();
    void refusesNonPropertyListValues();
    void memoryOnlyStore();
    void registrationUnderApplication();
    void interruptedWriteKeepsOldFile();
    void interruptedWriterChild();
    void corruptFileMovedAside_data();
    void corruptFileMovedAside();
    void damagedFileRecovery_data();
    void damagedFileRecovery();
    void eachWriteKeepsThePreviousGoodFile();
    void fileIsTheWholeDocument();
    void writingDoesNotHoldUpReadersOrWriters();
    void failedWriteIsLoggedAndRetried();
    void burstOfWritesIsCoalesced();
    void concurrentReadsAndWrites();
    void providedValues();
    void providedValuesInParts();
    void persistentDomainForName_data();
    void persistentDomainForName();
    void standardUserDefaults();

private:
    // Without an argument it gives the same file throughout a test, so a second store made with
    // path() reads what the first one wrote.
    QString path(const QString &name = QStringLiteral("io.example.Test.plist")) const
    {
        return m_dir->path() + u'/' + name;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUserDefaults::initTestCase() { setPlatformLogSink(captureLog); }

void TestUserDefaults::init()
{
    // Replacing the pointer destroys the previous QTemporaryDir and with it the files of the row
    // before.
    m_dir = std::make_unique<QTemporaryDir>(QDir::homePath() + QStringLiteral("/defaults-XXXXXX"));
    QVERIFY(m_dir->isValid());
    QMutexLocker lock(&g_logMutex);
    g_log.clear();
}

// The two columns differ where the file knows fewer types than QVariant: an int comes back as
// qint64, a QStringList as a QVariantList.
void TestUserDefaults::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected"); // as a new store reads it from the file

    const QDateTime date(QDate(2024, 2, 29), QTime(23, 59, 58), Qt::UTC);
    // Holds a character beyond 16 bits and an accent kept apart from its letter, so the text must
    // be neither cut nor normalised.
    const QString unicode = QStringLiteral("Grüße \U0001F642 東京 e\u0301");
    QByteArray bytes;
    // 7 is odd, so i * 7 runs through all 256 byte values before it repeats; 512 steps give each
    // of them twice.
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i * 7));

    QTest::newRow("text") << QVariant(unicode) << QVariant(unicode);
    // XML readers turn a bare \r and \r\n into \n, so carriage returns survive only if they are
    // written as escapes.
    QTest::newRow("carriage returns and line ends")
        << QVariant(QStringLiteral("a\rb\r\nc\n")) << QVariant(QStringLiteral("a\rb\r\nc\n"));
    // XML 1.0 cannot hold the bell, the NUL or a lone surrogate; each comes back as U+FFFD, three
    // in all.
    QTest::newRow("control characters") << QVariant(QStringLiteral("bell\x07 nul") + QChar(0) + QChar(0xD800))
                                        << QVariant(QStringLiteral("bell\ufffd nul\ufffd\ufffd"));
    QTest::newRow("largest integer") << QVariant(std::numeric_limits<qint64>::max())
                                     << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("smallest integer") << QVariant(std::numeric_limits<qint64>::min())
                                      << QVariant(std::numeric_limits<qint64>::min());
    // Stored as a 64-bit integer, whatever width it was given in.
    QTest::newRow("int") << QVariant(int(-3)) << QVariant(qint64(-3));
    QTest::newRow("real") << QVariant(2.718281828459045) << QVariant(2.718281828459045);
    QTest::newRow("boolean") << QVariant(true) << QVariant(true);
    QTest::newRow("date") << QVariant(date) << QVariant(date);
    QTest::newRow("bytes") << QVariant(bytes) << QVariant(bytes);
    QTest::newRow("string list") << QVariant(QStringList{"2021-03-07_09.05.02__Report.pdf", "b"})
                                 << QVariant(QVariantList{"2021-03-07_09.05.02__Report.pdf", "b"});
    // The same conversion at depth: the 1 inside the list comes back as qint64, and even a key
    // keeps its carriage return.
    QTest::newRow("nested")
        << QVariant(QVariantMap{{"list", QVariantList{1, 2.5, QVariantMap{{"date", date}, {"raw", bytes}}}},
                                {"empty", QVariantMap()},
                                {QStringLiteral("ключ\r"), QVariantList{QVariantList{false}}}})
        << QVariant(QVariantMap{{"list", QVariantList{qint64(1), 2.5, QVariantMap{{"date", date}, {"raw", bytes}}}},
                                {"empty", QVariantMap()},
                                {QStringLiteral("ключ\r"), QVariantList{QVariantList{false}}}});
}

void TestUserDefaults::roundTrip()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    {
        // The inner scope ends this store before the next one opens the file.
        UserDefaults store(path());
        store.setObject(value, QStringLiteral("value"));
        // The value comes first and the key second: this stores "neighbour" under "other", to show
        // that one key's value does not disturb the next.
        store.setObject(QStringLiteral("neighbour"), QStringLiteral("other"));
        QVERIFY(store.synchronize());
        // Two changes, one write: setObject() only marks a key as changed, and synchronize()
        // writes them together.
        QCOMPARE(store.fileWriteCount(), 1);
    }
    UserDefaults reread(path());
    // Returns a description of the first mismatch it finds, or an empty text if there is none,
    // which makes a better failure message than comparing two nested values.
    const QString difference = propertyListDifference(reread.objectForKey(QStringLiteral("value")), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    QCOMPARE(reread.stringForKey(QStringLiteral("other")), QStringLiteral("neighbour"));
    QCOMPARE(reread.persistentDomain().size(), 2);
    QVERIFY2(capturedLog().isEmpty(), qPrintable(capturedLog().join(u'\n')));
}

void TestUserDefaults::destructorFlushesIntoPrivateFolder()
{
    // Neither "not" nor "yet" exists, so the store has to create both levels before it can write.
    const QString folder = m_dir->path() + QStringLiteral("/not/yet");
    const QString file = folder + QStringLiteral("/io.example.Test.plist");
    {
        UserDefaults store(file);
        store.setObject(42, QStringLiteral("answer"));
        // No synchronize(): destruction writes what is pending.
    }
    QCOMPARE(fileDomain(file), (QVariantMap{{"answer", qint64(42)}}));
    QCOMPARE(modeOf(folder), 0700);
    // The upper folder was made on the way and has to be as private as the lower one.
    QCOMPARE(modeOf(m_dir->path() + QStringLiteral("/not")), 0700);
    QCOMPARE(modeOf(file), 0600);
    // The file and the copy each write keeps of it, nothing else.
    QCOMPARE(filesStartingWith(folder, QString()),
             (QStringList{QStringLiteral("io.example.Test.plist"), QStringLiteral("io.example.Test.plist.previous")}));
    QCOMPARE(modeOf(file + QStringLiteral(".previous")), 0600);
}

// Each row stores one value and lists what every typed reader makes of it. A reader that cannot
// use the value gives its empty answer: null, 0, 0.0 or false.
void TestUserDefaults::typedReaders_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("integer");
    QTest::addColumn<double>("real");
    QTest::addColumn<bool>("boolean");
    QTest::addColumn<QString>("container"); // "array", "strings" (an array of strings), "dictionary", "data"

    const qint64 max = std::numeric_limits<qint64>::max();
    const qint64 min = std::numeric_limits<qint64>::min();
    // A null text means "no string here" and differs from the empty text "", which a stored empty
    // string gives.
    const QString null;
    const QDateTime date(QDate(2021, 3, 7), QTime(9, 5, 2), Qt::UTC);

    QTest::newRow("absent") << QVariant() << null << qint64(0) << 0.0 << false << "";
    QTest::newRow("text") << QVariant("hello") << "hello" << qint64(0) << 0.0 << false << "";
    QTest::newRow("empty text") << QVariant("") << "" << qint64(0) << 0.0 << false << "";
    QTest::newRow("integer text") << QVariant("42") << "42" << qint64(42) << 42.0 << true << "";
    QTest::newRow("real text") << QVariant("3.9") << "3.9" << qint64(3) << 3.9 << true << "";
    // The blanks are ignored for the number but kept in the text, and the fraction is cut towards
    // zero: -3.9 becomes -3, not -4.
    QTest::newRow("negative real text, spaces") << QVariant(" -3.9 ") << " -3.9 " << qint64(-3) << -3.9 << true << "";
    QTest::newRow("exponent text") << QVariant("1e3") << "1e3" << qint64(1000) << 1000.0 << true << "";
    QTest::newRow("largest integer text")
        << QVariant("9223372036854775807") << "9223372036854775807" << max << 9223372036854775807.0 << true << "";
    QTest::newRow("zero text") << QVariant("0") << "0" << qint64(0) << 0.0 << false << "";
    // Letters after the digits spoil the whole number: the result is 0, not 12.
    QTest::newRow("number then letters") << QVariant("12abc") << "12abc" << qint64(0) << 0.0 << false << "";
    // Counts as true for boolForKey() only; the number readers still see 0.
    QTest::newRow("YES") << QVariant("YES") << "YES" << qint64(0) << 0.0 << true << "";
    QTest::newRow("true text") << QVariant("true") << "true" << qint64(0) << 0.0 << true << "";
    QTest::newRow("NO") << QVariant("NO") << "NO" << qint64(0) << 0.0 << false << "";
    QTest::newRow("integer") << QVariant(42) << "42" << qint64(42) << 42.0 << true << "";
    QTest::newRow("negative integer") << QVariant(-7) << "-7" << qint64(-7) << -7.0 << true << "";
    QTest::newRow("zero") << QVariant(0) << "0" << qint64(0) << 0.0 << false << "";
    QTest::newRow("largest integer") << QVariant(max) << "9223372036854775807" << max << 9223372036854775807.0 << true
                                     << "";
    QTest::newRow("smallest integer") << QVariant(min) << "-9223372036854775808" << min << -9223372036854775808.0
                                      << true << "";
    QTest::newRow("real") << QVariant(3.9) << "3.9" << qint64(3) << 3.9 << true << "";
    QTest::newRow("negative real") << QVariant(-3.9) << "-3.9" << qint64(-3) << -3.9 << true << "";
    QTest::newRow("whole real") << QVariant(2.0) << "2" << qint64(2) << 2.0 << true << "";
    // Integers are clamped: 1e30 gives the largest 64-bit value, and -1e30 in the next row the
    // smallest.
    QTest::newRow("real beyond 64 bits") << QVariant(1e30) << "1e+30" << max << 1e30 << true << "";
    QTest::newRow("real below 64 bits") << QVariant(-1e30) << "-1e+30" << min << -1e30 << true << "";
    // A boolean reads as 1 or 0 but has no text form, unlike the numbers above.
    QTest::newRow("true") << QVariant(true) << null << qint64(1) << 1.0 << true << "";
    QTest::newRow("false") << QVariant(false) << null << qint64(0) << 0.0 << false << "";
    QTest::newRow("date") << QVariant(date) << null << qint64(0) << 0.0 << false << "";
    // The bytes spell "42", yet data is neither text nor number, so only dataForKey() answers.
    QTest::newRow("data") << QVariant(QByteArray("42")) << null << qint64(0) << 0.0 << false << "data";
    QTest::newRow("array of strings") << QVariant(QStringList{"a", "b"}) << null << qint64(0) << 0.0 << false
                                      << "strings";
    QTest::newRow("mixed array") << QVariant(QVariantList{"a", 1}) << null << qint64(0) << 0.0 << false << "array";
    // With no element that could be anything but a string, an empty array also passes as an array
    // of strings.
    QTest::newRow("empty array") << QVariant(QVariantList()) << null << qint64(0) << 0.0 << false << "strings";
    QTest::newRow("dictionary") << QVariant(QVariantMap{{"a", 1}}) << null << qint64(0) << 0.0 << false << "dictionary";
}

void TestUserDefaults::typedReaders()
{
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    QFETCH(qint64, integer);
    QFETCH(double, real);
    QFETCH(bool, boolean);
    QFETCH(QString, container);

    UserDefaults store(path());
    const QString key = QStringLiteral("key");
    // For the "absent" row the value is invalid, which leaves the key unset.
    store.setObject(value, key);

    QCOMPARE(store.stringForKey(key), text);
    // QString compares a null text equal to an empty one, so the line above cannot tell them apart
    // and null is checked on its own.
    QCOMPARE(store.stringForKey(key).isNull(), text.isNull());
    QCOMPARE(store.integerForKey(key), integer);
    QCOMPARE(store.doubleForKey(key), real);
    QCOMPARE(store.floatForKey(key), float(real));
    QCOMPARE(store.boolForKey(key), boolean);

    // An array of strings has to answer arrayForKey() as well as stringArrayForKey().
    const bool isArray = container == u"array" || container == u"strings";
    QCOMPARE(store.arrayForKey(key).has_value(), isArray);
    QCOMPARE(store.stringArrayForKey(key).has_value(), container == u"strings");
    QCOMPARE(store.dictionaryForKey(key).has_value(), container == u"dictionary");
    // dataForKey() has no optional around its result; a null array is its way of saying that the
    // value is not data.
    QCOMPARE(store.dataForKey(key).isNull(), container != u"data");
    // toList() turns the row's QStringList into the QVariantList the reader returns, so that both
    // sides have the same type.
    if (isArray)
        QCOMPARE(QVariant(*store.arrayForKey(key)), QVariant(value.toList()));
    if (container == u"strings")
        QCOMPARE(*store.stringArrayForKey(key), value.toStringList());
    if (container == u"dictionary")
        QCOMPARE(*store.dictionaryForKey(key), value.toMap());
    if (container == u"data")
        QCOMPARE(store.dataForKey(key), value.toByteArray());
}

// A text is read as a path if it starts with "/" or "~", and otherwise as a URL; the rows cover
// both and the values that give no URL.
void TestUserDefaults::urlForKey_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QUrl>("expected");

    const QString home = QDir::homePath();
    QTest::newRow("web address") << QVariant("https://host.invalid/a/b?c=d#e")
                                 << QUrl("https://host.invalid/a/b?c=d#e");
    QTest::newRow("mail link") << QVariant("mailto:someone@host.invalid") << QUrl("mailto:someone@host.invalid");
    QTest::newRow("file URL") << QVariant("file:///tmp/a%20b") << QUrl::fromLocalFile("/tmp/a b");
    // The path is tidied first: in "/tmp/a b/../c" the ".." takes "a b" away and "/tmp/c" is left.
    QTest::newRow("absolute path") << QVariant("/tmp/a b/../c") << QUrl::fromLocalFile("/tmp/c");
    QTest::newRow("path under the home folder") << QVariant("~/Documents") << QUrl::fromLocalFile(home + "/Documents");
    QTest::newRow("home folder") << QVariant("~") << QUrl::fromLocalFile(home);
    // The colon must not make "/tmp/x" look like a URL scheme.
    QTest::newRow("path with a colon") << QVariant("/tmp/x:y") << QUrl::fromLocalFile("/tmp/x:y");
    QTest::newRow("empty text") << QVariant("") << QUrl();
    QTest::newRow("absent") << QVariant() << QUrl();
    // The number is not turned into the text "5" to be read as a URL.
    QTest::newRow("not a text") << QVariant(5) << QUrl();
}

void TestUserDefaults::urlForKey()
{
    QFETCH(QVariant, stored);
    QFETCH(QUrl, expected);

    UserDefaults store(path());
    store.setObject(stored, QStringLiteral("url"));
    QCOMPARE(store.urlForKey(QStringLiteral("url")), expected);
}

void TestUserDefaults::setUrlStoresItsText()
{
    UserDefaults store(path());
    const QUrl file = QUrl::fromLocalFile(QStringLiteral("/tmp/with space/ü"));
    store.setUrl(file, QStringLiteral("folder"));
    // The URL is stored in its encoded form: the blank as %20, and "ü" as its two UTF-8 bytes,
    // %C3%BC.
    QCOMPARE(store.stringForKey(QStringLiteral("folder")), QStringLiteral("file:///tmp/with%20space/%C3%BC"));
    QCOMPARE(store.urlForKey(QStringLiteral("folder")), file);

    const QUrl web(QStringLiteral("https://host.invalid/p?q=1"));
    store.setUrl(web, QStringLiteral("page"));
    QCOMPARE(store.stringForKey(QStringLiteral("page")), web.toString());

    // An empty URL removes the key instead of storing an empty text.
    store.setUrl(QUrl(), QStringLiteral("page"));
    QVERIFY(!store.objectForKey(QStringLiteral("page")).isValid());
}

void TestUserDefaults::refusesNonPropertyListValues()
{
    UserDefaults store(path());
    store.setObject(QStringLiteral("kept"), QStringLiteral("key"));
    // A QUrl as such is no property-list type; setUrl() is the way to store one, as text.
    store.setObject(QVariant(QUrl(QStringLiteral("https://host.invalid/"))), QStringLiteral("key"));
    // One invalid element refuses the whole list; nothing is stored in part.
    store.setObject(QVariantList{1, QVariant()}, QStringLiteral("key"));
    QCOMPARE(store.objectForKey(QStringLiteral("key")), QVariant(QStringLiteral("kept")));
    // One line for each refused value, and none for the good one.
    QCOMPARE(capturedLog().size(), 2);
    QVERIFY(capturedLog().first().startsWith(QStringLiteral("<3> Error: ")));

    // An invalid value removes the key.
    store.setObject(QVariant(), QStringLiteral("key"));
    QVERIFY(!store.objectForKey(QStringLiteral("key")).isValid());
}

void TestUserDefaults::memoryOnlyStore()
{
    // Taken before the store exists, so that a file it created would show up as a difference at
    // the end.
    const QStringList before = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    {
        // A store without a path keeps its values in memory only.
        UserDefaults store{QString()};
        store.setObject(QStringLiteral("value"), QStringLiteral("key"));
        QCOMPARE(store.stringForKey(QStringLiteral("key")), QStringLiteral("value"));
        // Succeeds because there is nothing that could fail to be written.
        QVERIFY(store.synchronize());
        QCOMPARE(store.fileWriteCount(), 0);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QVERIFY(capturedLog().isEmpty());
}

// A store has two layers: values set by the application, which go to the file, and registered
// defaults, which answer only for keys the first layer lacks.
void TestUserDefaults::registrationUnderApplication()
{
    {
        UserDefaults store(path());
        store.registerDefaults({{"limit", 10}, {"name", "registered"}});
        QCOMPARE(store.integerForKey(QStringLiteral("limit")), 10);
        QVERIFY(store.synchronize());
        QCOMPARE(store.fileWriteCount(), 0); // registration is never written

        store.setObject(20, QStringLiteral("limit"));
        QCOMPARE(store.integerForKey(QStringLiteral("limit")), 20);
        // The merged view: "limit" comes from the application layer and "name" from the registered
        // one. The next two checks look at each layer alone, where the registered 10 still stands
        // beneath the 20.
        QCOMPARE(store.dictionaryRepresentation(), (QVariantMap{{"limit", qint64(20)}, {"name", "registered"}}));
        QCOMPARE(store.persistentDomain(), (QVariantMap{{"limit", qint64(20)}}));
        QCOMPARE(store.registrationDomain(), (QVariantMap{{"limit", qint64(10)}, {"name", "registered"}}));

        // Removing the application's value uncovers the registered one again.
        store.removeObject(QStringLiteral("limit"));
        QCOMPARE(store.integerForKey(QStringLiteral("limit")), 10);
        store.setObject(QStringLiteral("mine"), QStringLiteral("name"));
        QVERIFY(store.synchronize());
    }
    QCOMPARE(fileDomain(path()), (QVariantMap{{"name", "mine"}}));
    UserDefaults reread(path());
    // Registered defaults do not outlive their store, so each new store has to register them
    // itself.
    QVERIFY(!reread.objectForKey(QStringLiteral("limit")).isValid());
    reread.registerDefaults({{"name", "registered"}});
    QCOMPARE(reread.stringForKey(QStringLiteral("name")), QStringLiteral("mine"));
}

// A writer killed after its temporary file is complete and synced, just before the
// rename, leaves the old file whole; the leftover is cleared once it is stale.
void TestUserDefaults::interruptedWriteKeepsOldFile()
{
    const QVariantMap old{{"generation", "old"}, {"keep", QVariantList{1, 2, 3}}};
    {
        UserDefaults store(path());
        for (auto it = old.constBegin(); it != old.constEnd(); ++it)
            store.setObject(it.value(), it.key());
        QVERIFY(store.synchronize());
    }
    // The exact bytes are kept, so that even a rewrite with equal content would be noticed.
    const QByteArray before = fileBytes(path());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // This variable turns the child's interruptedWriterChild() from a skipped test into the
    // writer, and tells it which file to write.
    environment.insert(QString::fromLatin1(kInterruptedWriterEnv), path());
    environment.insert(QStringLiteral("TMPDIR"), m_dir->path()); // the child's own home goes with ours
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The argument makes the child run this one test function and no other.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("interruptedWriterChild")});
    QVERIFY(child.waitForFinished(60000));
    // Only a death by signal shows that the hook was reached; a skipped or failed child exits
    // normally, and its output then explains why.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, child.readAll().constData());

    QCOMPARE(fileBytes(path()), before);
    const QStringList leftovers = filesStartingWith(m_dir->path(), QFileInfo(path()).fileName() + ".tmp-");
    QCOMPARE(leftovers.size(), 1);
    const QString leftover = m_dir->path() + u'/' + leftovers.first();
    // The leftover parses and holds the new value, so the kill came after the new content was
    // complete and before it took the old file's place.
    QCOMPARE(fileDomain(leftover).value(QStringLiteral("generation")), QVariant(QStringLiteral("new")));

    // A young leftover may belong to a writer at work and is left alone.
    {
        UserDefaults store(path());
        // propertyListValue() brings the expected map into stored form, with qint64 in place of
        // int, so that the two compare equal.
        QCOMPARE(store.persistentDomain(), propertyListValue(old)->toMap());
    }
    QVERIFY(QFileInfo::exists(leftover));
    {
        QFile file(leftover);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Sets the modification time an hour back in place of waiting; the age of a leftover is
        // what decides whether it is cleared.
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    // Opening a store is enough to clear the stale leftover; no write is needed.
    UserDefaults store(path());
    QCOMPARE(store.persistentDomain(), propertyListValue(old)->toMap());
    QVERIFY(!QFileInfo::exists(leftover));
}

void TestUserDefaults::interruptedWriterChild()
{
    const QString file = qEnvironmentVariable(kInterruptedWriterEnv);
    if (file.isEmpty())
        QSKIP("runs only as the child process of interruptedWriteKeepsOldFile");
    // The hook runs once the temporary file is ready, just before it replaces the real one.
    // SIGKILL cannot be caught, so no destructor gets to tidy up.
    UserDefaults::setBeforeReplaceHookForTesting([](const QString &) { ::kill(::getpid(), SIGKILL); });
    UserDefaults store(file);
    store.setObject(QStringLiteral("new"), QStringLiteral("generation"));
    // One MiB, so the file being written is a large one.
    store.setObject(QByteArray(1 << 20, 'x'), QStringLiteral("bulk"));
    store.synchronize();
    // Reached only if synchronize() returned, which means that the hook did not run.
    QFAIL("the writer outlived its kill");
}

void TestUserDefaults::corruptFileMovedAside_data()
{
    QTest::addColumn<QByteArray>("content");

    const QByteArray valid = propertyListXMLData(QVariantMap{{"a", QVariantList{1, 2, 3}}, {"b", "text"}});
    QTest::newRow("garbage") << QByteArray("this is not a property list\n");
    // Two thirds of a good document: it starts well but lacks its closing tags.
    QTest::newRow("truncated") << valid.left(valid.size() * 2 / 3);
    // A well-formed property list, but a defaults file has to hold a dictionary at the top.
    QTest::newRow("not a dictionary") << propertyListXMLData(QVariantList{"a"});
    QTest::newRow("empty") << QByteArray();
}

void TestUserDefaults::corruptFileMovedAside()
{
    QFETCH(QByteArray, content);

    // The file has to be in place before the store is made, as the store finds it while loading.
    QVERIFY(writeFile(path(), content));
    UserDefaults store(path());
    QVERIFY(store.persistentDomain().isEmpty());
    // The file was moved and not copied, so its name is free for the store's next write.
    QVERIFY(!QFileInfo::exists(path()));

    const QStringList aside = filesStartingWith(m_dir->path(), QFileInfo(path()).fileName() + ".corrupt-");
    QCOMPARE(aside.size(), 1);
    // The suffix is eight digits, a dash and six digits, as in ".corrupt-20240506-070809".
    QVERIFY2(QRegularExpression(QStringLiteral("\\.corrupt-\\d{8}-\\d{6}$")).match(aside.first()).hasMatch(),
             qPrintable(aside.first()));
    // The bytes are kept as they were, so that whatever is left in them can still be recovered by
    // hand.
    QCOMPARE(fileBytes(m_dir->path() + u'/' + aside.first()), content);
    QVERIFY2(logContains(QStringLiteral("<3> Error: the user defaults file ") + path()),
             qPrintable(capturedLog().join(u'\n')));

    // The store works on, and the corrupt file stays where it was put.
    store.setObject(1, QStringLiteral("fresh"));
    QVERIFY(store.synchronize());
    QCOMPARE(fileDomain(path()), (QVariantMap{{"fresh", qint64(1)}}));
    QCOMPARE(fileBytes(m_dir->path() + u'/' + aside.first()), content);
}

void TestUserDefaults::damagedFileRecovery_data()
{
    QTest::addColumn<QByteArray>("content"); // of the damaged file; null: a folder in its place
    QTest::addColumn<QString>("previous");   // "good", "missing" or "damaged"
    QTest::addColumn<UserDefaults::Recovery>("recovery");

    const QByteArray valid = propertyListXMLData(QVariantMap{{"a", QVariantList{1, 2, 3}}, {"b", "text"}});
    // QByteArray("") is empty but not null, while QByteArray() is null: that is how "empty" gives
    // a file of no bytes and "a folder" gives a folder.
    const QList<std::pair<const char *, QByteArray>> damages = {
        {"garbage", "this is not a property list\n"},
        {"truncated", valid.left(valid.size() * 2 / 3)},
        {"not a dictionary", propertyListXMLData(QVariantList{"a"})},
        {"empty", QByteArray("")},
        {"zeros", QByteArray(4096, '\0')},
        {"a folder", QByteArray()},
    };
    // Six kinds of damage with three states of the previous copy make 18 rows. Only a good copy
    // leads to FromPrevious; a missing one and a damaged one both end in Reset.
    for (const auto &[name, content] : damages) {
        QTest::addRow("%s, good previous copy", name) << content << "good" << UserDefaults::Recovery::FromPrevious;
        QTest::addRow("%s, no previous copy", name) << content << "missing" << UserDefaults::Recovery::Reset;
        QTest::addRow("%s, damaged previous copy", name) << content << "damaged" << UserDefaults::Recovery::Reset;
    }
}

void TestUserDefaults::damagedFileRecovery()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, previous);
    QFETCH(UserDefaults::Recovery, recovery);

    const QVariantMap good{{"BackupStatus", qint64(1)}, {"Backups", QVariantList{"2021-03-07_09.05.02__a"}}};
    const QString previousPath = path() + QStringLiteral(".previous");
    if (content.isNull())
        QVERIFY(QDir().mkdir(path()));
    else
        QVERIFY(writeFile(path(), content));
    // For "missing" nothing is written, so the store finds no copy.
    if (previous == u"good")
        QVERIFY(writeFile(previousPath, propertyListXMLData(good)));
    else if (previous == u"damaged")
        QVERIFY(writeFile(previousPath, "<plist><dict><key>x</key>"));

    {
        UserDefaults store(path());
        QCOMPARE(store.recovery(), recovery);
        QCOMPARE(store.previousFilePath(), previousPath);
        const bool recovered = recovery == UserDefaults::Recovery::FromPrevious;
        QCOMPARE(store.persistentDomain(), recovered ? good : QVariantMap());
        QVERIFY2(logContains(QStringLiteral("<3> Error: the user defaults file ") + path()),
                 qPrintable(capturedLog().join(u'\n')));
        // The log mentions the copy only if it was really used.
        QCOMPARE(logContains(QStringLiteral("used the previous copy")), recovered);
        // The damaged file is kept aside, whatever stands in for it.
        QCOMPARE(filesStartingWith(m_dir->path(), QFileInfo(path()).fileName() + ".corrupt-").size() +
                     QDir(m_dir->path()).entryList({QFileInfo(path()).fileName() + ".corrupt-*"}, QDir::Dirs).size(),
                 1);
        // A recovered domain is the file again at once: a crash now must not lose it.
        if (recovered)
            QCOMPARE(fileDomain(path()), good);
        else
            QVERIFY(!QFileInfo::exists(path()));

        // A change made after the recovery has to join the recovered values, or the empty domain,
        // in the next file.
        store.setObject(QStringLiteral("after"), QStringLiteral("change"));
        QVERIFY(store.synchronize());
    }
    UserDefaults reread(path());
    // The file written meanwhile is good again, so the second store has nothing to recover.
    QCOMPARE(reread.recovery(), UserDefaults::Recovery::None);
    QCOMPARE(reread.stringForKey(QStringLiteral("change")), QStringLiteral("after"));
    // After a reset the key is absent, which integerForKey() reads as 0.
    QCOMPARE(reread.integerForKey(QStringLiteral("BackupStatus")),
             recovery == UserDefaults::Recovery::FromPrevious ? 1 : 0);
    // No temporary names left behind.
    for (const QString &name : filesStartingWith(m_dir->path(), QFileInfo(path()).fileName()))
        QVERIFY2(!name.contains(QStringLiteral(".tmp-")), qPrintable(name));
}

void TestUserDefaults::eachWriteKeepsThePreviousGoodFile()
{
    const QString previousPath = path() + QStringLiteral(".previous");
    // Tells a real copy from a hard link, since two names of one file share their inode. 0 stands
    // for a missing file.
    const auto inodeOf = [](const QString &file) {
        struct stat st = {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    QVariantList records;
    {
        UserDefaults store(path());
        QCOMPARE(store.recovery(), UserDefaults::Recovery::None);
        // Three records over two writes: the copy holds all three, not the one of the write before.
        for (int write = 0; write < 2; ++write) {
            // The first write adds one record and the second adds two, so the file holds one and
            // then three.
            for (int i = 0; i <= write; ++i)
                records << QStringLiteral("2021-03-07_09.05.0%1__item").arg(records.size());
            store.setObject(records, QStringLiteral("Backups"));
            QVERIFY(store.synchronize());
            // In spite of its name the copy matches the file just written, not the one before it.
            QCOMPARE(fileBytes(previousPath), fileBytes(path()));
            QCOMPARE(modeOf(previousPath), 0600);
            // A file of its own: damage done to the file in place does not reach it.
            QVERIFY(inodeOf(previousPath) != inodeOf(path()));
        }
        QCOMPARE(records.size(), 3);

        // Damaged behind the store's back: the next write's copy is of what it writes.
        QVERIFY(writeFile(path(), "<plist><dict>"));
        // Changes another key and leaves "Backups" alone, so the records in the new file must not
        // be drawn from the damaged one.
        store.setObject(1, QStringLiteral("generation"));
        QVERIFY(store.synchronize());
        QCOMPARE(fileBytes(previousPath), fileBytes(path()));
        QCOMPARE(fileDomain(previousPath).value(QStringLiteral("Backups")).toList(), records);
    }

    // Damaged in place after the last write: the copy stands in with every record.
    QVERIFY(writeFile(path(), fileBytes(path()).left(100)));
    // The file now holds only its first 100 bytes, so all that is read here comes from the copy.
    UserDefaults reread(path());
    QCOMPARE(reread.recovery(), UserDefaults::Recovery::FromPrevious);
    QCOMPARE(reread.arrayForKey(QStringLiteral("Backups")).value_or(QVariantList()), records);
    QCOMPARE(reread.integerForKey(QStringLiteral("generation")), 1);
    QVERIFY(reread.synchronize());

    QStringList expected{QFileInfo(path()).fileName(), QFileInfo(previousPath).fileName()};
    QStringList present = filesStartingWith(m_dir->path(), QFileInfo(path()).fileName());
    // The damaged file set aside has a time in its name, so it is left out of the exact
    // comparison.
    present.removeIf([](const QString &name) { return name.contains(QStringLiteral(".corrupt-")); });
    expected.sort();
    present.sort();
    QCOMPARE(present, expected);
}

// The file is written from each key's serialised entry, reused while the key is
// unchanged; it must be byte for byte the document written whole.
void TestUserDefaults::fileIsTheWholeDocument()
{
    // Compares the file with propertyListXMLData() of the whole domain after each kind of change,
    // so a mistake in joining the separately kept entries shows up as a difference in bytes.
    UserDefaults store(path());
    QVariantList names;
    QVariantMap dates;
    for (int i = 0; i < 5000; ++i) { // the dates make an entry larger than the writer gathers
        // The names hold <, > and & and quotes, so that escaping is covered in the list's values
        // and in the dictionary's keys.
        const QString name = QStringLiteral("2021-03-07_09.05.02__item <%1> & \"x\"").arg(i);
        names << name;
        dates.insert(name, QDateTime::fromSecsSinceEpoch(1615107902 + i, Qt::UTC));
    }
    store.setObject(names, QStringLiteral("Backups"));
    store.setObject(dates, QStringLiteral("BackupDates"));
    store.setObject(1, QStringLiteral("BackupStatus"));
    for (int slot = 0; slot < 10; ++slot)
        store.setObject(QStringLiteral("line %1\r\n").arg(slot), QStringLiteral("lumakit_asl_lev5_pos%1").arg(slot));
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), propertyListXMLData(store.persistentDomain()));

    // One key changed, one removed, one added, the large ones untouched.
    store.setObject(QStringLiteral("newer"), QStringLiteral("lumakit_asl_lev5_pos3"));
    // A removed key has to take its serialised entry out of the file with it.
    store.removeObject(QStringLiteral("BackupStatus"));
    store.setObject(QVariantMap{{"k", true}}, QStringLiteral("Added"));
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), propertyListXMLData(store.persistentDomain()));
    QCOMPARE(fileDomain(path()), store.persistentDomain());

    // Unchanged large entries come from the last file written; replaced behind the
    // store's back (the same size, so only its identity tells), it is not used.
    const QByteArray written = fileBytes(path());
    QVERIFY(QFile::remove(path()));
    // Blanks of the same length: an entry copied from its old position would come out as spaces,
    // and the comparison below would fail.
    QVERIFY(writeFile(path(), QByteArray(written.size(), ' ')));
    store.setObject(QStringLiteral("after replacement"), QStringLiteral("lumakit_asl_lev5_pos4"));
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), propertyListXMLData(store.persistentDomain()));

    // A store that read the file writes the same bytes.
    {
        UserDefaults reread(path());
        // Changes one large value and leaves the other, "BackupDates", as it was read from the
        // file.
        reread.setObject(names.mid(1), QStringLiteral("Backups"));
        QVERIFY(reread.synchronize());
        QCOMPARE(fileBytes(path()), propertyListXMLData(reread.persistentDomain()));
        // keys() returns a list of its own, so removing entries during the loop does not disturb
        // it.
        for (const QString &key : reread.persistentDomain().keys())
            reread.removeObject(key);
        QVERIFY(reread.synchronize());
    }
    // A store with no keys left writes an empty dictionary; it does not delete the file.
    QCOMPARE(fileBytes(path()), propertyListXMLData(QVariantMap()));
}

namespace {
// A handshake with the writing thread: the hook sets g_writerInside when it is reached and then
// waits until the test sets g_writerMayGoOn.
std::atomic<bool> g_writerInside{false};
std::atomic<bool> g_writerMayGoOn{false};
} // namespace

// While the file is being written (held at the last step), reads and changes go on.
void TestUserDefaults::writingDoesNotHoldUpReadersOrWriters()
{
    UserDefaults store(path());
    QVariantList names;
    for (int i = 0; i < 20000; ++i)
        names << QStringLiteral("2021-03-07_09.05.02__item %1").arg(i);
    store.setObject(names, QStringLiteral("Backups"));

    // Both flags are reset before the hook goes in, or a leftover true would let the writer pass
    // without waiting.
    g_writerInside = false;
    g_writerMayGoOn = false;
    // Runs on the writing thread and keeps the write unfinished for as long as the test needs.
    UserDefaults::setBeforeReplaceHookForTesting([](const QString &) {
        g_writerInside = true;
        while (!g_writerMayGoOn.load())
            std::this_thread::yield();
    });
    // synchronize() goes to a thread of its own because it does not return while the hook is
    // waiting.
    std::thread writer([&store] { store.synchronize(); });
    QTRY_VERIFY_WITH_TIMEOUT(g_writerInside.load(), 10000);

    // If the store held its lock during the write, this read and the change after it would block
    // for good, as only this thread can release the writer.
    QCOMPARE(store.arrayForKey(QStringLiteral("Backups"))->size(), names.size());
    store.setObject(QStringLiteral("meanwhile"), QStringLiteral("line"));
    QCOMPARE(store.stringForKey(QStringLiteral("line")), QStringLiteral("meanwhile"));

    // Has to come before join(), which would otherwise wait for a writer that is waiting for this
    // flag.
    g_writerMayGoOn = true;
    writer.join();
    // Later writes in this process, here and in other tests, must not run into the hook.
    UserDefaults::setBeforeReplaceHookForTesting(nullptr);
    QCOMPARE(fileDomain(path()).value(QStringLiteral("Backups")).toList().size(), names.size());
    // The change made during the first write was not part of what that write had gathered; it
    // stays pending and goes out with this one.
    QVERIFY(store.synchronize());
    QCOMPARE(fileDomain(path()).value(QStringLiteral("line")), QVariant(QStringLiteral("meanwhile")));
}

void TestUserDefaults::failedWriteIsLoggedAndRetried()
{
    // A regular file where the folder should be: no write can succeed, even as root.
    const QString blocker = m_dir->path() + QStringLiteral("/blocked");
    const QString file = blocker + QStringLiteral("/io.example.Test.plist");
    QVERIFY(writeFile(blocker, "in the way"));

    UserDefaults store(file);
    store.setObject(QStringLiteral("precious"), QStringLiteral("data"));
    QVERIFY(!store.synchronize());
    QVERIFY2(logContains(QStringLiteral("<3> Error: could not write the user defaults file ")),
             qPrintable(capturedLog().join(u'\n')));
    // A failed write costs nothing in memory: the value can still be read.
    QCOMPARE(store.stringForKey(QStringLiteral("data")), QStringLiteral("precious"));

    // The background writer fails too, and keeps the change for a later attempt.
    {
        // Cleared so that the next line can come only from an attempt the store makes by itself.
        QMutexLocker lock(&g_logMutex);
        g_log.clear();
    }
    // Waits for a background attempt to fail before the way is cleared, so that what follows is a
    // real retry.
    QTRY_VERIFY_WITH_TIMEOUT(!capturedLog().isEmpty(), 10000);
    QVERIFY(QFile::remove(blocker));
    // No synchronize() here: the store has to try again by itself, and it creates the folder now
    // that its name is free.
    QTRY_COMPARE_WITH_TIMEOUT(fileDomain(file), (QVariantMap{{"data", "precious"}}), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(store.fileWriteCount(), 1, 5000); // counted just after the rename
    QVERIFY(store.synchronize());
    // Failed attempts are not counted, and the synchronize() above found nothing left to write, so
    // the count stays at 1.
    QCOMPARE(store.fileWriteCount(), 1);
}

// Every log line writes a key: a burst of changes costs one write, a second after
// it began, not one per change, and the file ends up with the last values without
// synchronize(). The store runs on the test's clock, so however slowly the burst goes
// it is one write.
void TestUserDefaults::burstOfWritesIsCoalesced()
{
    using namespace std::chrono_literals;
    UserDefaults store(path());
    // From here on the store's time moves only through advanceClockForTesting(), so the result
    // does not depend on the speed of the machine.
    store.useManualClockForTesting();
    constexpr int changes = 20000;
    for (int i = 0; i < changes; ++i) {
        store.setObject(i, QStringLiteral("counter"));
        // The keys go round log0 to log9, each of them overwritten 2000 times.
        store.setObject(QStringLiteral("line %1").arg(i), QStringLiteral("log%1").arg(i % 10));
    }
    // The delay counts from the first change of the burst, so at 999 ms it is one millisecond
    // short.
    store.advanceClockForTesting(999ms);
    QCOMPARE(store.fileWriteCount(), 0); // not yet due: nothing can have been written

    store.advanceClockForTesting(1ms);
    // The clock makes the write due at exactly 1000 ms, but the writing itself takes real time,
    // hence the wait.
    QTRY_COMPARE_WITH_TIMEOUT(store.fileWriteCount(), 1, 10000);
    const QVariantMap written = fileDomain(path());
    // The last round has i = 19999, and that value has to be in the file.
    QCOMPARE(written.value(QStringLiteral("counter")), QVariant(qint64(changes - 1)));
    // The last ten rounds, 19990 to 19999, left the final values of log0 to log9.
    for (int i = changes - 10; i < changes; ++i)
        QCOMPARE(written.value(QStringLiteral("log%1").arg(i % 10)), QVariant(QStringLiteral("line %1").arg(i)));

    // The next change waits its own second.
    store.setObject(-1, QStringLiteral("counter"));
    // Half a second after a new change nothing is due yet; the second half completes its delay.
    // Time that passed before the change does not count towards it.
    store.advanceClockForTesting(500ms);
    QCOMPARE(store.fileWriteCount(), 1);
    store.advanceClockForTesting(500ms);
    QTRY_COMPARE_WITH_TIMEOUT(store.fileWriteCount(), 2, 10000);
    QCOMPARE(fileDomain(path()).value(QStringLiteral("counter")), QVariant(qint64(-1)));
    QVERIFY(store.synchronize()); // nothing left to write
    QCOMPARE(store.fileWriteCount(), 2);
}

// Each thread writes a key of its own, reads its neighbour's and competes with the others for
// "shared", while whole-store reads and writes go on in between.
void TestUserDefaults::concurrentReadsAndWrites()
{
    constexpr int threads = 4;
    constexpr int rounds = 2000;
    {
        UserDefaults store(path());
        store.registerDefaults({{"shared", -1}});
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t) {
            // t is captured by value because the loop goes on changing it; the store is captured
            // by reference and lives until the threads are joined.
            workers.emplace_back([&store, t] {
                const QString own = QStringLiteral("thread%1").arg(t);
                for (int i = 0; i < rounds; ++i) {
                    store.setObject(QVariantList{t, i}, own);
                    store.setObject(i, QStringLiteral("shared"));
                    (void)store.objectForKey(QStringLiteral("thread%1").arg((t + 1) % threads));
                    (void)store.integerForKey(QStringLiteral("shared"));
                    // At rounds 0, 500, 1000 and 1500, so the four threads call synchronize() 16
                    // times among them, often enough to overlap with changes.
                    if (i % 500 == 0) {
                        (void)store.dictionaryRepresentation();
                        store.synchronize();
                    }
                }
            });
        }
        // All threads have to end before the store's scope does.
        for (std::thread &worker : workers)
            worker.join();

        // Every thread's last write is rounds - 1, whichever came last.
        QCOMPARE(store.integerForKey(QStringLiteral("shared")), rounds - 1);
        // Only thread t writes this key, so its last round has to be what is left.
        for (int t = 0; t < threads; ++t)
            QCOMPARE(store.arrayForKey(QStringLiteral("thread%1").arg(t)),
                     (QVariantList{qint64(t), qint64(rounds - 1)}));
    }
    // The store is gone by now: its destructor has written whatever the last synchronize() missed.
    const QVariantMap written = fileDomain(path());
    QCOMPARE(written.value(QStringLiteral("shared")), QVariant(qint64(rounds - 1)));
    for (int t = 0; t < threads; ++t)
        QCOMPARE(written.value(QStringLiteral("thread%1").arg(t)),
                 QVariant(QVariantList{qint64(t), qint64(rounds - 1)}));
}

void TestUserDefaults::persistentDomainForName_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QByteArray>("content"); // written to the identifier's file unless null
    QTest::addColumn<bool>("found");

    const QByteArray dictionary = propertyListXMLData(QVariantMap{{"Label", "other"}, {"OnDemand", true}});
    QTest::newRow("dictionary") << "org.example.Other" << dictionary << true;
    QTest::newRow("missing") << "org.example.Missing" << QByteArray() << false;
    QTest::newRow("not a dictionary") << "org.example.List" << propertyListXMLData(QVariantList{1}) << false;
    QTest::newRow("unreadable") << "org.example.Broken" << QByteArray("<plist><dict>") << false;
    // With its "..", this identifier would lead out of the configuration folder to a file that
    // does exist.
    QTest::newRow("path in the identifier") << "../org.example.Other" << QByteArray() << false;
}

void TestUserDefaults::persistentDomainForName()
{
    QFETCH(QString, identifier);
    QFETCH(QByteArray, content);
    QFETCH(bool, found);

    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An identifier's file is its name with .plist in XDG_CONFIG_HOME.
    const QString file = configHome + u'/' + identifier + QStringLiteral(".plist");
    if (!content.isNull())
        QVERIFY(writeFile(file, content));
    // Another identifier's file beside it, for the path row to reach if it could.
    QVERIFY(writeFile(QFileInfo(configHome).absolutePath() + QStringLiteral("/org.example.Other.plist"),
                      propertyListXMLData(QVariantMap{{"escaped", true}})));

    const std::optional<QVariantMap> domain = UserDefaults::persistentDomainForName(identifier);
    // For the path row the file one folder up is a good dictionary, so "not found" can only mean
    // that the identifier was turned down.
    QCOMPARE(domain.has_value(), found);
    if (found)
        QCOMPARE(*domain, propertyListFromData(content)->toMap());
    // Removed so that it does not stay in the configuration folder, which the rows share, unlike
    // m_dir.
    if (!content.isNull())
        QVERIFY(QFile::remove(file));
}

// The framework's log sink writes log lines into the standard store, so the store must
// survive a sink that calls back into it while it reports a corrupt file at start.
void TestUserDefaults::standardUserDefaults()
{
    const QString expectedPath = qEnvironmentVariable("XDG_CONFIG_HOME") + u'/' +
                                 Bundle::mainBundle().bundleIdentifier() + QStringLiteral(".plist");
    // The standard store is created once, by the first standardUserDefaults() call, so the corrupt
    // file has to be there before it.
    QVERIFY(writeFile(expectedPath, "corrupt"));

    // This sink asks for the standard store while that store is still reporting its corrupt file.
    // A lock held during the report, or a second creation, would hang or recurse here.
    setPlatformLogSink([](int level, const QString &message) {
        captureLog(level, message);
        captureLog(
            level,
            QStringLiteral("sink saw %1 keys").arg(UserDefaults::standardUserDefaults()->persistentDomain().size()));
    });
    UserDefaults *standard = UserDefaults::standardUserDefaults();
    // The plain sink goes back before the checks, so that later log lines no longer call into the
    // store.
    setPlatformLogSink(captureLog);

    QVERIFY(standard);
    // Every call returns the same object.
    QCOMPARE(UserDefaults::standardUserDefaults(), standard);
    QCOMPARE(standard->filePath(), expectedPath);
    QVERIFY(standard->persistentDomain().isEmpty());
    QVERIFY2(logContains(QStringLiteral("<3> Error: the user defaults file ") + expectedPath),
             qPrintable(capturedLog().join(u'\n')));
    // The call from within the sink got a usable store that was still empty.
    QVERIFY(logContains(QStringLiteral("sink saw 0 keys")));
    QCOMPARE(filesStartingWith(QFileInfo(expectedPath).absolutePath(), QFileInfo(expectedPath).fileName() + ".corrupt-")
                 .size(),
             1);
    // Left unchanged: the store outlives the temporary home, and its last flush must
    // find nothing to write.
}

// A value kept by its owner: read and written through the owner's function, in the
// same bytes as a stored value; taking over a stored value writes nothing.
void TestUserDefaults::providedValues()
{
    const QVariantList names{"2021-03-07_09.05.02__a", "2021-03-07_09.05.02__b"};
    {
        UserDefaults store(path());
        store.useManualClockForTesting();
        store.setObject(names, QStringLiteral("Backups"));
        store.setObject(qint64(1), QStringLiteral("BackupStatus"));
        QVERIFY(store.synchronize());
    }
    // The bytes an ordinary stored value gives; they serve as the yardstick once the owner has
    // come and gone.
    const QByteArray stored = fileBytes(path());

    UserDefaults store(path());
    store.useManualClockForTesting();
    const int writes = store.fileWriteCount();
    QVariantList owned = names;
    int asked = 0;
    // Adopting takes over only a value that is already stored. For an absent key nothing happens,
    // and the function's text does not appear.
    store.adoptObject(QStringLiteral("Absent"), [] { return QVariant(QStringLiteral("never stored")); });
    QVERIFY(!store.objectForKey(QStringLiteral("Absent")).isValid());
    store.adoptObject(QStringLiteral("Backups"), [&] {
        // Counts the calls, to show that adopting and synchronizing do not even ask for the value.
        ++asked;
        return QVariant(owned);
    });
    QVERIFY(store.synchronize());
    // Adopting says that the owner's value equals the stored one, so the key does not count as
    // changed.
    QCOMPARE(store.fileWriteCount(), writes);
    QCOMPARE(asked, 0);
    QCOMPARE(store.arrayForKey(QStringLiteral("Backups")), std::optional<QVariantList>(names));
    QCOMPARE(store.persistentDomain().value(QStringLiteral("Backups")), QVariant(names));

    // A change is written from the owner's value, as a stored value would be.
    owned << QStringLiteral("2021-03-07_09.05.02__c");
    // Unlike adoptObject(), this marks the key as changed, so the next synchronize() asks the
    // function and writes its answer.
    store.provideObject(QStringLiteral("Backups"), [&] { return QVariant(owned); });
    QVERIFY(store.synchronize());
    QCOMPARE(fileDomain(path()).value(QStringLiteral("Backups")), QVariant(owned));
    QCOMPARE(fileBytes(path()), propertyListXMLData(QVariantMap{{"Backups", owned}, {"BackupStatus", qint64(1)}}));

    // A plain value or a removal ends the provision.
    store.setObject(names, QStringLiteral("Backups"));
    // Emptying the owner's list after setObject() shows that the function is no longer asked: the
    // file still gets the names.
    owned.clear();
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), stored);
    store.provideObject(QStringLiteral("Backups"), [&] { return QVariant(owned); });
    store.removeObject(QStringLiteral("Backups"));
    // The removal also drops the function given just before it, so the key does not come back
    // through the owner.
    QVERIFY(!store.objectForKey(QStringLiteral("Backups")).isValid());
    QVERIFY(store.synchronize());
    QCOMPARE(fileDomain(path()), (QVariantMap{{"BackupStatus", qint64(1)}}));
}

namespace {
// An owner that keeps an array and a dictionary in parts, each part large enough to be
// kept as a range of the file once written, and counts the parts asked for.
struct PartedOwner
{
    QList<QVariantList> lists;
    QList<QVariantMap> maps;
    // Runs parallel to lists: the number at an index has to change whenever the part at that index
    // does, since the store compares versions and not contents.
    QList<quint64> listVersions;
    QList<quint64> mapVersions;
    // The next unused version number. It rises with each use, so a changed part gets a number this
    // owner has not given before.
    quint64 next = 1;
    // Counts requests for single parts only; asking for the whole value does not raise it.
    int asked = 0;

    PartedOwner()
    {
        // Four parts of 1500 entries give 6000 in the list and 6000 in the dictionary.
        for (int part = 0; part < 4; ++part) {
            QVariantList list;
            QVariantMap map;
            for (int i = 0; i < 1500; ++i) {
                // Padded to four digits, the names sort by part and then by item, so each
                // dictionary part covers a key range that lies wholly before the next part's.
                // Written one after the other, the parts are then in the order of the whole map.
                const QString name = QStringLiteral("2021-03-07_09.05.02__part %1 item <%2>.pdf")
                                         .arg(part)
                                         .arg(i, 4, 10, QLatin1Char('0'));
                list << name;
                map.insert(name, QDateTime::fromSecsSinceEpoch(1615107902 + i, Qt::UTC));
            }
            lists << list;
            maps << map;
            listVersions << next++;
            mapVersions << next++;
        }
    }
    QVariantList list() const
    {
        QVariantList whole;
        for (const QVariantList &part : lists)
            whole << part;
        return whole;
    }
    QVariantMap map() const
    {
        QVariantMap whole;
        for (const QVariantMap &part : maps)
            whole.insert(part);
        return whole;
    }
    // Registers a key with two functions: the first gives the whole value, the second describes it
    // in parts with their versions and a way to fetch each one.
    template <typename Parts>
    void provideOne(UserDefaults &store, const QString &key, const Parts &parts, const QList<quint64> &versions)
    {
        const bool dictionary = std::is_same_v<Parts, QList<QVariantMap>>;
        // The functions hold references to this owner and its lists, so the owner must stay alive
        // for as long as the store may call them.
        store.provideObject(
            key, [this, dictionary] { return dictionary ? QVariant(map()) : QVariant(list()); },
            [this, &parts, &versions, dictionary] {
                return UserDefaults::ValueParts{dictionary, versions, [this, &parts](qsizetype part) {
                                                    ++asked;
                                                    return QVariant(parts.at(part));
                                                }};
            });
    }
    // Called again after every change to the owner, as this is what tells the store that the two
    // keys may have new content.
    void provide(UserDefaults &store)
    {
        provideOne(store, QStringLiteral("Backups"), lists, listVersions);
        provideOne(store, QStringLiteral("BackupDates"), maps, mapVersions);
    }
    // The expected file, built in one piece from the whole values. It assumes a BackupStatus of 1,
    // so it matches only while the store holds that.
    QByteArray document() const
    {
        return propertyListXMLData(QVariantMap{{"Backups", list()}, {"BackupDates", map()}, {"BackupStatus", 1}});
    }
};
} // namespace

// A value given in parts is written as the whole value would be; a write serialises only
// the parts of new versions, and every part again once the file is not the one written.
void TestUserDefaults::providedValuesInParts()
{
    PartedOwner owner; // outlives the store, which may ask it at its end
    UserDefaults store(path());
    store.useManualClockForTesting();
    store.setObject(1, QStringLiteral("BackupStatus"));
    owner.provide(store);
    QVERIFY(store.synchronize());
    // Nothing has been written before, so all four list parts and all four dictionary parts are
    // fetched.
    QCOMPARE(owner.asked, 8);
    QCOMPARE(fileBytes(path()), owner.document());

    // One element changed in one part of each, one removed, one added.
    owner.lists[1][7] = QStringLiteral("changed & <renamed>");
    // The new number is what makes the store fetch the part; without it the old content would be
    // written again.
    owner.listVersions[1] = owner.next++;
    owner.maps[2].remove(owner.maps[2].firstKey());
    // Item 9999 sorts after the part's last one, 1499, so the part's keys stay in order.
    owner.maps[3].insert(QStringLiteral("2021-03-07_09.05.02__part 3 item <9999>.pdf"), QDateTime());
    owner.maps[3].insert(QStringLiteral("2021-03-07_09.05.02__part 3 item <9999>.pdf"),
                         QDateTime::fromSecsSinceEpoch(0, Qt::UTC));
    owner.mapVersions[2] = owner.next++;
    owner.mapVersions[3] = owner.next++;
    owner.asked = 0;
    owner.provide(store);
    QVERIFY(store.synchronize());
    // List part 1 and dictionary parts 2 and 3 have new versions; the other five are taken over
    // without asking.
    QCOMPARE(owner.asked, 3);
    QCOMPARE(fileBytes(path()), owner.document());
    QCOMPARE(fileBytes(store.previousFilePath()), owner.document());

    // Parts emptied, dropped and added.
    owner.lists[0].clear();
    owner.listVersions[0] = owner.next++;
    // Part and version are removed together, which keeps the indexes of the two lists in step.
    owner.maps.removeAt(1);
    owner.mapVersions.removeAt(1);
    owner.lists << QVariantList{QStringLiteral("last")};
    owner.listVersions << owner.next++;
    owner.asked = 0;
    owner.provide(store);
    QVERIFY(store.synchronize());
    // Asked for are the emptied list part and the new last one. The dropped part costs no call,
    // and the parts behind it are known by version although their index has moved.
    QCOMPARE(owner.asked, 2);
    QCOMPARE(fileBytes(path()), owner.document());

    // Every part empty: the whole's empty form.
    PartedOwner emptied = owner;
    for (QVariantList &part : emptied.lists)
        part.clear();
    // The emptied parts have new content and so need new versions.
    for (quint64 &version : emptied.listVersions)
        version = emptied.next++;
    emptied.provide(store);
    QVERIFY(store.synchronize());
    // An array made of empty parts has to be written just like an empty array given whole.
    QCOMPARE(fileBytes(path()), emptied.document());
    // Gives both keys back to owner: until then the store's functions refer to emptied, which is
    // destroyed before the store is.
    owner.provide(store);
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), owner.document());

    // Replaced behind the store's back (the same size), the file gives no part: each one
    // kept as its range, however small, is asked for again (all but the empty list part).
    const QByteArray written = fileBytes(path());
    QVERIFY(QFile::remove(path()));
    QVERIFY(writeFile(path(), QByteArray(written.size(), ' ')));
    owner.asked = 0;
    // A small change to another key is enough to make the store write the whole file again.
    store.setObject(2, QStringLiteral("BackupStatus"));
    QVERIFY(store.synchronize());
    // There are five list parts and three dictionary parts by now; without the empty list part
    // that makes seven.
    QCOMPARE(owner.asked, 7);
    QCOMPARE(fileDomain(path()),
             (QVariantMap{{"Backups", owner.list()}, {"BackupDates", owner.map()}, {"BackupStatus", qint64(2)}}));
    // Back to 1, the value that document() expects.
    store.setObject(1, QStringLiteral("BackupStatus"));
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), owner.document());

    // A part without a property-list form fails the write and leaves the file as it was;
    // once mended, the value is written.
    owner.lists[2][0] = QVariant::fromValue(QPoint(1, 2));
    // The version has to change here as well, or the store would not look at the bad element.
    owner.listVersions[2] = owner.next++;
    owner.provide(store);
    QVERIFY(!store.synchronize());
    // The file still holds the earlier document: the write was given up before anything was
    // replaced.
    QCOMPARE(fileBytes(path()), written);
    QVERIFY(logContains(QStringLiteral("the value of \"Backups\" has no property-list form")));
    owner.lists[2][0] = QStringLiteral("mended");
    // Another new number, so that the mended part is fetched and not taken for the one that
    // failed.
    owner.listVersions[2] = owner.next++;
    owner.provide(store);
    QVERIFY(store.synchronize());
    QCOMPARE(fileBytes(path()), owner.document());
}

ASHVAULT_TEST_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
