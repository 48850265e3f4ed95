// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Lets server logging post its reports over HTTP. A program that links the network
// layer installs it at start; without it, events are dropped.
void installServerLoggingTransport();
