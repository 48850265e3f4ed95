// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "colors.h"

#include <algorithm>
#include <cmath>

namespace {
// Builds colours from floating-point components: makeColor255() divides by 255 and hands on to
// makeColor(), which clamps each value, so 300 becomes about 1.18 and then 1. NaN is caught first
// because clamp's comparisons would let it through.
double clampedComponent(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}
} // namespace

QColor makeColor(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(clampedComponent(red)), float(clampedComponent(green)), float(clampedComponent(blue)),
                            float(clampedComponent(alpha)));
}

QColor makeColor255(double red, double green, double blue, double alpha)
{
    return makeColor(red / 255.0, green / 255.0, blue / 255.0, alpha / 255.0);
}
