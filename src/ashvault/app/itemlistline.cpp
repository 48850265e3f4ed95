// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "itemlistline.h"

#include "shownnames.h"

#include <lumakit/foundation/makestring.h>
#include <lumakit/widgets/alert.h>

#include <QLabel>
#include <QStringList>

namespace {
// Items named in the tool tip; the rest are counted.
constexpr qsizetype kListedInTip = 20;
} // namespace

// The link handler calls m_items again at the click, so the alert lists what is there at that
// moment, which can differ from what the last refresh() counted. With a null label nothing is
// connected.
ItemListLine::ItemListLine(QLabel *label, std::function<QList<BackupFailure>()> items, Texts texts, QObject *parent)
    : QObject(parent), m_label(label), m_items(std::move(items)), m_texts(std::move(texts))
{
    if (!label)
        return;
    connect(label, &QLabel::linkActivated, this, [this] {
        QStringList lines;
        for (const BackupFailure &item : m_items())
            lines << makeString(QStringLiteral("%@: %@"), shownName(item.itemName), item.reason.shown());
        alert_outputtext(m_texts.details, {tr("OK")}, lines.join(QLatin1Char('\n')));
    });
}

void ItemListLine::refresh()
{
    // The QPointer turns null when the label is destroyed, so a refresh after that does nothing.
    if (!m_label)
        return;
    const QList<BackupFailure> items = m_items();
    m_label->setVisible(!items.isEmpty());
    if (items.isEmpty())
        return;
    m_label->setText(m_texts.count(int(items.size())) + QStringLiteral(" <a href=\"details\">") + tr("Details…") +
                     QStringLiteral("</a>"));
    QStringList lines;
    // Each line is escaped because the tip is joined with <br> and so is read as rich text: a "<"
    // in a name would otherwise start a tag.
    for (const BackupFailure &item : items.mid(0, kListedInTip))
        lines << (shownName(item.itemName) + QStringLiteral(": ") + item.reason.shown()).toHtmlEscaped();
    // With 23 items the tip has 20 lines and "…and 3 more"; with exactly 20 there is no closing
    // line.
    if (items.size() > kListedInTip)
        lines << tr("…and %n more", nullptr, int(items.size() - kListedInTip));
    m_label->setToolTip(lines.join(QStringLiteral("<br>")));
}
