// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// scripts/spdx-headers.sh on a small tree of its own: the header in each file kind's own
// comment syntax, after what must stay first; files with licence data left alone; a second
// run changes nothing; reuse accepts the result; what it cannot do is named.
#include "testmain.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {
// Spelt in pieces, so that reuse does not read this file's texts as its licence data.
const QByteArray kCopyright = QByteArray("SPDX-") + "FileCopyrightText: 2026 The Ashvault developers";
const QByteArray kLicence = QByteArray("SPDX-") + "License-Identifier: GPL-3.0-or-later";

QByteArray lines(const char *prefix, const char *suffix = "")
{
    return prefix + kCopyright + suffix + '\n' + prefix + kLicence + suffix + '\n';
}

// An unreadable file yields a marker text instead of nothing, so it cannot pass for an empty file
// and a failed comparison shows the reason.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// One file of the tree: its path from the root, its content before the script runs and the content
// expected afterwards.
struct Case
{
    const char *path;
    QByteArray before;
    QByteArray after;
};

// The length is given because the data ends in NUL bytes, at which a plain C string would stop.
const QByteArray kPicture("\x89PNG\r\n\x1a\n\0\0", 10);

QList<Case> cases()
{
    const QByteArray markup = "<!--\n" + lines("") + "-->\n";
    return {
        {"src/a.cpp", "#include <x>\n", lines("// ") + "\n#include <x>\n"},
        {"src/a.h", "\n#pragma once\n", lines("// ") + "\n#pragma once\n"},
        {"CMakeLists.txt", "project(x)\n", lines("# ") + "\nproject(x)\n"},
        {"scripts/run.sh", "#!/bin/sh\necho hi\n", "#!/bin/sh\n" + lines("# ") + "\necho hi\n"},
        {"tools/convert", "#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\nprint()\n",
         "#!/usr/bin/env python3\n# -*- coding: utf-8 -*-\n" + lines("# ") + "\nprint()\n"},
        {"resources/Info.plist.in", "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"x\" \"y\">\n<plist/>\n",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE plist PUBLIC \"x\" \"y\">\n" + markup + "<plist/>\n"},
        {"resources/help/index.html", "<!DOCTYPE html>\n<html></html>\n",
         "<!DOCTYPE html>\n" + markup + "<html></html>\n"},
        {"src/icons.qrc", "<RCC/>\n", markup + "<RCC/>\n"},
        {"README.md", "# Title\n", markup + "# Title\n"},
        {"resources/help/help.css", "body {}\n", "/*\n" + lines(" * ") + " */\n\nbody {}\n"},
        {"resources/tool.1", ".TH TOOL 1\n", lines(".\\\" ") + ".TH TOOL 1\n"},
        {"resources/tool.service", "[Unit]\n", lines("# ") + "\n[Unit]\n"},
        {".clang-format", "IndentWidth: 4\n", lines("# ") + "\nIndentWidth: 4\n"},
        // Licence data of its own, or in .reuse/dep5: left as it is.
        {"src/b.cpp", lines("/* ", " */") + "int b;\n", lines("/* ", " */") + "int b;\n"},
        {"resources/icon.png", kPicture, kPicture},
    };
}
} // namespace

