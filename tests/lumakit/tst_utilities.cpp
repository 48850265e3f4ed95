// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "testmain.h"

#include <lumakit/core/predicate.h>
#include <lumakit/core/utilities.h>
#include <lumakit/views/colors.h>

#include <platform/standardfolders.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Tests a set of small helpers: object descriptions, dictionaries of variables, temporary folders,
// colours, random numbers and text predicates, which take up the largest part. A predicate is made
// from a format and its arguments, asked whether it is valid and then evaluated; an invalid one
// matches nothing. The random tests share one process-wide generator, so the test that fixes its
// seed sets a new one at the end. Box supplies known properties for the descriptions, and EnvScope
// changes an environment variable for the length of a block.
class Box final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int width READ width CONSTANT)
    Q_PROPERTY(int height READ height CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    int width() const { return 640; }
    int height() const { return 480; }
    // A null string, so that describesObjects() can check how a property without text is printed.
    QString title() const { return QString(); }
};

// The device number tells which file system a path lies on; two paths on the same volume share it.
// A path that can't be examined gives -1.
dev_t deviceOf(const QString &path)
{
    struct stat status;
    return stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_dev : dev_t(-1);
}

class EnvScope final
{
public:
    // The initialisers run before the body, so the old value is read before the new one replaces
    // it.
    EnvScope(const char *name, const QByteArray &value) : m_name(name), m_old(qgetenv(name)) { qputenv(name, value); }
    ~EnvScope() { qputenv(m_name, m_old); }
    // A copy would restore the variable a second time, possibly after someone else had changed it.
    EnvScope(const EnvScope &) = delete;
    EnvScope &operator=(const EnvScope &) = delete;

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char *m_name;
    QByteArray m_old;
};

} // namespace

