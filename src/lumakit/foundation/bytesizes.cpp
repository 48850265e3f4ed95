// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "bytesizes.h"

#include <QCoreApplication>

#include <array>
#include <cmath>

QString formattedByteSize(qint64 bytes, const QLocale &locale)
{
    constexpr double kStep = 1024.0;
    if (bytes < qint64(kStep)) {
        const qint64 count = qMax<qint64>(bytes, 0);
        // The count in the given locale's digits; its plural form picked by the catalogue.
        return QCoreApplication::translate("ByteSize", "%1 byte(s)", nullptr, int(count)).arg(locale.toString(count));
    }
    const std::array units{
        QCoreApplication::translate("ByteSize", "%1 KiB"), QCoreApplication::translate("ByteSize", "%1 MiB"),
        QCoreApplication::translate("ByteSize", "%1 GiB"), QCoreApplication::translate("ByteSize", "%1 TiB"),
        QCoreApplication::translate("ByteSize", "%1 PiB"), QCoreApplication::translate("ByteSize", "%1 EiB")};
    double value = double(bytes) / kStep;
    std::size_t unit = 0;
    // Decided on the rounded figure, so 1,048,575 bytes read "1.0 MiB", never "1024.0 KiB".
    while (unit + 1 < units.size() && std::round(value * 10.0) / 10.0 >= kStep) {
        value /= kStep;
        ++unit;
    }
    return units.at(unit).arg(locale.toString(value, 'f', 1));
}
