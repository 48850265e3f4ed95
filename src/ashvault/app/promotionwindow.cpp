#include "promotionwindow.h"

#include <lumakit/core/lumakit.h>
#include <lumakit/widgets/namedimage.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

PromotionWindow::PromotionWindow(QWidget *parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("promotionWindow"));
    const QString name = lw && !lw->appName().isEmpty() ? lw->appName() : QStringLiteral("Ashvault");
    setWindowTitle(tr("About %1").arg(name));

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("appIcon"));
    icon->setFixedSize(96, 96);
    QIcon appIcon = namedImage(QStringLiteral("AppIcon"));
    if (appIcon.isNull())
        appIcon = QApplication::windowIcon();
    icon->setPixmap(appIcon.pixmap(QSize(96, 96), devicePixelRatioF()));

    auto *title = new QLabel(name, this);
    title->setObjectName(QStringLiteral("appName"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    title->setFont(titleFont);

    const QString version = lw ? lw->appVersionString() : QString();
    const qint32 build = lw ? lw->appBuildNumber() : 0;
    auto *versionLabel =
        new QLabel(tr("Version %1 (Build %2)").arg(version.isEmpty() ? tr("unknown") : version).arg(build), this);
    versionLabel->setObjectName(QStringLiteral("appVersion"));
    versionLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *description = new QLabel(tr("Keeps a safety copy of everything you move to the Trash, so that emptying "
                                      "it is not the end of a file."),
                                   this);
    description->setObjectName(QStringLiteral("appDescription"));
    description->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(new QShortcut(QKeySequence::Cancel, this), &QShortcut::activated, this, &QWidget::close);

    auto *texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(versionLabel);
    texts->addSpacing(8);
    texts->addWidget(description);
    texts->addStretch(1);
    auto *top = new QHBoxLayout;
    top->setSpacing(20);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addLayout(top);
    layout->addWidget(buttons);
    setMinimumWidth(440);
}
