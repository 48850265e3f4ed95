// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "backupstablelayout.h"

#include "backupstablemodel.h"

#include <QDateTime>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLocale>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTableView>

#include <algorithm>

namespace {
// The name column's width follows the table's: a wider window shows more of each name,
// not only more of its location, whose header stays whole (in every language). Once the
// user drags the column, it stays as dragged.
class NameColumnSizer final : public QObject
{
public:
    NameColumnSizer(QTableView *table, int narrowest) : QObject(table), m_table(table), m_narrowest(narrowest)
    {
        table->viewport()->installEventFilter(this);
        connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
            if (section == BackupsTableModel::NameColumn && !m_sizing)
                m_dragged = true;
        });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && !m_dragged)
            fit();
        return false;
    }

private:
    void fit()
    {
        QHeaderView *header = m_table->horizontalHeader();
        const int fixed =
            header->sectionSize(BackupsTableModel::DeletedColumn) + header->sectionSize(BackupsTableModel::SizeColumn);
        // Two fifths of what the name and the location share, as long as the location keeps
        // room for its header, and never less than at first.
        const int shared = m_table->viewport()->width() - fixed;
        const int trash = header->isSectionHidden(BackupsTableModel::TrashColumn)
                              ? 0
                              : header->sectionSize(BackupsTableModel::TrashColumn);
        const int roomLeft = shared - trash - header->sectionSizeHint(BackupsTableModel::LocationColumn);
        const QScopedValueRollback sizing(m_sizing, true);
        header->resizeSection(BackupsTableModel::NameColumn, std::max(m_narrowest, std::min(shared * 2 / 5, roomLeft)));
    }

    QTableView *m_table;
    int m_narrowest;
    bool m_sizing = false;
    bool m_dragged = false;
};

// The context menu from the keyboard (the Menu key, Shift+F10) opens at the current row,
// not in the middle of the table.
class KeyboardContextMenu final : public QObject
{
public:
    explicit KeyboardContextMenu(QTableView *table) : QObject(table), m_table(table)
    {
        table->installEventFilter(this);
        new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), table, this, &KeyboardContextMenu::open,
                      Qt::WidgetShortcut);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu || m_opening ||
            static_cast<QContextMenuEvent *>(event)->reason() != QContextMenuEvent::Keyboard)
            return false;
        open();
        return true;
    }

private:
    void open()
    {
        const QModelIndex current = m_table->currentIndex();
        const QRect row = current.isValid() ? m_table->visualRect(current.siblingAtColumn(0)) : QRect();
        QPoint at = row.isValid() && m_table->viewport()->rect().intersects(row) ? row.bottomLeft() + QPoint(8, 0)
                                                                                 : QPoint(8, 8);
        at = m_table->viewport()->mapTo(m_table, at);
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, m_table->mapToGlobal(at));
        const QScopedValueRollback opening(m_opening, true);
        QCoreApplication::sendEvent(m_table, &menu);
    }

    QTableView *m_table;
    bool m_opening = false;
};
} // namespace

void layOutBackupsTable(QTableView *table, BackupsTableModel *model)
{
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the buttons; the arrows walk the rows.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideMiddle);
    // Fixed row heights and column widths: the view never asks every row for its
    // size, which with thousands of backups would cost as much as a full paint.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    table->verticalHeader()->hide();
    QHeaderView *header = table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(BackupsTableModel::LocationColumn, QHeaderView::Stretch);
    // Widths from the longest texts the columns show, never from their rows.
    const QFontMetrics metrics = table->fontMetrics();
    const int padding = 2 * metrics.horizontalAdvance(QLatin1Char('M'));
    const int widestDate = metrics.horizontalAdvance(
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat));
    int widestSize = 0;
    for (const QString &text : BackupsTableModel::sizeTextSamples())
        widestSize = std::max(widestSize, metrics.horizontalAdvance(text));
    const int nameWidth = 16 * metrics.horizontalAdvance(QLatin1Char('M'));
    int widestTrash = 0;
    for (const QString &text : BackupsTableModel::trashTextSamples())
        widestTrash = std::max(widestTrash, metrics.horizontalAdvance(text));
    // Never narrower than the column's header, which in some languages is the longer text.
    const auto fitSection = [header](int column, int width) {
        header->resizeSection(column, std::max(width, header->sectionSizeHint(column)));
    };
    fitSection(BackupsTableModel::NameColumn, nameWidth);
    fitSection(BackupsTableModel::DeletedColumn, widestDate + padding);
    fitSection(BackupsTableModel::SizeColumn, widestSize + padding);
    fitSection(BackupsTableModel::TrashColumn, widestTrash + padding);
    new NameColumnSizer(table, nameWidth);
    // The newest first, as a desktop's Trash lists them; a header click sorts by its
    // column, and a third click goes back to the records' order (oldest first).
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(BackupsTableModel::DeletedColumn, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->setAlternatingRowColors(true);
    table->setShowGrid(false);
    new KeyboardContextMenu(table);
}
