// Shows the rating window's three pages and saves a picture of each, to look at their
// layout:
//     lumakit_rating_gallery OUTPUT_FOLDER
// Run it on a real display server (Xvfb will do).
#include "testmain.h"
#include "widgetsupport.h"

#include <lumakit/core/infovalues.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/services/ratingwindow.h>

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <cstdio>

int main(int argc, char **argv)
{
    TemporaryHome home;
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    new Lumakit;
    InfoValuesForTesting info;
    info.set(kAlternativetoProductPageKey, "https://alt.example/a");

    int failures = 0;
    auto *window = new KTRatingWindowController;
    window->introTextField->setText(
        "You've now used Ashvault to successfully perform 20 operations on your data.");
    window->show();
    const auto capture = [&](const char *name) {
        if (!captureWindow(window, QDir(folder).filePath(QString::fromLatin1(name) + ".png"), 300))
            ++failures;
    };
    capture("rating-first");
    window->happyButton->click();
    capture("rating-happy");
    window->problemButton->click(); // hidden with its page: the unhappy page is shown directly
    window->problemsClicked();
    capture("rating-unhappy");
    window->close();
    return failures;
}