// The tests share one tree and run in the order of their declaration. initTestCase fills the tree
// and runs the script once, and the tests after it look at that result. The last test adds files
// that make the script fail, so a test that expects a successful run must come before it.
class TestSpdxHeaders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_tree.isValid());
        for (const Case &item : cases())
            write(item.path, item.before);
        write(".reuse/dep5", "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n\n"
                             "Files: *.png\nCopyright: 2026 The Ashvault developers\nLicense: GPL-3.0-or-later\n");
        // reuse wants the text of each licence in use under LICENSES, so the tree needs its own
        // copy for the lint test.
        write("LICENSES/GPL-3.0-or-later.txt", readAll(ASHVAULT_SOURCE_DIR "/LICENSES/GPL-3.0-or-later.txt"));
        // script() runs this copy, not the one in the source folder.
        write("scripts/spdx-headers.sh", readAll(ASHVAULT_SOURCE_DIR "/scripts/spdx-headers.sh"));
        // Set before the script's run, so that aScriptStaysExecutable can tell whether rewriting
        // the file kept its mode.
        QVERIFY(QFile::setPermissions(path("scripts/run.sh"), QFile::permissions(path("scripts/run.sh")) |
                                                                  QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther));
        QCOMPARE(git({"init", "-q"}).exitCode, 0);
        // Staging is enough here; without a commit, git needs no user name or mail address.
        QCOMPARE(git({"add", "-A"}).exitCode, 0);

        const ProcessResult run = script();
        QVERIFY2(run.exitCode == 0, run.out + run.err);
        QVERIFY2(run.out.contains("header added: src/a.cpp"), run.out);
        // Files that already have licence data must not even be mentioned in the output.
        QVERIFY2(!run.out.contains("src/b.cpp") && !run.out.contains("icon.png"), run.out);
    }

    void eachFileKindGetsTheHeaderInItsOwnSyntax_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("expected");
        for (const Case &item : cases())
            QTest::newRow(item.path) << QString::fromLatin1(item.path) << item.after;
    }
    // Only compares: the files were changed by the run in initTestCase.
    void eachFileKindGetsTheHeaderInItsOwnSyntax()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, expected);
        QCOMPARE(readAll(path(file)), expected);
    }

    void aScriptStaysExecutable() { QVERIFY(QFileInfo(path("scripts/run.sh")).isExecutable()); }

    void aSecondRunChangesNothing()
    {
        const ProcessResult again = script();
        QVERIFY2(again.exitCode == 0, again.err);
        // An added header is reported on the output, so silence here means that none was added.
        QCOMPARE(again.out, QByteArray());
        for (const Case &item : cases())
            QCOMPARE(readAll(path(item.path)), item.after);
    }

    void reuseAcceptsTheTree()
    {
        if (QStandardPaths::findExecutable("reuse").isEmpty())
            QSKIP("reuse is not installed (Debian package reuse)");
        // Works on the tree as the first run left it, before the last test adds files that have no
        // full header.
        const ProcessResult lint = script({"--check"});
        QVERIFY2(lint.exitCode == 0, lint.out + lint.err);
    }

    // Neither a file of no known kind nor one with half a header (a stranger's licence, say)
    // is guessed at: both are named, left as they are, and the run fails.
    void whatItCannotDoIsNamedAndFails()
    {
        write("data/table.bin", "rows\n");
        const QByteArray stranger = "// " + QByteArray("SPDX-") + "License-Identifier: MIT\nint d;\n";
        write("third/d.cpp", stranger);
        write("src/c.cpp", "int c;\n");
        QCOMPARE(git({"add", "-A"}).exitCode, 0);
        const ProcessResult run = script();
        // The exact code matters: bash ends with 127 when it cannot find the script, and that must
        // not count as the expected failure.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("data/table.bin") && run.err.contains("third/d.cpp"), run.err);
        QCOMPARE(readAll(path("data/table.bin")), QByteArray("rows\n"));
        QCOMPARE(readAll(path("third/d.cpp")), stranger);
        // The others are still done.
        QCOMPARE(readAll(path("src/c.cpp")), lines("// ") + "\nint c;\n");
    }

private:
    QString path(const QString &file) const { return m_tree.filePath(file); }
    // Makes the parent folders as needed and replaces an existing file. A failed check returns
    // from this helper alone; the test is marked as failed, but its caller goes on.
    void write(const QString &file, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path(file)).absolutePath());
        QFile out(path(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write(content), content.size());
    }
    ProcessResult git(const QStringList &arguments)
    {
        return runProcess("git", QStringList{"-C", m_tree.path()} + arguments);
    }
    // Started through bash because write() gives the copied script no execute permission.
    ProcessResult script(const QStringList &arguments = {})
    {
        return runProcess("bash", QStringList{path("scripts/spdx-headers.sh")} + arguments);
    }

    QTemporaryDir m_tree;
};

ASHVAULT_TEST_MAIN(TestSpdxHeaders)
#include "tst_spdxheaders.moc"
