// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The real binary, killed by SIGSEGV, leaves a crash report; the next start offers it,
// and "Never" stops the offer for good.
#include "apprunner.h"
#include "logring.h"
#include "testmain.h"
#include "virtualdisplay.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <csignal>

namespace {
QString crashFolder() { return qEnvironmentVariable("XDG_STATE_HOME") + "/DiagnosticReports"; }

QStringList reports() { return QDir(crashFolder()).entryList({"Ashvault*.crash"}, QDir::Files, QDir::Name); }

// The start has got past the crash check once the usage count it stores reaches `count`.
bool launched(qint64 count) { return AppRunner::readPrefs().value("lumakit_usages").toLongLong() >= count; }

bool offered(const QVariantMap &prefs)
{
    const QStringList alerts = loggedMessages(3, prefs);
    return std::any_of(alerts.begin(), alerts.end(), [](const QString &line) {
        return line.contains("Ashvault Crash Report") && line.contains("It seems like Ashvault has crashed recently.");
    });
}
} // namespace

class TestCrashReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void crashIsReportedAndNeverStopsTheOffer()
    {
        if (!haveTool("Xvfb") || !haveTool("xdotool"))
            QSKIP("needs Xvfb and xdotool (Debian packages xvfb, xdotool)");
        {
            AppRunner app;
            app.start();
            QTRY_VERIFY_WITH_TIMEOUT(launched(1), 30000);
            ::kill(pid_t(app.process().processId()), SIGSEGV);
            QVERIFY(app.process().waitForFinished(20000));
            QCOMPARE(app.process().exitStatus(), QProcess::CrashExit);
        }
        QCOMPARE(reports().size(), 1);
        QFile report(crashFolder() + "/" + reports().first());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        QVERIFY2(text.contains("Crashed Thread:") && text.contains("SIGSEGV"), text.constData());
        QVERIFY2(text.contains("Identifier:            io.ashvault.Ashvault\nVersion:               "),
                 text.constData());
        // The main thread's backtrace: past the signal's return trampoline comes the frame it
        // was in when the signal came, with its module and offset, and main is named. That frame
        // itself may be a library's internal function without an exported name (the signal can
        // land inside fontconfig's memcpy while fonts load), so its name is not required.
        const QStringList frames = QString::fromUtf8(text).section("Crashed:\n", 1).split('\n');
        qsizetype trampoline = 0;
        while (trampoline < frames.size() && !frames.at(trampoline).contains("libc.so.6(+0x"))
            ++trampoline;
        QVERIFY2(trampoline < frames.size(), text.constData());
        QVERIFY2(QRegularExpression(R"(^/\S+\(\w*\+0x[0-9a-f]+\)\[0x[0-9a-f]+\]$)")
                     .match(frames.value(trampoline + 1))
                     .hasMatch(),
                 text.constData());
        QVERIFY2(text.contains("/bin/ashvault(main+"), text.constData());

        // The next start, on a display of its own so the offer is a real window.
        VirtualDisplay display;
        QVERIFY(!display.display().isEmpty());
        QProcessEnvironment environment = display.environment();
        const auto x = [&environment](const QStringList &arguments) {
            return QString::fromUtf8(runProcess("xdotool", arguments, environment, 20000).out).trimmed();
        };
        {
            AppRunner app;
            app.process().setProcessEnvironment(environment);
            app.start();
            QTRY_VERIFY_WITH_TIMEOUT(offered(AppRunner::readPrefs()), 30000);
            QString alert;
            QTRY_VERIFY_WITH_TIMEOUT(
                !(alert = x({"search", "--onlyvisible", "--class", "Ashvault"}).section('\n', 0, 0)).isEmpty(), 30000);
            // From the default button "Send" the keyboard moves on to "Never"; Cancel stands at
            // the end, never between two actions.
            x({"windowactivate", "--sync", alert});
            x({"key", "--window", alert, "Tab", "space"});
            QTRY_COMPARE_WITH_TIMEOUT(AppRunner::readPrefs().value("Lumakit_nevercheckcrashes").toInt(), 1, 30000);
            QTRY_VERIFY_WITH_TIMEOUT(launched(2), 30000);
            QCOMPARE(app.terminate(), 0);
        }

        // A newer crash is not offered any more.
        QVERIFY(QFile::copy(report.fileName(), crashFolder() + "/Ashvault_later.crash"));
        {
            QVariantMap prefs = AppRunner::readPrefs();
            for (int slot = 0; slot < kLogRingSlots; ++slot)
                prefs.remove(logRingKey(3, slot));
            AppRunner::writePrefs(prefs);
            AppRunner app;
            app.start();
            QTRY_VERIFY_WITH_TIMEOUT(launched(3), 30000);
            QCOMPARE(app.terminate(), 0);
            QVERIFY(!offered(AppRunner::readPrefs()));
        }
    }
};

ASHVAULT_TEST_MAIN(TestCrashReport)
#include "tst_crashreport.moc"
