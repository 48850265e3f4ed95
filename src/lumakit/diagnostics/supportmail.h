// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Support requests and problem reports are never sent by the application: it writes
// the report to a file in the user's state folder and hands the user's mail program a
// short mail that names the file (attached where the program can), so no report
// depends on how long a mail link or a program argument may be. When no mail program
// takes it, an alert says so and offers to show the file.

// 40 hexadecimal digits of the executable's SHA-1, or "NoFile".
QString appChecksumSHA();
// The executable's first 10 digits, then a blank and the first 10 of each private
// shared library (lib/NAME/, listing order), each file once: links are not followed.
// Reads every library: not for the main thread.
QString appChecksumIncludingFrameworksSHA();
// Crash reports of this application: the user's crash folder, then the system's; names
// beginning with the application's name (case and accents aside) and ending ".crash".
QStringList appCrashLogFilenames();
// Their texts, each cut at its first "/System/Library/"; unreadable ones left out.
QStringList appCrashLogs();

// Where support requests go: the feedback address, else the problem-report one; empty
// when neither is configured, and then no support request is offered.
QString feedbackAddress();
// Composes and hands over the support request. A null text is the placeholder; an
// empty one stays empty. Main thread; the report is made and handed over in the
// background. Crash logs that went along are marked sent only once a mail program
// took it.
void sendSupportRequestMail(const QString &text);
// Opens web destination 1 to 6 (two mails, the home page, three store or download
// pages); anything else, or an absent page, opens nothing.
void openURL(quint8 destination);
// A report as it goes out: the whole text for the file, and the head the mail itself
// shows beside the file's name.
struct ReportMail
{
    QString recipient;
    QString subject;
    QString head;
    QString body;
};
// The problem report for a title and details, fatal or not; no recipient without a
// problem-report address. Reads the settings and crash logs: not for the main thread.
ReportMail problemReport(const QString &title, const QString &details, bool fatal);
// Sends it. In the background; a fatal one on the calling thread, since the process
// ends right after. Nothing without a problem-report address.
void sendProblemReport(const QString &title, const QString &details, bool fatal);

struct ReportDelivery
{
    QString recipient;
    QString reportPath; // empty when the file could not be written
    bool opened = false;
};
// The folder of the report files: $XDG_STATE_HOME/NAME/Reports.
QString reportFolder();
// Writes a report file there (owner-only) named after the subject and the time; its
// path, or nullopt (logged) when it cannot be written.
std::optional<QString> writeReport(const QString &subject, const QString &report);
// Writes the report and hands the mail program the short mail; waits for its verdict,
// so not for the main thread.
ReportDelivery deliverReport(const QString &recipient, const QString &subject, const QString &head,
                             const QString &report);
// Tells the user that no mail program took the report (or that it could not be
// saved) and offers to show the file. Main thread.
void reportNotDelivered(const ReportDelivery &delivery);
// Shows the report file selected in the file manager.
void showReportFile(const QString &path);
// A mail link whose subject and body arrive exactly as given: each is percent-encoded
// on its own, "&", "=", "?", "+" and "#" included, so no text can cut the link short.
QUrl mailLink(const QString &recipient, const QString &subject, const QString &body);

// The text, or the empty text for a null one: mails show an absent part as nothing,
// where formatting would write "(null)".
inline QString orEmpty(const QString &text) { return text.isNull() ? QStringLiteral("") : text; }

// The application's name in mail subjects: the delegate's customSupportRequestAppName
// when it has one.
QString supportMailAppName();

// The application delegate, asked at run time for its optional hooks (invokable
// methods taking nothing and answering text): customSupportRequestPreferences,
// customSupportRequestText, customSupportRequestAppName. Not owned.
void setSupportDelegate(QObject *delegate);
// Whether the preferences go with a support request (the Alt key held). The widget
// layer installs the keyboard's answer; without it, never.
void setPreferencesKeyProbe(std::function<bool()> probe);
