// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

// A size as people read it, one convention for every size the program shows: whole
// bytes below 1 KiB ("1 byte", "23 bytes"), above that one decimal of the largest binary
// unit that keeps the number below 1024 ("2.4 MiB" for 2,500,000 bytes, "3.4 GiB"), with
// the locale's decimal sign. The limits in the settings are whole MiB, the same units.
// Negative counts read as 0 bytes.
QString formattedByteSize(qint64 bytes, const QLocale &locale = QLocale());
