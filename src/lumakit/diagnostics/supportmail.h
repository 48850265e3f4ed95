#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

// Support requests and problem reports are never sent by the application: it composes
// a mail link and hands it to the user's mail program.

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

// Composes and opens the support-request mail. A null text is the placeholder; an
// empty one stays empty.
void sendSupportRequestMail(const QString &text);
// Opens web destination 1 to 6 (two mails, the home page, three store or download
// pages); anything else, or an absent page, opens nothing.
void openURL(quint8 destination);
// The problem-report mail link for a title and details, fatal or not; empty without a
// problem-report address.
QUrl problemReportLink(const QString &title, const QString &details, bool fatal);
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
