// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <functional>

// Window layouts loaded by name, the way an application asks for "MainWindow" or
// "StatusMenu". Each layout registers a loader that builds its objects with the given
// owner (which the loader fills, e.g. the owner's window and view properties) and
// answers the top-level object it made, or nullptr.
using InterfaceLoader = std::function<QObject *(QObject *owner)>;

void registerInterfaceFile(const QString &name, InterfaceLoader loader);
bool hasInterfaceFile(const QString &name);
// nullptr when no layout of that name is registered or its loader made nothing.
QObject *loadInterfaceFile(const QString &name, QObject *owner);
