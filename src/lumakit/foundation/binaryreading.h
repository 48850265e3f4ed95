// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtGlobal>

class QIODevice;

// The next four bytes of the device in the machine's byte order; when fewer remain,
// the missing high-order bytes are 0.
qint32 readInt(QIODevice &handle);
// The same four bytes as an IEEE 754 single.
float readFloat(QIODevice &handle);
