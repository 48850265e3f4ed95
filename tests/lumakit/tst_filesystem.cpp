// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logring.h"
#include "testmain.h"

#include <lumakit/core/defaults.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/foundation/fileoperations.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/bundle.h>

#include <QCryptographicHash>
#include <QScopeGuard>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// The tables of contentsRead and fileHeaders carry this type as a column, and addColumn and QFETCH
// pass their values through Qt's meta-type system.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// Read from the environment on each call, so expected values for "~" follow the HOME the test
// process runs with.
QString home() { return QString::fromLocal8Bit(qgetenv("HOME")); }

// Returns a temporary. Calls such as mkdir(native(p).constData(), ...) work because it lives until
// the end of the full expression; a pointer kept beyond that would dangle.
QByteArray native(const QString &p) { return QFile::encodeName(p); }

// Creates one level and fails if the name is already taken or the parent is missing, so callers
// must build trees from the top down.
bool makeFolder(const QString &p) { return mkdir(native(p).constData(), 0755) == 0; }
// The target is stored exactly as given and need not exist. A relative one is resolved from the
// folder holding the link, not from the working directory, and its length in bytes becomes the
// link's own size, which the size tests rely on.
bool makeLink(const QString &target, const QString &link)
{
    return symlink(native(target).constData(), native(link).constData()) == 0;
}
// Opening a FIFO for reading blocks until a writer appears. A test that hands one to the code
// under test should therefore go through bounded() and list the FIFO in m_fifos.
bool makeFifo(const QString &p) { return mkfifo(native(p).constData(), 0644) == 0; }

