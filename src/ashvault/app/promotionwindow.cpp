// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "promotionwindow.h"

#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/widgets/namedimage.h>
#include <platform/workspace.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
// The licence's text as Debian ships it.
const QString kLicenceText = QStringLiteral("/usr/share/common-licenses/GPL-3");
// In pixels. The constructor also works out the least height for exactly this width, so the two
// limits belong together.
constexpr int kMinimumWidth = 460;
} // namespace

// Builds the whole window once, from values read now; nothing here updates them later. lw may be
// null, so each use of it is guarded and has a fallback or is left out.
PromotionWindow::PromotionWindow(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("promotionWindow"));
    const QString name = lw && !lw->appName().isEmpty() ? lw->appName() : QStringLiteral("Ashvault");
    setWindowTitle(tr("About %1").arg(name));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(96, 96);
    // Falls back to the application's window icon when no image of this name is found.
    QIcon appIcon = namedImage(QStringLiteral("AppIcon"));
    if (appIcon.isNull())
        appIcon = QApplication::windowIcon();
    // The size is in logical pixels: at a device pixel ratio of 2 the pixmap holds up to 192 by
    // 192 pixels and still fills the 96 by 96 label sharply.
    icon->setPixmap(appIcon.pixmap(QSize(96, 96), devicePixelRatioF()));

    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("appName"));
    QFont titleFont = title->font();
    // Scaled from the label's own font rather than set to a fixed size, so the title grows with
    // the user's font setting: 10 points become 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    const QString version = lw ? lw->appVersionString() : QString();
    const qint32 build = lw ? lw->appBuildNumber() : 0;
    // An empty version reads "unknown"; without lw the build shows as 0.
    auto *versionLabel =
        new QLabel(tr("Version %1 (Build %2)").arg(version.isEmpty() ? tr("unknown") : version).arg(build), this);
    versionLabel->setObjectName(QStringLiteral("appVersion"));
    versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *description = new QLabel(tr("Keeps a safety copy of everything you move to the Trash, so that emptying "
                                      "it is not the end of a file."),
                                   this);
    description->setObjectName(QStringLiteral("appDescription"));
    description->setWordWrap(true);

    auto *licence =
        new QLabel(tr("%1 is free software under the GNU General Public License, version 3 or later.").arg(name), this);
    licence->setObjectName(QStringLiteral("appLicence"));
    licence->setWordWrap(true);

    // Links to what is there without the network, and the product page where the build names one.
    QStringList links;
    // Encoded first as a URL, then escaped for HTML, since the result stands inside a quoted
    // attribute of rich text: an "&" in a query becomes "&amp;" and is turned back when the label
    // parses it.
    const auto link = [&links](const QUrl &url, const QString &title) {
        links << QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), title.toHtmlEscaped());
    };
    if (QFileInfo::exists(kLicenceText))
        link(QUrl::fromLocalFile(kLicenceText), tr("Licence"));
    if (lw)
        link(lw->suppURL(), tr("Backup Folder"));
    // An empty value means that the build names no page, and the link is left out.
    if (const QString page = infoString(kVendorProductPageKey); !page.isEmpty())
        link(QUrl(page), tr("Website"));
    auto *linkLabel = new QLabel(links.join(QStringLiteral(" \u00B7 ")), this);
    linkLabel->setObjectName(QStringLiteral("appLinks"));
    linkLabel->setTextFormat(Qt::RichText);
    linkLabel->setTextInteractionFlags(Qt::TextBrowserInteraction);
    // The label does not open external links by itself, so each click arrives here and goes
    // through the workspace, local files and folders included.
    connect(linkLabel, &QLabel::linkActivated, this, [](const QString &url) { workspace->openURL(QUrl(url)); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    // This is a plain QWidget with the dialog window type, not a QDialog, so Escape would do
    // nothing without the shortcut.
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(versionLabel);
    texts->addSpacing(8);
    texts->addWidget(description);
    texts->addSpacing(8);
    texts->addWidget(licence);
    texts->addWidget(linkLabel);
    texts->addStretch(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(kMinimumWidth);
    // The wrapped texts need more height the narrower they are: room for them at the least
    // width, at every scale and font size.
    layout->activate();
    // The total counts the layout's margins too, 24 pixels above and 16 below.
    if (layout->hasHeightForWidth())
        setMinimumHeight(layout->totalHeightForWidth(kMinimumWidth));
}
