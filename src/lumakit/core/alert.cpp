#include "alert.h"

#include "log.h"
#include "lumakit.h"

#include "dispatchhelpers.h"

#include <platform/dispatch.h>
#include <platform/userdefaults.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <unistd.h>

QString strippedOfNewlines(const QString &text)
{
    QString out = text;
    out.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    return out;
}

namespace {
void bringApplicationToFront(QWidget *window)
{
    window->raise();
    window->activateWindow();
}

QString applicationTitle()
{
    const QString name = lw ? lw->appName() : QString();
    return name.isNull() ? QCoreApplication::applicationName() : name;
}
} // namespace

int alert_customicon(const QString &title, const QString &message, const QString &defaultButton,
                     const QString &alternateButton, const QString &otherButton, const QIcon &icon)
{
    lw_log_level(LogError, QStringLiteral("Alert: %@ - %@"), strippedOfNewlines(title), strippedOfNewlines(message));

    QMessageBox box;
    box.setWindowTitle(applicationTitle());
    box.setTextFormat(Qt::PlainText);
    box.setText(title);
    box.setInformativeText(message);
    // The title reads as the alert's headline, as on other desktops.
    box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { font-weight: bold; }"));
    const QIcon shown = icon.isNull() ? QApplication::windowIcon() : icon;
    if (!shown.isNull())
        box.setIconPixmap(shown.pixmap(64, 64));

    QList<QAbstractButton *> buttons;
    const QString titles[] = {defaultButton, alternateButton, otherButton};
    const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                             QMessageBox::DestructiveRole};
    for (int i = 0; i < 3; ++i)
        if (!titles[i].isNull())
            buttons << box.addButton(titles[i], roles[i]);
    if (buttons.isEmpty())
        buttons << box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setDefaultButton(qobject_cast<QPushButton *>(buttons.first()));
    if (buttons.size() == 1)
        box.setEscapeButton(buttons.first());

    box.show();
    bringApplicationToFront(&box);
    box.exec();
    const qsizetype index = buttons.indexOf(box.clickedButton());
    const int answer = AlertFirstButton + int(index < 0 ? 0 : index);
    lw_log_level(LogError, QStringLiteral("Alert: finished %li"), answer);
    return answer;
}

int alert(const QString &title, const QString &message, const QString &defaultButton, const QString &alternateButton,
          const QString &otherButton)
{
    return alert_customicon(title, message, defaultButton, alternateButton, otherButton, QIcon());
}

int alert_apptitled(const QString &message, const QString &defaultButton, const QString &alternateButton,
                    const QString &otherButton)
{
    return alert_customicon(applicationTitle(), message, defaultButton, alternateButton, otherButton, QIcon());
}

void alert_feedback_fatal(const QString &title, const QString &details)
{
    lw_log_level(LogCritical, QStringLiteral("Fatal: %@ - %@"), strippedOfNewlines(title), strippedOfNewlines(details));
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        auto show = [&] {
            alert(title, makeString(QStringLiteral("%@ must quit because of an internal error.\n\n%@"),
                                    applicationTitle(), details.left(2000)),
                  QStringLiteral("Quit"));
        };
        if (dispatch::isMainThread())
            show();
        else
            dispatch_sync_main(show);
    }
    UserDefaults::standardUserDefaults()->synchronize();
    // Other threads may still run: leave without running static destructors.
    _exit(1);
}
