// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "binaryreading.h"

#include <QIODevice>

#include <cstring>

namespace {

// Up to four bytes, copied into zeroed storage as the machine lays them out.
template <typename T> T readFourBytes(QIODevice &handle)
{
    static_assert(sizeof(T) == 4);
    char bytes[4] = {};
    const qint64 got = handle.read(bytes, 4);
    if (got < 4)
        std::memset(bytes + qMax<qint64>(got, 0), 0, size_t(4 - qMax<qint64>(got, 0)));
    T value;
    std::memcpy(&value, bytes, 4);
    return value;
}

} // namespace

qint32 readInt(QIODevice &handle) { return readFourBytes<qint32>(handle); }

float readFloat(QIODevice &handle) { return readFourBytes<float>(handle); }
