// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

// An image of the application's resources by name: ":/icons/<name>.svg" (compiled in),
// then "<resources>/icons/<name>.svg" (installed beside the program). A name found in
// neither is logged as an error and gives a null icon.
QIcon namedImage(const QString &name);

// A one-colour icon (only its shape counts) drawn in the application palette's colour
// for `role` at the moment it is painted, so it stays legible on a light or a dark
// palette and follows a switch between them. Disabled and selected states take the
// palette's disabled and highlighted-text colours.
QIcon paletteTintedIcon(const QIcon &shape, QPalette::ColorRole role = QPalette::ButtonText);

// The desktop icon theme's icon of that name for a toolbar or a label: its one-colour
// form ("<name>-symbolic"), tinted to the palette, where the theme has one (themes draw
// those in one fixed dark colour); else its full-colour form; else the fallback as given.
QIcon themedIcon(const QString &name, const QIcon &fallback);
