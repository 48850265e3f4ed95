// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLatin1StringView>

// A fixed run of letters and digits that never occurs in real input. It stands in
// for "+" while a URL query passes through query encoding, and tags the occurrences
// found by multiple replacement. Letters and digits only, so query encoding leaves it
// untouched.
inline constexpr QLatin1StringView kPlusPlaceholder("Q7vXk2Rz9TmW4bLp");
static_assert(kPlusPlaceholder.size() == 16);
static_assert([] {
    for (char c : kPlusPlaceholder)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    return true;
}());
