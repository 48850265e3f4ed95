// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>

// An sRGB colour; each component is clamped to 0…1 (NaN counts as 0).
QColor makeColor(double red, double green, double blue, double alpha);
// The same with every component, alpha included, in 0…255.
QColor makeColor255(double red, double green, double blue, double alpha);