class TestUtilities : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void describesObjects()
    {
        Box box;
        // Each property begins with a line break, so the text can follow a heading directly, and
        // an empty list of names gives an empty text.
        QCOMPARE(makeDescription(&box, {"width", "height"}), QString("\nwidth: 640\nheight: 480"));
        QCOMPARE(makeDescription(&box, {}), QString(""));
        // A null value and an unknown property are printed alike and are no error.
        QCOMPARE(makeDescription(&box, {"title", "missing"}), QString("\ntitle: (null)\nmissing: (null)"));
        // A dynamic property, not declared with Q_PROPERTY, is found as well; a list is printed in
        // parentheses with its entries indented.
        box.setProperty("extra", QStringList{"a"});
        QCOMPARE(makeDescription(&box, {"extra"}), QString("\nextra: (\n    a\n)"));
        QCOMPARE(makeDescription(static_cast<QObject *>(nullptr), {"width"}), QString("\nwidth: (null)"));
        QCOMPARE(makeDescription(QVariantMap{{"width", 3}, {"name", "x"}}, {"name", "width"}),
                 QString("\nname: x\nwidth: 3"));
    }

    void dictionaryOfVariables()
    {
        const int a = 1;
        const QString b;
        const QString title = "Report";
        // The keys are the names of the variables passed in. The null string b is stored as the
        // text "(null)", so its key is not lost.
        const std::optional<QVariantMap> dictionary = makeDictionaryOfVariables(a, b, title);
        QVERIFY(dictionary);
        QCOMPARE(*dictionary, (QVariantMap{{"a", 1}, {"b", "(null)"}, {"title", "Report"}}));

        // Names are trimmed of blanks and line breaks; a repeated name keeps its last value.
        QCOMPARE(_makeDictionaryOfVariables(" x,\n y , x", 1, 2, 3).value(), (QVariantMap{{"x", 3}, {"y", 2}}));
        const QObject *none = nullptr;
        QCOMPARE(_makeDictionaryOfVariables("p, q, r", none, nullptr, "text").value(),
                 (QVariantMap{{"p", "(null)"}, {"q", "(null)"}, {"r", "text"}}));
        // Two names but one value: the name left over is dropped instead of getting an empty
        // entry.
        QCOMPARE(_makeDictionaryOfVariables("a, b", 1).value(), (QVariantMap{{"a", 1}}));
        // With no variables the result is no dictionary at all, not an empty one; the same holds
        // for a null list of names.
        QVERIFY(!makeDictionaryOfVariables().has_value());
        QVERIFY(!_makeDictionaryOfVariables(nullptr, 1).has_value());
    }

    void tempDirectoryIsNewAndOnTheHomeVolume()
    {
        const QString first = makeTempDirectory();
        const QString second = makeTempDirectory();
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
        QVERIFY2(first.startsWith(StandardFolders::cacheHome() + "/"), qPrintable(first));
        QVERIFY(QFileInfo(first).isDir());
        // Hidden and system entries are asked for explicitly, since QDir leaves them out by
        // default and the folder would look empty despite them.
        QVERIFY(QDir(first).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        // In Qt's permission flags 0x0070 covers the group and 0x0007 everyone else, so the folder
        // must be closed to all but its owner.
        QCOMPARE(QFileInfo(first).permissions() & 0x0077, QFileDevice::Permissions());
        // On one volume a finished file can be renamed into place; across volumes it would have to
        // be copied.
        QCOMPARE(deviceOf(first), deviceOf(StandardFolders::home()));
    }

    void tempDirectoryAvoidsACacheOnAnotherVolume()
    {
        const QString other = "/dev/shm";
        // Without a second volume the fallback can't be provoked, so the test is skipped rather
        // than passed.
        if (!QFileInfo(other).isDir() || deviceOf(other) == deviceOf(StandardFolders::home()))
            QSKIP("no second volume to put the cache folder on");
        // The process id keeps test runs that go on at the same time from using the same folder
        // name.
        const QString cache = other + "/ashvault-test-cache-" + QString::number(QCoreApplication::applicationPid());
        EnvScope env("XDG_CACHE_HOME", QFile::encodeName(cache));
        const QString folder = makeTempDirectory();
        // The configured cache lies on another volume than the home folder, so the folder has to
        // be made in the default place, ~/.cache, instead.
        QVERIFY2(folder.startsWith(StandardFolders::home() + "/.cache/"), qPrintable(folder));
        QCOMPARE(deviceOf(folder), deviceOf(StandardFolders::home()));
        QVERIFY(!QFileInfo::exists(cache)); // nothing made on the other volume
    }

    void tempFilepath()
    {
        const QString path = makeTempFilepath("txt");
        // The file name is the fixed "1" plus the extension; what makes the path unique is the new
        // folder around it.
        QVERIFY2(path.endsWith("/1.txt"), qPrintable(path));
        // Only the folder is created. The file itself is left for the caller to write.
        QVERIFY(!QFileInfo::exists(path));
        const QString folder = QFileInfo(path).path();
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        QVERIFY(makeTempFilepath("txt") != path); // a new folder each time
        // A missing extension still leaves the dot at the end of the name.
        QVERIFY(makeTempFilepath(QString()).endsWith("/1."));
    }

    void colors()
    {
        const QColor red = makeColor255(255, 0, 0, 255);
        QCOMPARE(red, QColor(255, 0, 0, 255));
        // An alpha of 1 means 1 of 255 here, almost transparent. Taken as a fraction it would be
        // fully opaque, which the next check would notice.
        const QColor faint = makeColor255(255, 0, 0, 1);
        QCOMPARE(faint.alpha(), 1);
        QVERIFY(std::abs(faint.alphaF() - 1.0 / 255.0) < 1e-3);
        // rgba() rounds to 8 bits per channel, which removes the small differences between double
        // and float input.
        QCOMPARE(makeColor(0.5, 0.25, 1, 1).rgba(), QColor::fromRgbF(0.5f, 0.25f, 1.f, 1.f).rgba());
        // Out-of-range parts are clamped: 2 becomes 1, -1 becomes 0 and a NaN also becomes 0. The
        // alpha of 0.5 is 127.5 of 255 and rounds to 128.
        const QColor clamped = makeColor(2, -1, std::nan(""), 0.5);
        // QColor can switch to an extended format for parts outside 0 to 1; plain RGB shows that
        // they were clamped before the colour was made.
        QCOMPARE(clamped.spec(), QColor::Rgb);
        QCOMPARE(clamped.red(), 255);
        QCOMPARE(clamped.green(), 0);
        QCOMPARE(clamped.blue(), 0);
        QCOMPARE(clamped.alpha(), 128);
    }

    void rectValuesTravelInCollections()
    {
        const QVariantList list{makeRectValue(1, 2, 3.5, 4)};
        QCOMPARE(list.first().value<QRectF>(), QRectF(1, 2, 3.5, 4));
    }

    void randomIntegersStayInTheirRange_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::newRow("ascending") << 2 << 5;
        // The bounds may come in either order, and both belong to the range.
        QTest::newRow("descending") << 5 << 2;
        QTest::newRow("single value") << 3 << 3;
        QTest::newRow("negative") << -3 << 1;
        QTest::newRow("list index") << 0 << 9;
    }

    void randomIntegersStayInTheirRange()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        std::set<int> seen;
        // The longest range has 10 values, so the chance that 4000 draws miss one of them is
        // negligible and the count below is reliable.
        for (int i = 0; i < 4000; ++i) {
            const int v = generateRandomIntBetween(a, b);
            QVERIFY2(v >= std::min(a, b) && v <= std::max(a, b), qPrintable(QString::number(v)));
            seen.insert(v);
        }
        // For 2 and 5 this is 3 + 1 = 4, the values 2, 3, 4 and 5.
        QCOMPARE(int(seen.size()), std::abs(b - a) + 1); // every value turns up
    }

    void randomIntegersOverTheWholeRange()
    {
        // The full range holds 2^32 values, more than an int can count, so computing the span in
        // int would overflow.
        for (int i = 0; i < 1000; ++i) {
            (void)generateRandomIntBetween(INT_MIN, INT_MAX); // no overflow, any value is in range
            const int v = generateRandomIntBetween(INT_MAX, INT_MAX - 1);
            QVERIFY(v == INT_MAX || v == INT_MAX - 1);
        }
    }

    void randomNumbersComeFromTheSeededGenerator()
    {
        // Draws real numbers and integers in turn, so the comparison fails if either of them takes
        // its values from a source that srandom() does not control.
        auto draw = [] {
            QList<double> values;
            for (int i = 0; i < 5; ++i)
                values << generateRandomFloatBetween(-1, 1) << double(generateRandomIntBetween(0, 1000));
            return values;
        };
        srandom(42);
        const QList<double> first = draw();
        srandom(42);
        QCOMPARE(draw(), first);
        // Leaves the fixed seed behind, so that later tests do not repeat the same sequence in
        // each run.
        srandom(unsigned(time(nullptr)));
    }

    void randomFloats()
    {
        for (int i = 0; i < 2000; ++i) {
            const double up = generateRandomFloatBetween(1.5, 2.5);
            QVERIFY(up >= 1.5 && up <= 2.5);
            const double down = generateRandomFloatBetween(10, -10);
            QVERIFY(down >= -10 && down <= 10);
        }
        // Equal bounds must give exactly that number, without a rounding error.
        QCOMPARE(generateRandomFloatBetween(4, 4), 4.0);
    }

    void predicates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        // The modifier [cd] belongs to the first comparison alone: the prefix ignores case and
        // accents while the suffix stays exact, which is why "Ashvault.CRASH" fails below.
        const QString crash = "SELF BEGINSWITH[cd] %@ AND SELF ENDSWITH %@";
        const QVariantList app{"ashvault", ".crash"};
        QTest::newRow("crash log") << crash << app << QVariant("Ashvault_2021-03-07.crash") << true;
        QTest::newRow("crash log, accents ignored") << crash << app << QVariant("Äshvault.crash") << true;
        QTest::newRow("crash log, suffix exact") << crash << app << QVariant("Ashvault.CRASH") << false;
        QTest::newRow("crash log, other app") << crash << app << QVariant("Other.crash") << false;
        // This differs from QString::startsWith(), which is true for an empty prefix.
        QTest::newRow("empty prefix matches nothing")
            << "SELF BEGINSWITH %@" << QVariantList{""} << QVariant("a") << false;
        QTest::newRow("equal") << "SELF == 'abc'" << QVariantList() << QVariant("abc") << true;
        QTest::newRow("equal, case matters") << "SELF = 'abc'" << QVariantList() << QVariant("ABC") << false;
        QTest::newRow("equal, case ignored") << "SELF ==[c] 'abc'" << QVariantList() << QVariant("ABC") << true;
        // An e followed by the combining accent U+0301 and the single character U+00E9 are
        // different code units but the same text, and must compare as equal.
        QTest::newRow("canonical equivalence") << "SELF == %@" << QVariantList{QString::fromUtf8("e\u0301")}
                                               << QVariant(QString::fromUtf8("\u00e9")) << true;
        QTest::newRow("not equal") << "SELF != \"a\"" << QVariantList() << QVariant("b") << true;
        QTest::newRow("like") << "SELF LIKE '*.txt'" << QVariantList() << QVariant("notes.txt") << true;
        QTest::newRow("like is whole") << "SELF LIKE '*.txt'" << QVariantList() << QVariant("notes.txt.bak") << false;
        QTest::newRow("like ?") << "SELF LIKE 'a?c'" << QVariantList() << QVariant("abc") << true;
        QTest::newRow("like ? is one") << "SELF LIKE 'a?c'" << QVariantList() << QVariant("abbc") << false;
        QTest::newRow("like, case ignored") << "SELF LIKE[c] 'A*'" << QVariantList() << QVariant("abc") << true;
        // C++ turns the four backslashes into two, and the quoted text of the predicate turns
        // those into one. LIKE then sees \* and takes the star literally, so "ab" fails and "a*"
        // matches.
        QTest::newRow("like, escaped star") << "SELF LIKE 'a\\\\*'" << QVariantList() << QVariant("ab") << false;
        QTest::newRow("like, escaped star matches itself")
            << "SELF LIKE 'a\\\\*'" << QVariantList() << QVariant("a*") << true;
        QTest::newRow("like, dots are plain") << "SELF LIKE 'a.c'" << QVariantList() << QVariant("abc") << false;
        QTest::newRow("matches") << "SELF MATCHES '[0-9]{4}-.*'" << QVariantList() << QVariant("2021-x") << true;
        QTest::newRow("matches is anchored")
            << "SELF MATCHES '[0-9]{4}'" << QVariantList() << QVariant("x2021") << false;
        // Only the comparison may ignore case. Lower-casing the pattern would turn \W into \w,
        // which does not match the "-" in "AB-".
        QTest::newRow("matches, case ignored")
            << "SELF MATCHES[c] 'ab\\\\W'" << QVariantList() << QVariant("AB-") << true;
        QTest::newRow("contains") << "SELF CONTAINS 'back'" << QVariantList() << QVariant("my backup") << true;
        // On a list CONTAINS looks for a whole element; on a text, as above, it looks for a part.
        QTest::newRow("contains in a list")
            << "SELF CONTAINS 'b'" << QVariantList() << QVariant(QStringList{"a", "b"}) << true;
        // The inner list is wrapped in a QVariant so that it counts as one argument and not as
        // three.
        QTest::newRow("in a list") << "SELF IN %@" << QVariantList{QVariant(QVariantList{1, 2, 3})} << QVariant(2)
                                   << true;
        QTest::newRow("in a text") << "SELF IN 'abcdef'" << QVariantList() << QVariant("cde") << true;
        QTest::newRow("not, or, parentheses")
            << "NOT (SELF BEGINSWITH 'a' OR SELF ENDSWITH 'z')" << QVariantList() << QVariant("bcd") << true;
        QTest::newRow("not, or, parentheses, false")
            << "!(SELF BEGINSWITH 'a' || SELF ENDSWITH 'z')" << QVariantList() << QVariant("abc") << false;
        QTest::newRow("keywords in any case")
            << "self beginswith 'a' and not self endswith 'z'" << QVariantList() << QVariant("abc") << true;
        const QVariantMap file{{"name", "a.pdf"}, {"size", 2048}, {"info", QVariantMap{{"kind", "file"}}}};
        QTest::newRow("key paths") << "name ENDSWITH '.pdf' AND size > 1000" << QVariantList() << QVariant(file)
                                   << true;
        QTest::newRow("key paths, number") << "size <= 1000" << QVariantList() << QVariant(file) << false;
        QTest::newRow("nested key path") << "info.kind == 'file'" << QVariantList() << QVariant(file) << true;
        // %K inserts a key path that is looked up in the value, while %@ inserts a plain value:
        // info.kind is read from the map and compared with "file".
        QTest::newRow("%K") << "%K == %@" << QVariantList{"info.kind", "file"} << QVariant(file) << true;
        QTest::newRow("keyword as a name") << "#size == 2048" << QVariantList() << QVariant(file) << true;
        QTest::newRow("missing key is nil") << "owner == nil" << QVariantList() << QVariant(file) << true;
        // A missing key reads as nil, and a text comparison with nil is false instead of an error.
        QTest::newRow("nil is no text") << "owner BEGINSWITH 'a'" << QVariantList() << QVariant(file) << false;
        QTest::newRow("nil value") << "SELF == NULL" << QVariantList() << QVariant() << true;
        QTest::newRow("nil argument") << "name != %@" << QVariantList{QVariant()} << QVariant(file) << true;
        // Pasted into quotes, this text would give SELF == 'x' OR 'a' == 'a', which is true for
        // any value. As an argument it is only compared, so "y" fails and just the very same text
        // matches.
        const QString injected = "x' OR 'a' == 'a";
        QTest::newRow("argument is never syntax") << "SELF == %@" << QVariantList{injected} << QVariant("y") << false;
        QTest::newRow("argument compared literally")
            << "SELF == %@" << QVariantList{injected} << QVariant(injected) << true;
        QTest::newRow("placeholder in an argument") << "SELF == %@" << QVariantList{"%@"} << QVariant("%@") << true;
        QTest::newRow("placeholder inside quotes is text")
            << "SELF == '%@'" << QVariantList() << QVariant("%@") << true;
        QTest::newRow("numbers") << "SELF > 5" << QVariantList() << QVariant(7) << true;
        QTest::newRow("real and integer") << "SELF == 5" << QVariantList() << QVariant(5.0) << true;
        QTest::newRow("negative and real literal") << "SELF < -1.5" << QVariantList() << QVariant(-2) << true;
        // Text is never converted to a number, neither for ordering nor for equality, so "7" is
        // not greater than 5.
        QTest::newRow("text is no number") << "SELF > 5" << QVariantList() << QVariant("7") << false;
        QTest::newRow("text never equals a number") << "SELF == 5" << QVariantList() << QVariant("5") << false;
        // Read as a signed number, the largest quint64 would be -1 and not greater than -1. The
        // row is true only if the sign is taken into account.
        QTest::newRow("unsigned and signed")
            << "SELF > -1" << QVariantList() << QVariant::fromValue(std::numeric_limits<quint64>::max()) << true;
        QTest::newRow("booleans") << "SELF == YES" << QVariantList() << QVariant(true) << true;
        QTest::newRow("dates") << "SELF < %@" << QVariantList{QDateTime(QDate(2021, 3, 7), QTime(9, 0), Qt::UTC)}
                               << QVariant(QDateTime(QDate(2021, 3, 6), QTime(9, 0), Qt::UTC)) << true;
        QTest::newRow("true predicate") << "TRUEPREDICATE" << QVariantList() << QVariant() << true;
        QTest::newRow("false predicate") << "FALSEPREDICATE OR FALSEPREDICATE" << QVariantList() << QVariant() << false;
        QTest::newRow("extra arguments are ignored") << "SELF == %@" << QVariantList{"a", "b"} << QVariant("a") << true;
    }

    void predicates()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        const Predicate predicate = makePredicateWithArguments(format, arguments);
        // Checked first, because an invalid predicate evaluates to false and would let the rows
        // that expect false pass for the wrong reason.
        QVERIFY2(predicate.isValid(), qPrintable(predicate.errorString()));
        QCOMPARE(predicate.evaluate(value), expected);
    }

    void predicateArgumentsOfEveryKind()
    {
        const QString app = "Ashvault";
        QVERIFY(makePredicate("SELF BEGINSWITH[c] %@ AND SELF ENDSWITH %@", app, ".crash")("ASHVAULT-1.crash"));
        QVERIFY(makePredicate("SELF > %d AND SELF < %@", 1, 3.5)(2));
        QVERIFY(makePredicate("SELF IN %@", QStringList{"a", "b"})("b"));
        // nullptr as an argument stands for nil, which an empty QVariant equals.
        QVERIFY(makePredicate("SELF == %@", nullptr)(QVariant()));
    }

    void predicatesReadObjectProperties()
    {
        QObject object;
        object.setObjectName("main");
        object.setProperty("count", 3);
        // The object travels as a pointer, so it has to stay alive until the evaluation is done;
        // declared and dynamic properties are both read by name.
        const QVariant value = QVariant::fromValue(&object);
        QVERIFY(makePredicate("objectName == 'main' AND count >= 3").evaluate(value));
        QVERIFY(!makePredicate("missing == 'main'").evaluate(value));
    }

    void invalidPredicatesMatchNothing_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::newRow("empty") << "" << QVariantList();
        QTest::newRow("no right side") << "SELF ==" << QVariantList();
        QTest::newRow("unterminated text") << "SELF == 'abc" << QVariantList();
        QTest::newRow("no operator") << "SELF 'abc'" << QVariantList();
        QTest::newRow("open parenthesis") << "(SELF == 1" << QVariantList();
        QTest::newRow("closing parenthesis too many") << "SELF == 1)" << QVariantList();
        // Too few arguments make the predicate invalid, whereas extra ones are ignored, as the
        // last row of predicates_data() shows.
        QTest::newRow("too few arguments") << "SELF == %@" << QVariantList();
        QTest::newRow("unknown placeholder") << "SELF == %x" << QVariantList{1};
        QTest::newRow("key argument not text") << "%K == 1" << QVariantList{1};
        QTest::newRow("bad regular expression") << "SELF MATCHES '('" << QVariantList();
        QTest::newRow("unknown modifier") << "SELF ==[x] 'a'" << QVariantList();
        QTest::newRow("keyword as a value") << "AND == 1" << QVariantList();
        QTest::newRow("dangling AND") << "SELF == 1 AND" << QVariantList();
        QTest::newRow("stray character") << "SELF == 1 ; 2" << QVariantList();
        // A parser that recurses for each parenthesis could run out of stack here, so nesting this
        // deep has to be refused with an error. The row with NOT asks the same of the other nested
        // form.
        QTest::newRow("deep parentheses")
            << QString(10000, '(') + "TRUEPREDICATE" + QString(10000, ')') << QVariantList();
        QTest::newRow("deep negation") << QString("NOT ").repeated(10000) + "TRUEPREDICATE" << QVariantList();
    }

    void invalidPredicatesMatchNothing()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        const Predicate predicate = makePredicateWithArguments(format, arguments);
        QVERIFY(!predicate.isValid());
        QVERIFY(!predicate.errorString().isEmpty());
        // An invalid predicate may still be evaluated: it answers false for text and for nil
        // alike.
        QVERIFY(!predicate.evaluate("anything"));
        QVERIFY(!predicate.evaluate(QVariant()));
    }

    void longChainsEvaluate()
    {
        // Long AND/OR chains are flat, so they need no deep recursion.
        QStringList terms;
        for (int i = 0; i < 20000; ++i)
            terms << QString("SELF != %1").arg(i);
        const Predicate predicate = makePredicate(terms.join(" AND "));
        QVERIFY(predicate.isValid());
        // -1 differs from all 20000 numbers, so each term is true and the chain has to be followed
        // to its end.
        QVERIFY(predicate.evaluate(-1));
        // Only the last term, SELF != 19999, is false for this value, so stopping early would give
        // the wrong result.
        QVERIFY(!predicate.evaluate(19999));
    }

    void predicatesEvaluateOnSeveralThreads()
    {
        // One predicate is shared by the four threads without a lock, so evaluating it must not
        // change anything in it that the threads could race for. The OR brings in both a regular
        // expression and a wildcard pattern.
        const Predicate predicate = makePredicate("SELF MATCHES[c] 'backup-[0-9]+' OR SELF LIKE '*.tmp'");
        // The threads only count mistakes; the check itself is made after joining them, in the
        // thread that runs the test.
        std::atomic<int> wrong{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 500; ++i) {
                    // "BACKUP-7" matches because of [c], and "x7" fits neither side of the OR, so
                    // both a wrong miss and a wrong match are counted.
                    if (!predicate.evaluate(QString("BACKUP-%1").arg(i)) || predicate.evaluate(QString("x%1").arg(i)))
                        ++wrong;
                }
            });
        for (std::thread &thread : threads)
            thread.join();
        QCOMPARE(wrong.load(), 0);
    }
};

ASHVAULT_TEST_MAIN(TestUtilities)
#include "tst_utilities.moc"
