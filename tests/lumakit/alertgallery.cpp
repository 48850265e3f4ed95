// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Shows every kind of alert once and saves a picture of each, to look at their layout:
//     lumakit_alert_gallery OUTPUT_FOLDER
// Run it on a real display server (scripts/screenshots-alerts.sh uses Xvfb); on other
// platforms the window is rendered into the picture instead of read from the screen.
#include "widgetsupport.h"

#include <lumakit/diagnostics/supportmail.h>
#include <lumakit/widgets/alert.h>
#include <lumakit/widgets/fakealertwindow.h>
#include <lumakit/widgets/widgetalerts.h>
#include <platform/translations.h>
#include <platform/workspace.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cstdio>

namespace {
// Set once in main(), before the first picture; capture() builds each file's path from it.
QString g_folder;
// Pictures that could not be taken. A failure does not stop the run, so the other alerts are still
// shown; main() turns the count into the exit code.
int g_failures = 0;

// Saves one window under the given name, to which ".png" is added. Two calls with the same name
// write to the same path.
void capture(QWidget *window, const QString &name)
{
    if (!captureWindow(window, QDir(g_folder).filePath(name + QStringLiteral(".png")), 250))
        ++g_failures;
}

// Shows a modal alert; prepare() may fill its controls before the picture is taken.
void modal(const QString &name, const std::function<void()> &show, const std::function<void(QWidget *)> &prepare = {})
{
    // The alert blocks its caller, so its answer is queued before it is shown. The empty text
    // takes the default button.
    ModalAnswerer answerer({QString()});
    // Runs while the alert is open and not yet answered. The controls are filled first, or the
    // picture would show them empty.
    answerer.beforeAnswer = [&](QWidget *dialog) {
        if (prepare)
            prepare(dialog);
        capture(dialog, name);
    };
    // Returns once the alert has been answered, so the references held by the callback above stay
    // valid for as long as it can run.
    show();
}

// Shows an alert whose call returns with its window still open, then finds that window among the
// application's top-level widgets, takes its picture and closes it. No answerer is needed, as
// nothing blocks.
void nonModal(const QString &name, const std::function<void()> &show)
{
    show();
    // Guarded: taking a picture runs the event loop, which deletes windows closed earlier.
    QList<QPointer<FakeAlertWindow>> windows;
    // Windows already closed but not yet deleted are still in this list; the visibility test
    // leaves them out.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<FakeAlertWindow *>(widget); window && window->isVisible())
            windows << window;
    for (const QPointer<FakeAlertWindow> &window : windows)
        if (window) {
            capture(window, name);
            // Closed before the next alert is shown; left open, it would be found again and
            // pictured under the next name.
            window->close();
        }
}

// A stand-in application icon: the real one comes with the application's resources.
QIcon galleryIcon()
{
    QPixmap pixmap(128, 128);
    // A new pixmap has undefined content, so it is cleared before painting; the corners outside
    // the rounded body stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The body runs from 8 to 120 in both directions, which leaves a margin of 8 on every side of
    // the 128 pixels.
    body.addRoundedRect(QRectF(8, 8, 112, 112), 26, 26);
    QLinearGradient gradient(0, 0, 0, 128);
    gradient.setColorAt(0, QColor(0x4a, 0x7b, 0xb7));
    gradient.setColorAt(1, QColor(0x2c, 0x4a, 0x73));
    painter.fillPath(body, gradient);
    // The pen is 8 wide, so a line covers 4 to either side: the long line at y 40 reaches down to
    // 44 and meets the box's upper edge, which starts at 42. All three shapes are centred on x 64.
    painter.setPen(QPen(Qt::white, 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRect(QRectF(38, 46, 52, 50));
    painter.drawLine(QPointF(30, 40), QPointF(98, 40));
    painter.drawLine(QPointF(54, 32), QPointF(74, 32));
    return QIcon(pixmap);
}
} // namespace

int main(int argc, char **argv)
{
    // Declared before the application object, and so destroyed after it.
    TemporaryHome home;
    QApplication app(argc, argv);
    installTranslations();
    // Must be set before the alerts are shown: alert_apptitled() takes its title from the
    // application name.
    QApplication::setApplicationName(QStringLiteral("Ashvault"));
    // Checked after QApplication has taken its own options, such as -platform, out of argc. The
    // code 2 tells wrong usage from a failed picture, which gives 1.
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    // Needs the application object, since a pixmap cannot be made without one, and comes before
    // the first alert so that they all can show the icon.
    QApplication::setWindowIcon(galleryIcon());

    const QStringList okCancel{QStringLiteral("OK"), QStringLiteral("Cancel")};
    // Two paragraphs with a blank line between them, to see how wrapped text and an empty line are
    // laid out. The long non-modal alert below uses it twice over.
    const QString longText = QStringLiteral(
        "The backup folder is larger than the size limit you have set, although every backup has already been "
        "deleted. You seem to have stored other files there.\n\nPlease move them somewhere else.");

    modal(QStringLiteral("alert"), [] {
        alert(QStringLiteral("Quit Ashvault?"), QStringLiteral("Items reaching the Trash will not be backed up."),
              QStringLiteral("Quit"), QStringLiteral("Cancel"));
    });
    modal(QStringLiteral("alert-three-buttons"), [&] {
        alert(QStringLiteral("Delete all backups?"), longText, QStringLiteral("Delete"), QStringLiteral("Cancel"),
              QStringLiteral("Show Folder"));
    });
    // Without button texts the alert still gets one button, "OK".
    modal(QStringLiteral("alert-no-buttons"), [] {
        alert(QStringLiteral("Backups are on"),
              QStringLiteral("Ashvault keeps a copy of every item you move to the Trash."));
    });
    modal(QStringLiteral("alert-apptitled"), [] {
        alert_apptitled(QStringLiteral("Error: all backups have been trimmed but the backup folder is still larger "
                                       "than the threshold. you seem to have stored files there. please remove them."),
                        QStringLiteral("D'Oh"));
    });
    modal(QStringLiteral("alert-customicon"), [] {
        QPixmap warning(64, 64);
        warning.fill(QColor(0xe0, 0x9a, 0x1b));
        alert_customicon(QStringLiteral("Disk almost full"), QStringLiteral("Only 2 GB are left on your home volume."),
                         QStringLiteral("OK"), {}, {}, QIcon(warning));
    });
    // The key has no value yet in this run, so the alert is shown; any non-zero value under it
    // would keep the alert away and leave no picture.
    modal(QStringLiteral("dontwarnagain-prefs"), [] {
        alert_dontwarnagain_prefs(QStringLiteral("galleryDeleteWarning"),
                                  QStringLiteral("Delete the selected backups?"),
                                  QStringLiteral("The backups are removed for good."), QStringLiteral("Delete"),
                                  QStringLiteral("Cancel"), QStringLiteral("Do not ask again"));
    });
    // The empty title leaves the question itself as the alert's main text. It has a key of its
    // own, apart from the one used above.
    modal(QStringLiteral("destructive"), [] {
        alert_destructive(QString(),
                          QStringLiteral("Are you sure you want to remove 12 backups with a total size of "
                                         "574.2 MiB?"),
                          QStringLiteral("Delete Backups"), QStringLiteral("Cancel"),
                          QStringLiteral("galleryDeleteWithoutAsking"), QStringLiteral("Do not ask again"));
    });
    modal(QStringLiteral("dontwarnagain-version"), [] {
        alert_dontwarnagain_version(QStringLiteral("gallery"), QStringLiteral("What's new"),
                                    QStringLiteral("Backups are now made faster and use less space."),
                                    QStringLiteral("Thanks"), QStringLiteral("Don't show this again"));
    });
    // The alert opens with its text field focused, so the keys go to the focused widget without
    // looking for the field.
    modal(
        QStringLiteral("input"),
        [&] {
            QString text;
            alert_input(QStringLiteral("Name for the restored folder:"), okCancel, text);
        },
        [](QWidget *dialog) { QTest::keyClicks(dialog->focusWidget(), QStringLiteral("Restored items")); });
    // The field hides what is typed, so the picture shows the masked characters.
    modal(
        QStringLiteral("inputsecure"),
        [&] {
            QString text;
            alert_inputsecure(QStringLiteral("Password:"), okCancel, text);
        },
        [](QWidget *dialog) { QTest::keyClicks(dialog->focusWidget(), QStringLiteral("hunter2")); });
    // A state of 1 starts the box ticked. The state read back is not used here.
    modal(QStringLiteral("checkbox"), [&] {
        int state = 1;
        alert_checkbox(QStringLiteral("Keep backups for 30 days?"),
                       QStringLiteral("Older backups are deleted once a day."), okCancel,
                       QStringLiteral("Also delete backups larger than 1 GB"), state);
    });
    modal(QStringLiteral("colorwell"), [&] {
        QColor color(0x3a, 0x7b, 0xd5);
        alert_colorwell(QStringLiteral("Choose the highlight colour:"), okCancel, color);
    });
    modal(QStringLiteral("inputtext"), [&] {
        QString text = QStringLiteral("The backups of last week are missing.\nSteps: …");
        alert_inputtext(QStringLiteral("Describe the problem:"), {QStringLiteral("Send"), QStringLiteral("Cancel")},
                        text);
    });
    modal(QStringLiteral("outputtext"), [&] {
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("2021-03-07_09.05.%1__Report %2.pdf").arg(i % 60, 2, 10, QLatin1Char('0')).arg(i);
        alert_outputtext(QStringLiteral("Backups made today:"), {QStringLiteral("Close")},
                         lines.join(QLatin1Char('\n')));
    });
    modal(QStringLiteral("selection-popup"), [&] {
        int index = 0;
        alert_selection_popup(QStringLiteral("Delete backups older than:"),
                              {QStringLiteral("1 day"), QStringLiteral("1 week"), QStringLiteral("1 month")}, okCancel,
                              index);
    });
    // The path starts with 30 characters and grows by 14 until it has at least 200: 13 rounds give
    // 212. That is long enough to be shortened in the middle, to 70 characters, " […] " and 70
    // more.
    modal(QStringLiteral("selection-matrix"), [&] {
        int index = 0;
        QString longChoice = QStringLiteral("/home/user/Documents/Projects/");
        while (longChoice.size() < 200)
            longChoice += QStringLiteral("nested folder/");
        alert_selection_matrix(QStringLiteral("Restore to:"),
                               {QStringLiteral("Desktop"), QStringLiteral("Original location"), longChoice}, okCancel,
                               index);
    });
    // Asked through the framework's alert sink, as a report the mail program refused is.
    installWidgetAlertSink();
    // The opener stays in place for the rest of the run.
    Workspace::sharedWorkspace()->setOpener([](const QUrl &) { return true; }); // "Show Report File" opens nothing
    // The delivery is filled in by hand: no report is written and no mail program is asked.
    modal(QStringLiteral("report-not-opened"), [] {
        ReportDelivery refused;
        refused.recipient = QStringLiteral("support@example.org");
        refused.reportPath =
            QDir::homePath() + QStringLiteral("/.local/state/Ashvault/Reports/Ashvault v1.4 (140) Support Request "
                                              "2027-01-03 06.20.00.txt");
        reportNotDelivered(refused);
    });

    nonModal(QStringLiteral("nonmodal"), [] {
        alert_nonmodal(QStringLiteral("Backup complete"), QStringLiteral("Report.pdf has been backed up."),
                       QStringLiteral("OK"));
    });
    // With no message the window keeps its smallest height, 130.
    nonModal(QStringLiteral("nonmodal-empty"),
             [] { alert_nonmodal(QStringLiteral("Backup complete"), QString(), QStringLiteral("OK")); });
    // The text given twice makes the window grow beyond that height.
    nonModal(QStringLiteral("nonmodal-long"), [&] {
        alert_nonmodal(QStringLiteral("Automatic backup is off"), longText + QLatin1Char('\n') + longText,
                       QStringLiteral("OK"));
    });
    nonModal(QStringLiteral("nonmodal-customicon"), [] {
        QPixmap warning(64, 64);
        warning.fill(QColor(0xe0, 0x9a, 0x1b));
        alert_nonmodal_customicon(QStringLiteral("Disk almost full"), QStringLiteral("Only 2 GB are left."),
                                  QStringLiteral("OK"), QIcon(warning));
    });
    // The box starts ticked. The handler for its state does nothing, as only the layout matters.
    nonModal(QStringLiteral("nonmodal-checkbox"), [] {
        alert_nonmodal_checkbox(QStringLiteral("Ashvault moved"),
                                QStringLiteral("Ashvault was moved while it was running. It now starts from its new "
                                               "place."),
                                QStringLiteral("OK"), QStringLiteral("Start at login"), 1, [](qint32) {});
    });

    // Any number of failed pictures gives 1, so a large count cannot wrap round to an exit code of
    // 0.
    return g_failures == 0 ? 0 : 1;
}
