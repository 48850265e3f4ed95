#pragma once

#include <QString>

// What a counted progress sheet says of a batch: items done of all, and bytes done of
// all where the total is known (0: not known yet).
struct BatchProgress
{
    qsizetype done = 0;
    qsizetype total = 0;
    quint64 bytesDone = 0;
    quint64 bytesTotal = 0;

    // "3 of 50 – 12.00 MB of 456.78 MB", or "3 of 50" without a byte total.
    QString text() const;
    // 0 to 100: by bytes where their total is known, else by items.
    double percent() const;
};
