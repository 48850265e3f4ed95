// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "urlbutton.h"

#include <lumakit/core/log.h>
#include <lumakit/foundation/filesystem.h>
#include <lumakit/foundation/makestring.h>
#include <lumakit/foundation/urls.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QToolTip>

// Turns a click into one URL to open, taken from the first non-empty of four address properties,
// and offers the same action in a context menu. The clicked signal and the menu's open entry both
// end in buttonClicked(), so they choose alike. The tooltip and copy entries look at targetURL
// alone, so a button configured only through another property has nothing to show or copy.
KTURLButton::KTURLButton(QWidget *parent) : KTURLButton(QString(), parent) {}

KTURLButton::KTURLButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    connect(this, &QPushButton::clicked, this, &KTURLButton::buttonClicked);
}

void KTURLButton::buttonClicked()
{
    QUrl url;
    // The first non-empty property wins even if its address turns out unusable; later ones are not
    // tried as a fallback.
    if (!m_targetURL.isEmpty())
        url = URL(m_targetURL.contains(QLatin1Char(' ')) ? escaped(m_targetURL) : m_targetURL);
    else if (!m_escapedTargetURL.isEmpty())
        url = URL(escaped(m_escapedTargetURL));
    else if (!m_resourceURL.isEmpty())
        url = ::resourceURL(m_resourceURL);
    else if (!m_fileURL.isEmpty())
        url = ::fileURL(m_fileURL);
    else {
        lw_log_level(LogNotice, QStringLiteral("KTURLButton clicked but no data!"));
        return;
    }
    open(url); // an address that does not form a URL opens nothing
}

void KTURLButton::showClicked() { QToolTip::showText(QCursor::pos(), m_targetURL, this); }

void KTURLButton::copyClicked()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (m_targetURL.isEmpty())
        clipboard->clear();
    else
        clipboard->setText(m_targetURL);
}

QMenu *KTURLButton::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->addAction(localized(QT_TRANSLATE_NOOP("Localizable", "Show URL in Tooltip")), this,
                    &KTURLButton::showClicked);
    menu->addAction(localized(QT_TRANSLATE_NOOP("Localizable", "Open URL in Browser")), this,
                    &KTURLButton::buttonClicked);
    menu->addAction(localized(QT_TRANSLATE_NOOP("Localizable", "Copy URL to Clipboard")), this,
                    &KTURLButton::copyClicked);
    return menu;
}

void KTURLButton::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup() returns at once while the menu is still open, so the menu has to delete itself on
    // closing; otherwise each right click would leave another one behind as a child of the button.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
