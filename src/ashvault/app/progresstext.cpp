/*
 * Turns a batch's counters into a line of text and a percentage, both going by bytes once the byte
 * total is known and capping the bytes done at that total.
 */
#include "progresstext.h"

#include <ashvault/engine/keys.h>
#include <lumakit/foundation/makestring.h>

#include <QCoreApplication>

#include <algorithm>

QString BatchProgress::text() const
{
    const QString items = QCoreApplication::translate("BatchProgress", "%1 of %2").arg(done).arg(total);
    if (bytesTotal == 0)
        return items;
    const auto megabytes = [](quint64 bytes) {
        return makeString(QStringLiteral("%.2f MB"), double(bytes) / double(kBytesPerMebibyte));
    };
    return QCoreApplication::translate("BatchProgress", "%1 \u2013 %2 of %3")
        .arg(items, megabytes(std::min(bytesDone, bytesTotal)), megabytes(bytesTotal));
}

double BatchProgress::percent() const
{
    if (bytesTotal > 0)
        return 100.0 * double(std::min(bytesDone, bytesTotal)) / double(bytesTotal);
    // 3 of 50 items give 6.0; an empty batch gives 0.0 instead of dividing by zero.
    return total > 0 ? 100.0 * double(std::min(done, total)) / double(total) : 0.0;
}
