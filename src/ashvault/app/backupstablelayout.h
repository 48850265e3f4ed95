// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class BackupsTableModel;
class QTableView;

// Gives the backups table its model and its look: whole rows selected, fixed row
// heights and column widths from the longest texts the columns show (never from their
// rows, so thousands of backups cost nothing to lay out), a name column that follows
// the window's width until the user drags it, the newest first and sorting by a header click.
void layOutBackupsTable(QTableView *table, BackupsTableModel *model);
