// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Building URLs and percent-encoding texts for them. Nothing here touches the network.

// The long form: every part may be null (left out). A "+" in the query always arrives
// as %2B, never as a bare plus; every other character is encoded by the query rules,
// "%" included, so a query handed in already percent-encoded is encoded a second time
// (%20 becomes %2520). An empty URL when the parts do not form a valid one.
QUrl URLWithHost(const QString &host, const QString &path, const QString &query, const QString &user,
                 const QString &password, const QString &fragment, const QString &scheme, std::optional<int> port);
// The same with scheme "https" and no user, password, fragment or port.
QUrl URLWithHost(const QString &host, const QString &path, const QString &query);

// Percent-encodes what may not stand in a URL query: ASCII letters and digits and
// !$&'()*+,-./:;=?@_~ stay; everything else becomes the percent form of its UTF-8 bytes.
QString escaped(const QString &text);
// Percent-encodes everything but letters, marks and digits of any script.
QString encoded(const QString &text);
// Removes percent encoding; nullopt for an invalid percent sequence or bytes that are
// not UTF-8.
std::optional<QString> unescaped(const QString &text);

// Hands the URL to the desktop's handler (through the workspace's opener); the
// outcome is not examined.
void open(const QUrl &url);
