// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Reading RTF into a text document beside Qt's own HTML import of the same text and
// formats, at two sizes eight times apart: the ratio to HTML should stay flat as the
// size grows (a reader that lays out or copies per run of text grows quadratically).
// Kinds: many short formatted runs in one paragraph, many short paragraphs, and deep
// nesting (against a flat document of the same text).
#include "testsupport.h"

#include <lumakit/views/rtfreader.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextDocument>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
double best(int runs, const std::function<void()> &work)
{
    double result = 1e9;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        result = std::min(result, double(timer.nsecsElapsed()) / 1e6);
    }
    return result;
}

struct Kind
{
    const char *name;
    std::function<QByteArray(int)> rtf;
    std::function<QString(int)> html;
};

void measure(const Kind &kind, int units)
{
    double ratios[2] = {};
    for (int step = 0; step < 2; ++step) {
        const int n = step == 0 ? units : units * 8;
        const QByteArray rtf = kind.rtf(n);
        const QString html = kind.html(n);
        const double rtfMs = best(3, [&] {
            QTextDocument document;
            readRTF(rtf, &document);
        });
        const double htmlMs = best(3, [&] {
            QTextDocument document;
            document.setHtml(html);
        });
        ratios[step] = rtfMs / htmlMs;
        std::printf("%-18s %9lld bytes: RTF %8.1f ms, HTML anchor %8.1f ms, ratio %.2f\n", kind.name,
                    static_cast<long long>(rtf.size()), rtfMs, htmlMs, ratios[step]);
    }
    std::printf("%-18s growth of the ratio at 8x the size: %.2f (1 is flat)\n", kind.name, ratios[1] / ratios[0]);
}
} // namespace

int main(int argc, char **argv)
{
    TemporaryHome home; // offscreen, as the other benchmarks run, with or without a display
    QGuiApplication app(argc, argv);
    const int units = argc > 1 ? std::max(1, atoi(argv[1])) : 5000;
    const Kind kinds[] = {
        {"formatted runs",
         [](int n) {
             QByteArray b("{\\rtf1 ");
             for (int i = 0; i < n; ++i)
                 b += i % 2 ? "{\\b bold} " : "{\\i it\\'e9} ";
             return b + "}";
         },
         [](int n) {
             QString h("<p>");
             for (int i = 0; i < n; ++i)
                 h += i % 2 ? "<b>bold</b> " : "<i>it\u00e9</i> ";
             return h + "</p>";
         }},
        {"paragraphs",
         [](int n) {
             QByteArray b("{\\rtf1 ");
             for (int i = 0; i < n; ++i)
                 b += "word word word\\par ";
             return b + "}";
         },
         [](int n) {
             QString h;
             for (int i = 0; i < n; ++i)
                 h += "<p>word word word</p>";
             return h;
         }},
        {"deep nesting",
         [](int n) { return "{\\rtf1 " + QByteArray(n * 10, '{') + "text" + QByteArray(n * 10, '}') + "}"; },
         [](int n) { return QString("<p>") + QString(n * 10, QLatin1Char('x')) + "</p>"; }},
    };
    for (const Kind &kind : kinds)
        measure(kind, units);
    return 0;
}