// Reads through QFile instead of the functions under test. The marker text keeps a file that can't
// be opened apart from an empty one, so a comparison with empty data can't pass by accident.
QByteArray readBack(const QString &p)
{
    QFile file(p);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The names of a folder as readdir delivers them: the file system's own order.
QStringList readdirOrder(const QString &folder)
{
    QStringList names;
    DIR *dir = opendir(native(folder).constData());
    // A folder that can't be opened makes the loop end at once and gives an empty list. Each name
    // is copied before the next readdir call, which may overwrite the entry.
    while (const dirent *entry = dir ? readdir(dir) : nullptr) {
        const QByteArray name = entry->d_name;
        if (name != "." && name != "..")
            names << QFile::decodeName(name);
    }
    if (dir)
        closedir(dir);
    return names;
}

// The listing itself holds a descriptor while it reads, so the number is one higher than the
// caller's own. That cancels out when two results are compared, which is the intended use.
int openDescriptors() { return int(readdirOrder(u"/proc/self/fd"_s).size()); }

// A chain of `levels` folders named `name` below the root, with a 7-byte file
// "bottom" in the deepest and, when asked, a 1-byte file "f" in the root and in
// every other folder of the chain.
// Made relative to descriptors, since the paths grow beyond PATH_MAX.
bool makeChain(const QString &root, int levels, const QByteArray &name, bool withFiles = true)
{
    // Holds the folder of the current level; the loop goes one level down per turn. With levels =
    // 2 and files, the root and the first folder each get "f" and a subfolder, and the second gets
    // "bottom". In general that makes `levels` folders, `levels` files "f" and one "bottom".
    int fd = open(native(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int level = 0; fd >= 0 && level <= levels; ++level) {
        const bool last = level == levels;
        if (!last && !withFiles) {
            // A failed mkdirat or openat yields -1, which ends the loop through its condition and
            // makes the function return false.
            const int next = mkdirat(fd, name.constData(), 0755) == 0
                                 ? openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                 : -1;
            close(fd);
            fd = next;
            continue;
        }
        // O_EXCL makes a leftover file of the same name an error, so the sizes the tests expect
        // can't be mixed with older content.
        const int file = openat(fd, last ? "bottom" : "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        const bool written = file >= 0 && write(file, last ? "1234567" : "1", last ? 7 : 1) == (last ? 7 : 1);
        if (file >= 0)
            close(file);
        const int next = !last && written && mkdirat(fd, name.constData(), 0755) == 0
                             ? openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        // The parent may be closed only now, after the child has been opened relative to it.
        // Closing at every step keeps the number of open descriptors constant however deep the
        // chain gets.
        close(fd);
        if (last)
            return written;
        fd = next;
    }
    return false;
}

// Test hook state: the entry to remove just before the walk examines it.
QByteArray g_vanishing;
// Installed with setTreeWalkTestHook. It compares the whole path, so a single entry matches, and a
// folder is removed together with its contents. The path in g_vanishing must be spelled as the
// walk builds it, from the same root string.
void removeWhenReached(const QByteArray &entryPath)
{
    if (entryPath == g_vanishing)
        removeItem(entryPath);
}

// State for moveWhenReached: the path ending that sets off the move, then the native source and
// destination for rename. All three must be set before the hook is installed.
QByteArray g_moveTrigger;
QByteArray g_moveFrom;
QByteArray g_moveTo;
// Matches by ending, since the trigger lies at the bottom of a long chain whose full path would be
// awkward to spell out. The result of rename is ignored; a move that did not happen shows up only
// in the totals the test checks.
void moveWhenReached(const QByteArray &entryPath)
{
    if (entryPath.endsWith(g_moveTrigger))
        rename(g_moveFrom.constData(), g_moveTo.constData());
}

// The SHA-1 digest of empty input. The checksum tests expect it for items that exist but yield no
// bytes, a folder or a FIFO, whereas a missing item gives "NoFile".
const QString kSha1OfNothing = u"da39a3ee5e6b4b0d3255bfef95601890afd80709"_s;

} // namespace

// Qt Test runs the private slots in order of declaration, and each "_data" slot fills the table
// for the test of the same name before its rows run. initTestCase builds the shared "kinds" and
// "sizes" folders, which later tests rely on; a test that needs to change or count files takes a
// folder of its own from freshFolder. Several "_data" slots also create files directly in the base
// folder, so new names there must not clash with theirs.
class TestFileSystem : public QObject
{
    Q_OBJECT

    QString m_base;         // a folder in the temporary home, reachable as "~/fs"
    QString m_resolvedBase; // the same without links on the way
    QStringList m_fifos;    // released if a call under test should ever block on one

    QString at(const QString &relative) const { return m_base + u'/' + relative; }

    // A fresh empty folder for one test row.
    QString freshFolder(const QString &hint)
    {
        // Shared by all tests of the run, so rows using the same hint still get different folders:
        // "case-1-vanish", then "case-2-vanish". If the folder can't be made, the result is a null
        // string.
        static int counter = 0;
        const QString folder = at(u"case-%1-%2"_s.arg(++counter).arg(hint));
        return makeFolder(folder) ? folder : QString();
    }

    // Runs the call on another thread and waits a bounded time, so that a call that
    // opens a FIFO fails the test instead of hanging it.
    template <typename T> std::optional<T> bounded(std::function<T()> call)
    {
        // The outer optional that bounded() returns says whether the call finished in time; the
        // value inside is the call's own result. When T is itself an optional, callers must check
        // the two levels separately, since a nil answer is not a timeout.
        auto result = std::make_shared<std::optional<T>>();
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The lambda copies the shared pointers and the call, so it borrows no locals of this
        // function. It stores the result before raising the flag, so a raised flag means the
        // result is complete.
        std::thread worker([=] {
            *result = call();
            done->store(true);
        });
        // Polls for up to ten seconds while still processing events, and returns as soon as the
        // flag is up.
        const bool finished = QTest::qWaitFor([&] { return done->load(); }, 10000);
        if (!finished) {
            for (const QString &fifo : std::as_const(m_fifos)) {
                // Opening for reading and writing does not wait for a peer on Linux, and it gives
                // a reader stuck in open() the writer it is waiting for. Closing again then gives
                // that reader end of file, so the worker can finish and be joined. Only FIFOs
                // listed in m_fifos are released; blocked on another one, join() would hang.
                const int fd = open(native(fifo).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    close(fd);
            }
        }
        worker.join();
        // After a timeout the result is dropped even if the released call has meanwhile delivered
        // one, so a late answer still counts as a failure.
        return finished ? *result : std::nullopt;
    }

private Q_SLOTS:
    // Runs once before the tests; if a check here fails, Qt Test doesn't run them. The names and
    // byte counts created here are repeated as literals in the tables below, so changing one means
    // changing both.
    void initTestCase()
    {
        m_base = home() + u"/fs"_s;
        QVERIFY(makeFolder(m_base));
        // The temporary home may itself lie behind a link. Tests of resolved paths need the real
        // location for their expected values, or they would fail for reasons unrelated to the
        // function tested. With a null buffer realpath allocates the result, hence the free below.
        char *resolved = realpath(native(m_base).constData(), nullptr);
        QVERIFY(resolved);
        m_resolvedBase = QFile::decodeName(resolved);
        std::free(resolved);

        // Kinds.
        QVERIFY(makeFolder(at("kinds")));
        QVERIFY(writeFile(at("kinds/file"), "hello"));
        QVERIFY(makeFolder(at("kinds/folder")));
        QVERIFY(writeFile(at("kinds/folder/inner"), "x"));
        // One link has a relative target, seen from "kinds", and the next an absolute one, so both
        // forms are covered by the kind and alias tests.
        QVERIFY(makeLink("file", at("kinds/linkToFile")));
        QVERIFY(makeLink(at("kinds/folder"), at("kinds/linkToFolder")));
        QVERIFY(makeLink("nothing-here", at("kinds/dangling")));
        QVERIFY(makeFifo(at("kinds/fifo")));
        m_fifos << at("kinds/fifo");

        // Sizes.
        QVERIFY(makeFolder(at("sizes")));
        QVERIFY(writeFile(at("sizes/file10"), "0123456789"));
        QVERIFY(makeFolder(at("sizes/empty")));
        QVERIFY(makeFolder(at("sizes/nested")));
        QVERIFY(writeFile(at("sizes/nested/ten"), "0123456789"));
        QVERIFY(makeFolder(at("sizes/nested/sub")));
        QVERIFY(writeFile(at("sizes/nested/sub/five"), "01234"));
        // Brings "nested" to 10 + 5 + 3 = 18 bytes, the total the size tests expect. A walk that
        // skipped hidden names would arrive at 15.
        QVERIFY(writeFile(at("sizes/nested/sub/.hidden"), "012"));
        QVERIFY(makeFolder(at("sizes/big")));
        // Made far larger than the other files so that a walk that follows one of the links to
        // this folder gives a total that is plainly wrong.
        QVERIFY(writeFile(at("sizes/big/data"), QByteArray(100000, 'b')));
        QVERIFY(makeLink("big", at("sizes/linkToBig"))); // 3 bytes
        QVERIFY(makeFolder(at("sizes/withLink")));
        QVERIFY(makeLink("../big", at("sizes/withLink/link"))); // 6 bytes
        QVERIFY(writeFile(at("sizes/withLink/one"), "1"));
        QVERIFY(makeFolder(at("sizes/withFifo")));
        QVERIFY(makeFifo(at("sizes/withFifo/pipe")));
        m_fifos << at("sizes/withFifo/pipe");
        QVERIFY(writeFile(at("sizes/withFifo/two"), "22"));
    }

    // ---- Path forms

    void expandedPaths_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The home of root differs between systems, so the expected value comes from the account
        // database.
        const struct passwd *root = getpwnam("root");
        QVERIFY(root);
        const QString rootHome = QFile::decodeName(root->pw_dir);
        QTest::newRow("tilde alone") << "~" << home();
        QTest::newRow("tilde and path") << "~/a/b" << home() + "/a/b";
        QTest::newRow("user") << "~root" << rootHome;
        // Where root's home is "/", simple joining would expect "//x"; the function must give a
        // single separator.
        QTest::newRow("user and path") << "~root/x" << (rootHome == "/"_L1 ? u"/x"_s : rootHome + "/x");
        // A name without an account leaves the path untouched, and so does a tilde anywhere but at
        // the start, as the next row shows.
        QTest::newRow("unknown user") << "~no-such-user-zq/x"
                                      << "~no-such-user-zq/x";
        QTest::newRow("tilde inside") << "/a/~/b"
                                      << "/a/~/b";
        QTest::newRow("absolute") << "/usr/lib"
                                  << "/usr/lib";
        QTest::newRow("empty") << ""
                               << "";
    }
    void expandedPaths()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(expanded(input), expected);
    }

    void joinedPaths_data()
    {
        QTest::addColumn<QStringList>("components");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty list") << QStringList() << "";
        QTest::newRow("root first") << QStringList{"/", "Users", "x"} << "/Users/x";
        // Separators at either side of a joint collapse to one, and one at the very end is
        // dropped. The "root alone" row is the exception: there the separator is the whole path
        // and must stay.
        QTest::newRow("separators not doubled") << QStringList{"/usr/", "/lib/", "x/"} << "/usr/lib/x";
        QTest::newRow("empty component") << QStringList{"a", "", "b"} << "a/b";
        QTest::newRow("root alone") << QStringList{"/"} << "/";
        QTest::newRow("relative") << QStringList{"a", "b.txt"} << "a/b.txt";
    }
    void joinedPaths()
    {
        QFETCH(QStringList, components);
        QFETCH(QString, expected);
        QCOMPARE(::path(components), expected);
    }

    void urlForms()
    {
        QCOMPARE(fileURL("~/x"), QUrl::fromLocalFile(home() + "/x"));
        // A space and "#" are ordinary characters in a file name. Parsed as a URL string, "#d"
        // would become a fragment and vanish from the path; toLocalFile shows that it did not.
        QCOMPARE(fileURL("/a b/c#d").toLocalFile(), u"/a b/c#d"_s);

        QCOMPARE(URL("https://example.org/a?b=1"), QUrl("https://example.org/a?b=1"));
        QVERIFY(URL("file:///tmp/x").isLocalFile());
        // Text that is no URL must give an empty one, not a relative URL that later code could
        // mistake for a location.
        QVERIFY(URL("not a url").isEmpty());
        QVERIFY(URL("").isEmpty());

        // The added component is a plain name, so "#" and "%d" must come back literally and not be
        // read as a fragment or a percent escape.
        QCOMPARE(add(QUrl::fromLocalFile("/x"), "a b#c%d").toLocalFile(), u"/x/a b#c%d"_s);
        QCOMPARE(add(QUrl::fromLocalFile("/x/"), "y"), QUrl::fromLocalFile("/x/y"));
        QCOMPARE(add(QUrl("https://example.org/p"), "q"), QUrl("https://example.org/p/q"));
    }

    void resources()
    {
        const QString plist = Bundle::mainBundle().resourcePath() + "/Info.plist";
        // Checked first because the comparisons below would also hold for a path that was merely
        // put together, without a file behind it.
        QVERIFY2(QFile::exists(plist), qPrintable(plist));
        QCOMPARE(resourcePath("Info.plist"), plist);
        QCOMPARE(resourceURL("Info.plist"), QUrl::fromLocalFile(plist));
        QVERIFY(resourcePath("no-such-resource.txt").isNull());
        QVERIFY(resourceURL("no-such-resource.txt").isEmpty());
        // An empty name must not resolve to the resource folder itself, which does exist.
        QVERIFY(resourcePath("").isNull());
    }

    // ---- Existence and kind

    void kinds_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("isDirectory");
        QTest::addColumn<bool>("isRegularFile");
        QTest::addColumn<bool>("isSymlink");
        //                                         exists directory regular symlink
        QTest::newRow("file") << at("kinds/file") << true << false << true << false;
        QTest::newRow("folder") << at("kinds/folder") << true << true << false << false;
        // The kind queries look at the link itself while the existence query follows it. A link to
        // a file is therefore neither a regular file nor a directory, yet it exists.
        QTest::newRow("link to file") << at("kinds/linkToFile") << true << false << false << true;
        QTest::newRow("link to folder") << at("kinds/linkToFolder") << true << false << false << true;
        // The one combination where an item is a symlink and still does not exist: its target is
        // missing. Code that needs to know whether a name is taken can't rely on fileExists alone.
        QTest::newRow("dangling link") << at("kinds/dangling") << false << false << false << true;
        QTest::newRow("fifo") << at("kinds/fifo") << true << false << false << false;
        QTest::newRow("missing") << at("kinds/missing") << false << false << false << false;
        QTest::newRow("below a file") << at("kinds/file/x") << false << false << false << false;
        QTest::newRow("empty") << "" << false << false << false << false;
        // Expects a real directory, so the temporary home must not itself be a link; the folders
        // above it may be.
        QTest::newRow("~") << "~" << true << true << false << false;
        QTest::newRow("~ file") << "~/fs/kinds/file" << true << false << true << false;
        QTest::newRow("~ link to folder") << "~/fs/kinds/linkToFolder" << true << false << false << true;
        QTest::newRow("~ missing") << "~/fs/kinds/missing" << false << false << false << false;
    }
    void kinds()
    {
        QFETCH(QString, item);
        QFETCH(bool, exists);
        QFETCH(bool, isDirectory);
        QFETCH(bool, isRegularFile);
        QFETCH(bool, isSymlink);

        QCOMPARE(fileExists(item), exists);
        QCOMPARE(fileIsDirectory(item), isDirectory);
        QCOMPARE(fileIsRegularFile(item), isRegularFile);
        QCOMPARE(fileIsSymlink(item), isSymlink);
        // Alias and symlink must agree in every row, and no row expects a bundle or a restricted
        // item, not even the folders.
        QCOMPARE(fileIsAlias(item), isSymlink);
        QVERIFY(!fileIsBundle(item));
        QVERIFY(!fileIsRestricted(item));

        const QUrl url = fileURL(item);
        // The empty path is checked in its string form only.
        if (!item.isEmpty()) {
            QCOMPARE(fileExists(url), exists);
            QCOMPARE(fileIsDirectory(url), isDirectory);
            QCOMPARE(fileIsRegularFile(url), isRegularFile);
            QCOMPARE(fileIsSymlink(url), isSymlink);
            QCOMPARE(fileIsAlias(url), isSymlink);
            QVERIFY(!fileIsBundle(url));
            QVERIFY(!fileIsRestricted(url));
        }
    }

    void nonFileUrlsAreNeverTouched()
    {
        // The URL's path names a real folder; the scheme alone decides.
        const QUrl web = QUrl("https://example.org" + at("kinds/folder"));
        QVERIFY(!fileExists(web));
        QVERIFY(!fileIsDirectory(web));
        // Each query has its own way of saying "nothing": zero, an invalid date, nil, an empty URL
        // or the text "NoFile". The recursive listing of a URL returns a plain list, so its answer
        // is an empty list where the flat listing gives nil.
        QCOMPARE(fileSize(web), 0ULL);
        QCOMPARE(directorySize(web), 0ULL);
        QCOMPARE(fileOrDirectorySize(web), 0LL);
        QVERIFY(!fileModificationDate(web).isValid());
        QVERIFY(!directoryContents(web));
        QVERIFY(directoryContentsRecursive(web).isEmpty());
        QVERIFY(uniqueFile(web).isEmpty());
        QVERIFY(!isWriteablePath(QUrl("https://example.org" + at("kinds/new"))));
        QVERIFY(!readFileHeader(QUrl("https://example.org" + at("kinds/file")), 4));
        QCOMPARE(fileChecksumSHA(QUrl("https://example.org" + at("kinds/file"))), u"NoFile"_s);
        QVERIFY(fileAliasTarget(QUrl("https://example.org" + at("kinds/linkToFile"))).isEmpty());
    }

    // ---- Resolution

    void resolution_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("resolved");
        QTest::addColumn<bool>("hasSymlink");

        // Starts from the real location so that links above the fixture can't influence the
        // hasSymlink column; the rows expecting false depend on it.
        const QString r = m_resolvedBase + "/resolve";
        // Created here because a "_data" slot runs once, before all rows. "chain" leads through
        // "lnk" to "real/f", which takes two links to resolve, and the two loops point at each
        // other.
        QVERIFY(makeFolder(at("resolve")));
        QVERIFY(makeFolder(at("resolve/real")));
        QVERIFY(writeFile(at("resolve/real/f"), "f"));
        QVERIFY(makeLink("real", at("resolve/lnk")));
        QVERIFY(makeLink(r + "/real", at("resolve/abs")));
        QVERIFY(makeLink("lnk/f", at("resolve/chain")));
        QVERIFY(makeLink("loop2", at("resolve/loop1")));
        QVERIFY(makeLink("loop1", at("resolve/loop2")));

        QTest::newRow("plain") << r + "/real/f" << r + "/real/f" << false;
        QTest::newRow("trailing separator") << r + "/real/" << r + "/real" << false;
        QTest::newRow("relative link") << r + "/lnk/f" << r + "/real/f" << true;
        QTest::newRow("absolute link") << r + "/abs" << r + "/real" << true;
        QTest::newRow("link to a link") << r + "/chain" << r + "/real/f" << true;
        QTest::newRow("dot-dot after a link") << r + "/lnk/../x" << r + "/x" << true;
        // The answer is true although no link is on this path, while the trailing separator above
        // gives false. So hasSymlink must not be read as strict proof that a link is there.
        QTest::newRow("dot component") << r + "/real/./f" << r + "/real/f" << true;
        // Components that don't exist are kept as written instead of making the whole resolution
        // fail.
        QTest::newRow("missing part kept") << r + "/missing/y" << r + "/missing/y" << false;
        // The missing folder and the ".." after it cancel out, and resolution carries on with
        // "lnk" behind them.
        QTest::newRow("link below a missing part") << r + "/missing/../lnk" << r + "/real" << true;
        // A loop has no end to resolve to, so the path comes back unchanged and counts as having
        // no symlink, even though "loop1" is one.
        QTest::newRow("loop left unresolved") << r + "/loop1/x" << r + "/loop1/x" << false;
        // Expects true regardless of whether the home lies behind a link.
        QTest::newRow("tilde") << "~/fs/resolve/real" << r + "/real" << true;
    }
    void resolution()
    {
        QFETCH(QString, input);
        QFETCH(QString, resolved);
        QFETCH(bool, hasSymlink);
        QCOMPARE(stringByResolvingSymlinksInPath(input), resolved);
        QCOMPARE(fileHasSymlinkInPath(input), hasSymlink);
    }

    void resolutionFixedForSystemFolders_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // The "/private" prefix is expected for paths below "/tmp", "/etc" and "/var", but not for
        // "/tmp" itself nor for paths elsewhere. The last components are names unlikely to exist,
        // so they should pass through as missing parts.
        QTest::newRow("tmp") << "/tmp/ashvault-none-zq"
                             << "/private/tmp/ashvault-none-zq";
        QTest::newRow("etc") << "/etc/ashvault-none-zq"
                             << "/private/etc/ashvault-none-zq";
        QTest::newRow("var") << "/var/ashvault-none-zq/x"
                             << "/private/var/ashvault-none-zq/x";
        QTest::newRow("tmp itself") << "/tmp"
                                    << "/tmp";
        QTest::newRow("elsewhere") << "/usr/ashvault-none-zq"
                                   << "/usr/ashvault-none-zq";
    }
    void resolutionFixedForSystemFolders()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(stringByResolvingSymlinksInPathFixed(input), expected);
    }

    void aliasTargets()
    {
        // Built from the resolved base because an alias target is returned with all links on the
        // way resolved, not as the text stored in the link.
        const QString real = m_resolvedBase + "/kinds/file";
        QCOMPARE(fileAliasTarget(at("kinds/linkToFile")), real);
        QCOMPARE(fileAliasTarget(fileURL(at("kinds/linkToFile"))), QUrl::fromLocalFile(real));
        QCOMPARE(fileAliasTarget("~/fs/kinds/linkToFolder"), m_resolvedBase + "/kinds/folder");
        // A link to a link: the result must be the final file, not the intermediate "linkToFile".
        // It is added to the shared "kinds" folder and stays there for the tests that follow.
        QVERIFY(makeLink("linkToFile", at("kinds/linkToLink")));
        QCOMPARE(fileAliasTarget(at("kinds/linkToLink")), real);
        // Null covers three different cases: a target that is gone, an item that is not a link,
        // and no item at all. A caller can't tell them apart from this result.
        QVERIFY(fileAliasTarget(at("kinds/dangling")).isNull());
        QVERIFY(fileAliasTarget(at("kinds/file")).isNull());
        QVERIFY(fileAliasTarget(at("kinds/missing")).isNull());
        QVERIFY(fileAliasTarget(fileURL(at("kinds/dangling"))).isEmpty());
    }

    // ---- Sizes and dates

    void sizes_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<quint64>("directory");
        QTest::addColumn<qint64>("fileOrDirectory");
        QTest::addColumn<quint64>("urlFileSize");
        QTest::newRow("missing") << at("sizes/missing") << 0ULL << 0LL << 0ULL;
        // directorySize answers zero for anything that isn't a folder, while fileOrDirectorySize
        // gives the file's 10 bytes.
        QTest::newRow("file") << at("sizes/file10") << 0ULL << 10LL << 10ULL;
        QTest::newRow("empty folder") << at("sizes/empty") << 0ULL << 0LL << 0ULL;
        // Folders add nothing themselves: 10 + 5 + 3 = 18. The last column is zero because the URL
        // form of fileSize gives no size for a folder, unlike the path form, tested in
        // fileSizeOfPathIsTheItemsOwn.
        QTest::newRow("nested with hidden") << at("sizes/nested") << 18ULL << 18LL << 0ULL;
        QTest::newRow("link to a large folder") << at("sizes/linkToBig") << 0ULL << 3LL << 3ULL;
        // The link counts with its own 6 bytes plus 1 for the file "one". Following it would add
        // the 100,000 bytes of "big".
        QTest::newRow("link inside, not followed") << at("sizes/withLink") << 7ULL << 7LL << 0ULL;
        QTest::newRow("fifo inside, not opened") << at("sizes/withFifo") << 2ULL << 2LL << 0ULL;
        QTest::newRow("fifo itself") << at("kinds/fifo") << 0ULL << 0LL << 0ULL;
        QTest::newRow("~ path") << "~/fs/sizes/nested" << 18ULL << 18LL << 0ULL;
        QTest::newRow("trailing separator") << at("sizes/nested/") << 18ULL << 18LL << 0ULL;
    }
    void sizes()
    {
        QFETCH(QString, item);
        QFETCH(quint64, directory);
        QFETCH(qint64, fileOrDirectory);
        QFETCH(quint64, urlFileSize);
        const QUrl url = fileURL(item);
        using Sizes = std::tuple<quint64, quint64, qint64, qint64, quint64>;
        // All five queries run on the worker thread, since the rows with FIFOs would hang the test
        // if one of them opened the pipe. Everything is captured by copy because the lambda runs
        // on another thread.
        const std::optional<Sizes> sizes = bounded<Sizes>([=] {
            return Sizes{directorySize(item), directorySize(url), fileOrDirectorySize(item), fileOrDirectorySize(url),
                         fileSize(url)};
        });
        QVERIFY2(sizes, "a size query blocked");
        QCOMPARE(std::get<0>(*sizes), directory);
        QCOMPARE(std::get<1>(*sizes), directory);
        QCOMPARE(std::get<2>(*sizes), fileOrDirectory);
        QCOMPARE(std::get<3>(*sizes), fileOrDirectory);
        QCOMPARE(std::get<4>(*sizes), urlFileSize);
        // summarizeTree gets a native path with the tilde already expanded. This line is reached
        // only when none of the bounded queries blocked.
        QCOMPARE(qint64(summarizeTree(native(expanded(item))).bytes), fileOrDirectory);
    }

    void fileSizeOfPathIsTheItemsOwn()
    {
        struct stat status;
        // A folder's own size depends on the file system, so the expected number is read with
        // lstat instead of being written down.
        QCOMPARE(lstat(native(at("sizes/nested")).constData(), &status), 0);
        QCOMPARE(fileSize(at("sizes/nested")), quint64(status.st_size)); // a folder's own size
        QCOMPARE(fileSize(at("sizes/linkToBig")), 3ULL);
        QCOMPARE(fileSize(at("sizes/file10")), 10ULL);
        QCOMPARE(fileSize(at("sizes/missing")), 0ULL);
    }

    void summaryCountsEveryEntry()
    {
        const TreeSummary summary = summarizeTree(native(at("sizes/nested")));
        QVERIFY(summary.exists);
        QCOMPARE(summary.entries, 5ULL); // nested, ten, sub, five, .hidden
        QCOMPARE(summary.bytes, 18ULL);
        QCOMPARE(summary.unreadable, 0ULL);
        QVERIFY(summary.latestModificationNs > 0);
        // A missing root equals a default-constructed summary, so nothing is counted as unreadable
        // either.
        QCOMPARE(summarizeTree(native(at("sizes/missing"))), TreeSummary());
    }

    void vanishingEntriesAreSkipped_data()
    {
        QTest::addColumn<QString>("vanishing");
        QTest::addColumn<quint64>("size");
        QTest::addColumn<QStringList>("listed");
        // The four files hold 1 + 2 + 4 + 8 = 15 bytes. Losing "b" leaves 13; losing "sub" or just
        // "sub/d" leaves 7. The last two rows differ in the listing, where "sub" itself remains if
        // only its file is gone.
        QTest::newRow("a file") << "b" << 13ULL << QStringList{"a", "c", "sub", "sub/d"};
        QTest::newRow("a folder") << "sub" << 7ULL << QStringList{"a", "b", "c"};
        QTest::newRow("inside a folder") << "sub/d" << 7ULL << QStringList{"a", "b", "c", "sub"};
    }
    void vanishingEntriesAreSkipped()
    {
        QFETCH(QString, vanishing);
        QFETCH(quint64, size);
        QFETCH(QStringList, listed);
        const QString folder = freshFolder("vanish");
        // Each walk uses up the vanishing entry, so the tree is restored before the next one.
        // "sub" survives in two of the three rows, and makeFolder fails on an existing folder,
        // hence the check before it.
        const auto build = [&] {
            return writeFile(folder + "/a", "1") && writeFile(folder + "/b", "22") &&
                   writeFile(folder + "/c", "4444") &&
                   (fileIsDirectory(folder + "/sub") || makeFolder(folder + "/sub")) &&
                   writeFile(folder + "/sub/d", "88888888");
        };
        // A failing QVERIFY or QCOMPARE returns from the function at once. The guard takes the
        // hook out even then, so it can't remove files in later tests.
        const auto unhook = qScopeGuard([] { setTreeWalkTestHook(nullptr); });
        setTreeWalkTestHook(&removeWhenReached);
        g_vanishing = native(folder + u'/' + vanishing);

        QVERIFY(build());
        QCOMPARE(directorySize(folder), size);
        QVERIFY(build());
        const TreeSummary summary = summarizeTree(native(folder));
        QCOMPARE(summary.bytes, size);
        // A lost entry counts once, whatever it held: "sub" with its file gives 1, the same as a
        // single file.
        QCOMPARE(summary.unreadable, 1ULL);
        QVERIFY(build());
        // A nil listing becomes a visible marker, so the comparison fails with a readable
        // difference. Sorting removes the file system's order, which the expected lists can't
        // know.
        QStringList entries = directoryContentsRecursive(folder).value_or(QStringList{"<nil>"});
        entries.sort();
        QCOMPARE(entries, listed);
    }

    void deepTreeIsMeasuredWithoutRecursion()
    {
        const QString root = freshFolder("deep");
        const auto cleanUp = qScopeGuard([&] { removeItem(native(root)); });
        // At two characters per level the deepest path has over 10,000, beyond Linux's PATH_MAX of
        // 4,096. Recursion with a sizeable frame per level, or one open descriptor per level,
        // would also run into limits at this depth.
        constexpr int levels = 5000;
        QVERIFY(makeChain(root, levels, "d", false));

        const int descriptorsBefore = openDescriptors();
        QCOMPARE(directorySize(root), 7ULL);
        const TreeSummary summary = summarizeTree(native(root));
        QCOMPARE(summary.entries, quint64(levels + 2)); // the root, the chain, "bottom"
        QCOMPARE(summary.unreadable, 0ULL);
        // Equal counts before and after show that both walks closed what they opened.
        QCOMPARE(openDescriptors(), descriptorsBefore);
    }

    void deepListingBeyondPathMax()
    {
        // 60 levels of 100-byte names: paths of 6,000 bytes and more.
        const QString root = freshFolder("long");
        const auto cleanUp = qScopeGuard([&] { removeItem(native(root)); });
        const QByteArray name(100, 'n');
        QVERIFY(makeChain(root, 60, name));

        const std::optional<QStringList> entries = directoryContentsRecursive(root);
        QVERIFY(entries);
        // 60 folders, 60 files "f" and "bottom" make 121; the root itself is not listed.
        QCOMPARE(entries->size(), 121);
        // 60 times 101 characters plus 6 make a relative path of 6,066, which must come back
        // whole.
        const QString deepest = QString::fromLatin1(name + '/').repeated(60) + "bottom";
        QVERIFY(entries->contains(deepest));
        // 60 files of one byte and the 7 bytes of "bottom".
        QCOMPARE(directorySize(root), 67ULL);
    }

    void walkStaysInsideAMovedTree()
    {
        // A folder high up is moved elsewhere while the walk is below it: climbing
        // back must not continue in the folder's new surroundings.
        const QString root = freshFolder("moved");
        const QString away = freshFolder("away");
        // The hook is cleared first so that the removals below run without it. Both roots need
        // removing, since the chain ends up under `away` once it has moved.
        const auto cleanUp = qScopeGuard([&] {
            setTreeWalkTestHook(nullptr);
            removeItem(native(root));
            removeItem(native(away));
        });
        // "top" holds the chain "d", its own 1-byte "f" and fifty 1-byte siblings; the
        // folder it would wrongly climb into holds the same names, large.
        QVERIFY(makeFolder(root + "/top"));
        // Of the 40 files "f" this makes, one lies in "top" itself and 39 below "top/d"; "bottom"
        // adds 7 bytes.
        QVERIFY(makeChain(root + "/top", 40, "d"));
        QVERIFY(writeFile(away + "/f", QByteArray(100000, 'x')));
        for (int i = 0; i < 50; ++i) {
            QVERIFY(writeFile(root + u"/top/s%1"_s.arg(i), "s"));
            // A walk that climbed into `away` would find the same names there and count 100,000
            // bytes for each, so even one wrong entry breaks the upper limit of 97.
            QVERIFY(writeFile(away + u"/s%1"_s.arg(i), QByteArray(100000, 'x')));
        }
        g_moveTrigger = "/bottom";
        g_moveFrom = native(root + "/top/d");
        g_moveTo = native(away + "/d");
        setTreeWalkTestHook(&moveWhenReached);

        const int descriptorsBefore = openDescriptors();
        const TreeSummary summary = summarizeTree(native(root));
        QCOMPARE(openDescriptors(), descriptorsBefore);
        // The chain below "top/d" (39 "f" and "bottom") was seen whole; of "top"'s own
        // 51 bytes, what came after "d" is reported lost.
        const quint64 chain = 39 + 7;
        // The lower limit is the chain alone, 46 bytes. How much of "top" was counted before the
        // walk went into "d" depends on the order readdir delivers, so up to 51 more bytes are
        // valid.
        QVERIFY2(summary.bytes >= chain && summary.bytes <= chain + 51, qPrintable(QString::number(summary.bytes)));
        // If "d" came last, nothing was lost and the count is 0. Otherwise the unread rest of
        // "top" counts as one loss, however many entries it held.
        QCOMPARE(summary.unreadable, summary.bytes == chain + 51 ? 0ULL : 1ULL);
    }

    void dates()
    {
        const QString file = at("kinds/file");
        const QString link = at("kinds/linkToFile");
        const QDateTime fileTime = QDateTime::fromMSecsSinceEpoch(981173106789);  // 2001-02-03 04:05:06.789 UTC
        const QDateTime linkTime = QDateTime::fromMSecsSinceEpoch(1262304000000); // 2010-01-01
        const auto setTime = [](const QString &p, const QDateTime &time) {
            const qint64 ms = time.toMSecsSinceEpoch();
            // Splits milliseconds into seconds and nanoseconds: 981173106789 becomes 981173106 s
            // and 789,000,000 ns. The same value is used for access and modification time. The
            // split suits times from 1970 on; before that the remainder would be negative.
            const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
            // AT_SYMLINK_NOFOLLOW stamps the link itself. Without it, setting the link's date
            // would overwrite the one just given to its target.
            return utimensat(AT_FDCWD, native(p).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
        };
        QVERIFY(setTime(file, fileTime));
        QVERIFY(setTime(link, linkTime));
        QCOMPARE(fileModificationDate(file), fileTime);
        QCOMPARE(fileModificationDate(fileURL(file)), fileTime);
        QCOMPARE(fileModificationDate(link), linkTime); // the link's own date
        QCOMPARE(fileModificationDate("~/fs/kinds/file"), fileTime);
        QVERIFY(!fileModificationDate(at("kinds/missing")).isValid());

        // The birth time, where recorded, is not the (back-dated) modification time.
        const QDateTime created = fileCreationDate(file);
        // Not every file system records a birth time, so an invalid date is accepted for an
        // existing file. When there is one, it must be later than the back-dated modification
        // time.
        if (created.isValid())
            QVERIFY(created > fileTime);
        QCOMPARE(fileCreationDate(fileURL(file)), created);
        QVERIFY(!fileCreationDate(at("kinds/missing")).isValid());
    }

    // ---- Listings

    void listingKeepsTheFileSystemsOrderAndHiddenEntries()
    {
        const QString folder = freshFolder("list");
        // ".hidden" and "..dots" begin like the "." and ".." entries that a listing leaves out; a
        // filter that looks only at the first characters would drop them.
        for (const char *name : {"b", ".hidden", "a", "Z", "..dots", "c.txt"})
            QVERIFY(writeFile(folder + u'/' + QLatin1String(name), "x"));
        QVERIFY(makeFolder(folder + "/sub"));
        QVERIFY(makeLink("sub", folder + "/link"));

        // Taken from a separate readdir pass, because the order can't be predicted. The comparison
        // holds as long as nothing changes in the folder between the passes. The count that
        // follows, six files, a folder and a link, guards against an expected list that is itself
        // incomplete.
        const QStringList expected = readdirOrder(folder);
        QCOMPARE(expected.size(), 8);
        QCOMPARE(directoryContents(folder), std::optional<QStringList>(expected));
        QCOMPARE(directoryContents(u"~/fs/"_s + QFileInfo(folder).fileName()), std::optional<QStringList>(expected));

        QStringList absolute;
        QList<QUrl> urls;
        for (const QString &name : expected) {
            absolute << folder + u'/' + name;
            urls << QUrl::fromLocalFile(folder + u'/' + name);
        }
        // The trailing separator in the argument must not show up doubled in the results.
        QCOMPARE(directoryContentsAbsolute(folder + "/"), std::optional<QStringList>(absolute));
        QCOMPARE(directoryContents(QUrl::fromLocalFile(folder + "/")), std::optional<QList<QUrl>>(urls));
    }

    void listingOfNoReadableFolderIsNil_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("missing") << at("kinds/missing");
        QTest::newRow("file") << at("kinds/file");
        // A link to a folder is not followed, so the listing is nil even though the target could
        // be read.
        QTest::newRow("link to folder") << at("kinds/linkToFolder");
        QTest::newRow("dangling link") << at("kinds/dangling");
        QTest::newRow("fifo") << at("kinds/fifo");
        QTest::newRow("empty") << "";
    }
    void listingOfNoReadableFolderIsNil()
    {
        QFETCH(QString, item);
        // Six listings in one bounded call. The first check below asks whether the call finished,
        // the second whether its answer was true; dereferencing before the first check would be
        // invalid after a timeout.
        const std::optional<bool> allNil = bounded<bool>([=] {
            return !directoryContents(item) && !directoryContents(fileURL(item)) && !directoryContentsAbsolute(item) &&
                   !directoryContentsRecursive(item) && !directoryContentsRecursiveAbsolute(item) &&
                   directoryContentsRecursive(fileURL(item)).isEmpty();
        });
        QVERIFY2(allNil, "a listing blocked");
        QVERIFY(*allNil);
    }

    void listingOfEmptyFolderIsEmpty()
    {
        const QString folder = at("sizes/empty");
        // An empty folder gives an empty list, which must stay distinct from the nil of a folder
        // that can't be listed.
        QCOMPARE(directoryContents(folder), std::optional<QStringList>(QStringList()));
        QCOMPARE(directoryContents(QUrl::fromLocalFile(folder)), std::optional<QList<QUrl>>(QList<QUrl>()));
        QCOMPARE(directoryContentsRecursive(folder), std::optional<QStringList>(QStringList()));
    }

    void creatingAFolderGivesItsModeToItAlone()
    {
        const QString folder = freshFolder("made");
        // The umask decides the modes of the intermediate folders, so it is fixed: 0777 without
        // 022 is 0755. It applies to the whole process, hence the guard that restores it.
        const mode_t mask = umask(022);
        const auto restoreMask = qScopeGuard([mask] { umask(mask); });
        QString error;
        QVERIFY(createDirectory(folder + "/a/b/private", &error, 0700));
        const auto modeOf = [](const QString &path) {
            // The mask 07777 drops the file type bits from st_mode. On failure the result has all
            // bits set, which equals none of the expected modes.
            struct stat st;
            return ::stat(native(path).constData(), &st) == 0 ? st.st_mode & 07777 : mode_t(~0u);
        };
        QCOMPARE(modeOf(folder + "/a"), mode_t(0755));
        QCOMPARE(modeOf(folder + "/a/b"), mode_t(0755));
        QCOMPARE(modeOf(folder + "/a/b/private"), mode_t(0700));
        // One that is there keeps its mode; a file in the way is an error, told.
        QVERIFY(createDirectory(folder + "/a", &error, 0700));
        QCOMPARE(modeOf(folder + "/a"), mode_t(0755));
        QVERIFY(writeFile(folder + "/file", "f"));
        // The parent is a regular file, so the system reports ENOTDIR, and its message must reach
        // the caller through `error`.
        QVERIFY(!createDirectory(folder + "/file/sub", &error));
        QCOMPARE(error, QString::fromLocal8Bit(strerror(ENOTDIR)));
    }

    void recursiveListing()
    {
        const QString folder = freshFolder("deep-list");
        QVERIFY(writeFile(folder + "/a", "a"));
        QVERIFY(makeFolder(folder + "/s"));
        QVERIFY(writeFile(folder + "/s/f", "f"));
        QVERIFY(writeFile(folder + "/s/.h", "h"));
        QVERIFY(makeFolder(folder + "/s/t"));
        QVERIFY(writeFile(folder + "/s/t/g", "g"));
        // Must appear as the single entry "lk". Following it would add "lk/f" and the rest of "s"
        // a second time.
        QVERIFY(makeLink("s", folder + "/lk"));
        QVERIFY(makeFifo(folder + "/s/p"));
        m_fifos << folder + "/s/p";

        // Three answers are possible: no value if the call timed out, an inner nil if the folder
        // couldn't be listed, and the list itself. They are checked in that order before
        // `**listed` is used.
        const std::optional<std::optional<QStringList>> listed =
            bounded<std::optional<QStringList>>([=] { return directoryContentsRecursive(folder); });
        QVERIFY2(listed, "the listing blocked");
        QVERIFY(*listed);
        const QStringList entries = **listed;
        QStringList sorted = entries;
        sorted.sort();
        QCOMPARE(sorted, (QStringList{"a", "lk", "s", "s/.h", "s/f", "s/p", "s/t", "s/t/g"}));
        // Each folder comes before its contents.
        QVERIFY(entries.indexOf("s") < entries.indexOf("s/f"));
        QVERIFY(entries.indexOf("s/t") < entries.indexOf("s/t/g"));

        QStringList absolute;
        QList<QUrl> urls;
        for (const QString &entry : entries) {
            absolute << folder + u'/' + entry;
            urls << QUrl::fromLocalFile(folder + u'/' + entry);
        }
        // The absolute and URL forms are compared unsorted with the first listing, so all three
        // must deliver the same order. The surplus separators at the end of the argument have to
        // be removed.
        QCOMPARE(directoryContentsRecursiveAbsolute(folder + "//"), std::optional<QStringList>(absolute));
        QCOMPARE(directoryContentsRecursive(QUrl::fromLocalFile(folder)), urls);
    }

    // ---- Contents and new files

    void contentsRead_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        // The length is given explicitly because the data contains a zero byte; taken as a C
        // string it would end after "a".
        const QByteArray binary("a\0b\xff\n", 5);
        QVERIFY(writeFile(at("binary"), binary));
        QVERIFY(writeFile(at("empty-file"), {}));
        QTest::newRow("binary") << at("binary") << std::optional<QByteArray>(binary);
        QTest::newRow("~ path") << "~/fs/binary" << std::optional<QByteArray>(binary);
        QTest::newRow("through a link") << at("kinds/linkToFile")
                                        << std::optional<QByteArray>(readBack(at("kinds/file")));
        // An empty file gives empty data, not nil. Nil is kept for items that can't be read as a
        // file: missing, a folder or a FIFO.
        QTest::newRow("empty file") << at("empty-file") << std::optional<QByteArray>(QByteArray());
        QTest::newRow("missing") << at("kinds/missing") << std::optional<QByteArray>();
        QTest::newRow("folder") << at("kinds/folder") << std::optional<QByteArray>();
        QTest::newRow("fifo") << at("kinds/fifo") << std::optional<QByteArray>();
    }
    void contentsRead()
    {
        QFETCH(QString, item);
        QFETCH(std::optional<QByteArray>, expected);
        const auto read = bounded<std::optional<QByteArray>>([=] { return contents(item); });
        QVERIFY2(read, "reading blocked");
        QCOMPARE(*read, expected);
    }

    void contentsOfLargeFile()
    {
        // 3 MiB plus 17 bytes is an odd size, so a reader working in power-of-two blocks has to
        // handle a partial block at the end.
        QByteArray large(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        // i * 7 alone would repeat every 256 bytes. Adding i / 4099 shifts the pattern by one
        // every 4,099 bytes, so that blocks swapped or repeated by a reader would show in the
        // comparison.
        for (qsizetype i = 0; i < large.size(); ++i)
            large[i] = char(i * 7 + i / 4099);
        const QString file = freshFolder("large") + "/large";
        QVERIFY(writeFile(file, large));
        QCOMPARE(contents(file), std::optional<QByteArray>(large));
        QCOMPARE(fileChecksumSHA(file),
                 QString::fromLatin1(QCryptographicHash::hash(large, QCryptographicHash::Sha1).toHex()));
    }

    void setContentsWritesAtomically()
    {
        const QString folder = freshFolder("write");
        const QString target = folder + "/out.bin";
        setContents(target, QByteArray("first"));
        QCOMPARE(readBack(target), QByteArray("first"));
        // Replaces the content with something longer, and the write after it with nothing, so
        // neither a cut-off nor leftover old bytes can go unnoticed.
        setContents(QUrl::fromLocalFile(target), QByteArray("second, longer"));
        QCOMPARE(readBack(target), QByteArray("second, longer"));
        setContents(u"~/fs/"_s + QFileInfo(folder).fileName() + "/out.bin", QByteArray());
        QCOMPARE(readBack(target), QByteArray());
        QCOMPARE(directoryContents(folder), std::optional<QStringList>(QStringList{"out.bin"})); // no temporary left
    }

    void setContentsLogsFailures()
    {
        const QString folder = freshFolder("write-fail");
        const QString target = folder + "/new";
        // A missing value is refused and logged and no file appears, whereas empty data, as in the
        // test above, writes an empty file.
        setContents(target, std::nullopt);
        QVERIFY(!fileExists(target));
        QVERIFY2(loggedMessages(LogNotice).contains("Error: can not write null data to file " + target),
                 qPrintable(loggedMessages(LogNotice).join('\n')));

        const QString unreachable = folder + "/missing-folder/file";
        setContents(unreachable, QByteArray("abc"));
        QVERIFY(!fileExists(unreachable));
        // "data: 3" is the byte count of "abc". The system's error text after it varies, so only
        // the start and the closing parenthesis are fixed.
        const QString prefix = "Error: writing data to file has failed (file: " + unreachable + " data: 3 error: ";
        bool found = false;
        // The extra 1 stands for the closing parenthesis: the message must be longer than prefix
        // and parenthesis together, so an empty error text fails.
        for (const QString &message : loggedMessages(LogNotice))
            found =
                found || (message.startsWith(prefix) && message.endsWith(u')') && message.size() > prefix.size() + 1);
        QVERIFY2(found, qPrintable(loggedMessages(LogNotice).join('\n')));

        setContents(QUrl::fromLocalFile(target), std::nullopt);
        QVERIFY(!fileExists(target));
    }

    void uniqueNames_data()
    {
        QTest::addColumn<QStringList>("existing"); // "name" makes a file, "name>target" a link, "name/" a folder
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << "a.txt"
                              << "a.txt";
        QTest::newRow("taken") << QStringList{"a.txt"} << "a.txt"
                               << "a-0.txt";
        QTest::newRow("first two taken") << QStringList{"a.txt", "a-0.txt"} << "a.txt"
                                         << "a-1.txt";
        // The lowest free number wins, not the one after the highest in use: with "a-1.txt" taken,
        // "a-0.txt" is still chosen.
        QTest::newRow("gap reused") << QStringList{"a.txt", "a-1.txt"} << "a.txt"
                                    << "a-0.txt";
        // Without an extension the separating dot is still written, which gives "notes-0.". The
        // dot of a folder name and the leading dot of a hidden name don't start an extension, so
        // those rows end the same way.
        QTest::newRow("no extension") << QStringList{"notes"} << "notes"
                                      << "notes-0.";
        QTest::newRow("dot in folder only") << QStringList{"dir.d/", "dir.d/notes"} << "dir.d/notes"
                                            << "dir.d/notes-0.";
        QTest::newRow("hidden name") << QStringList{".profile"} << ".profile"
                                     << ".profile-0.";
        // Only the part after the last dot counts as the extension, so the number lands between
        // "tar" and "gz".
        QTest::newRow("two extensions") << QStringList{"x.tar.gz"} << "x.tar.gz"
                                        << "x.tar-0.gz";
        // A dangling link takes up its name although fileExists answers false for it; writing to
        // that name would go through the link.
        QTest::newRow("dangling link taken") << QStringList{"a.txt>nowhere"} << "a.txt"
                                             << "a-0.txt";
        QTest::newRow("folder") << QStringList{"f.d/"} << "f.d"
                                << "f-0.d";
        QTest::newRow("folder with separator") << QStringList{"f.d/"} << "f.d/"
                                               << "f-0.d";
    }
    void uniqueNames()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString folder = freshFolder("unique");
        for (const QString &entry : existing) {
            // Entries are created in list order, so a folder has to come before the files inside
            // it, as "dir.d/" does before "dir.d/notes".
            if (entry.endsWith(u'/'))
                QVERIFY(makeFolder(folder + u'/' + entry.chopped(1)));
            else if (entry.contains(u'>'))
                QVERIFY(makeLink(entry.section(u'>', 1), folder + u'/' + entry.section(u'>', 0, 0)));
            else
                QVERIFY(writeFile(folder + u'/' + entry, "x"));
        }
        QCOMPARE(uniqueFile(folder + u'/' + input), folder + u'/' + expected);
        QCOMPARE(uniqueFile(QUrl::fromLocalFile(folder + u'/' + input)).toLocalFile(),
                 QUrl::fromLocalFile(folder + u'/' + expected).toLocalFile());
    }

    void writeablePaths()
    {
        const QString folder = freshFolder("writeable");
        QVERIFY(isWriteablePath(folder + "/new"));
        QVERIFY(isWriteablePath(QUrl::fromLocalFile(folder + "/new")));
        QVERIFY(isWriteablePath(u"~/fs/"_s + QFileInfo(folder).fileName() + "/new"));
        QCOMPARE(directoryContents(folder), std::optional<QStringList>(QStringList())); // nothing left behind

        QVERIFY(writeFile(folder + "/existing", "keep me"));
        // The question is whether a new item can be created at this path, so an existing file
        // gives false, however writable it is. The probe must also leave its content alone.
        QVERIFY(!isWriteablePath(folder + "/existing"));
        QCOMPARE(readBack(folder + "/existing"), QByteArray("keep me"));

        QVERIFY(makeLink("target", folder + "/dangling"));
        // Opening the link for creation would make its missing target. The checks below show that
        // the link is still there and that no "target" appeared.
        QVERIFY(!isWriteablePath(folder + "/dangling"));
        QVERIFY(fileIsSymlink(folder + "/dangling"));
        QVERIFY(!fileExists(folder + "/target"));

        QVERIFY(!isWriteablePath(folder + "/missing-folder/new"));
        QVERIFY(!isWriteablePath(folder + "/existing/below-a-file"));
        QVERIFY(!isWriteablePath(QString()));
    }

    void fileHeaders_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<quint64>("count");
        QTest::addColumn<std::optional<QByteArray>>("expected");
        QVERIFY(writeFile(at("abc"), "abc"));
        QVERIFY(writeFile(at("nothing"), {}));
        QTest::newRow("shorter than asked") << at("abc") << 8ULL << std::optional<QByteArray>("abc");
        QTest::newRow("prefix") << at("abc") << 2ULL << std::optional<QByteArray>("ab");
        QTest::newRow("exact") << at("abc") << 3ULL << std::optional<QByteArray>("abc");
        // quint64(-1) is the largest possible count, 2^64 - 1. The answer must stop at the three
        // bytes the file has.
        QTest::newRow("huge count") << at("abc") << quint64(-1) << std::optional<QByteArray>("abc");
        // Asking for no bytes gives nil, and so does an empty file in the next row. This differs
        // from contents(), where an empty file gives empty data.
        QTest::newRow("count 0") << at("abc") << 0ULL << std::optional<QByteArray>();
        QTest::newRow("empty file") << at("nothing") << 8ULL << std::optional<QByteArray>();
        QTest::newRow("missing") << at("kinds/missing") << 8ULL << std::optional<QByteArray>();
        QTest::newRow("folder") << at("kinds/folder") << 8ULL << std::optional<QByteArray>();
        QTest::newRow("fifo") << at("kinds/fifo") << 8ULL << std::optional<QByteArray>();
    }
    void fileHeaders()
    {
        QFETCH(QString, item);
        QFETCH(quint64, count);
        QFETCH(std::optional<QByteArray>, expected);
        const auto header = bounded<std::optional<QByteArray>>([=] { return readFileHeader(fileURL(item), count); });
        QVERIFY2(header, "reading blocked");
        QCOMPARE(*header, expected);
        // The path form runs without a time limit, but is reached only after the URL form has
        // returned in time and given the right answer.
        QCOMPARE(readFileHeader(item, count), expected);
    }

    void checksums_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("expected");
        QVERIFY(writeFile(at("abc-sum"), "abc"));
        // The published SHA-1 test value for the three bytes "abc".
        QTest::newRow("abc") << at("abc-sum") << "a9993e364706816aba3e25717850c26c9cd0d89d";
        QTest::newRow("missing") << at("kinds/missing") << "NoFile";
        // The checksum follows links, so one without a target counts as a missing file.
        QTest::newRow("dangling link") << at("kinds/dangling") << "NoFile";
        QTest::newRow("folder") << at("kinds/folder") << kSha1OfNothing;
        QTest::newRow("fifo") << at("kinds/fifo") << kSha1OfNothing;
        QTest::newRow("~ path") << "~/fs/abc-sum"
                                << "a9993e364706816aba3e25717850c26c9cd0d89d";
    }
    void checksums()
    {
        QFETCH(QString, item);
        QFETCH(QString, expected);
        const auto sum = bounded<QString>([=] { return fileChecksumSHA(fileURL(item)); });
        QVERIFY2(sum, "the checksum blocked");
        QCOMPARE(*sum, expected);
        QCOMPARE(fileChecksumSHA(item), expected);
    }
};

// The class is defined in this source file and not in a header, so the meta-object code generated
// for Q_OBJECT has to be included here, after the class.
ASHVAULT_TEST_MAIN(TestFileSystem)
#include "tst_filesystem.moc"
