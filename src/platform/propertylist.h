#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <optional>

// XML property lists. Values: QString, qint64 (<integer>), double (<real>), bool,
// QDateTime (<date>, UTC, second precision), QByteArray (<data>), QVariantList
// (<array>), QVariantMap (<dict>). Other integer types are written as <integer>.
//
// Text that XML 1.0 cannot carry (control characters other than tab, line feed and
// carriage return; lone surrogates; U+FFFE, U+FFFF) is written as U+FFFD, so the
// writer never produces a file its own reader rejects.
QByteArray propertyListXMLData(const QVariant &value);
// nullopt on malformed input; *error (if given) receives a description.
std::optional<QVariant> propertyListFromData(const QByteArray &data, QString *error = nullptr);
