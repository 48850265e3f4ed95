// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ratingwindow.h"

// The framework's base for an application delegate: usage counting and the rating
// request, windows opened from layouts on demand, web destinations from menu items,
// terminate and the update check. The application's delegate derives from it.
class KTApplicationDelegate : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRateable READ isRateable NOTIFY isRateableChanged)
public:
    explicit KTApplicationDelegate(QObject *parent = nullptr);
    ~KTApplicationDelegate() override;

    void checkAndReportCrashesContaining(const QStringList &required, const QStringList &blacklisted,
                                         const QString &destination);
    void checkAndReportCrashesContaining(const QStringList &required, const QString &destination);

    void increaseUsagesBy(qint32 usages, qint32 ratingMinimum, qint32 feedbackThreshold, const QString &text,
                          bool allowNow, bool forceNow);

    bool isRateable() const;
    qint64 minimumUsagesForRating() const { return m_minimumUsagesForRating; }
    void setMinimumUsagesForRating(qint64 value);

    // Loads the layout `name` with this delegate as owner when `window` is empty, then
    // brings the window to the front. Logs when it stays empty.
    template <typename Window> void openWindow(QPointer<Window> &window, const QString &name)
    {
        if (!window)
            loadWindowLayout(name);
        showWindow(window.data(), name);
    }

    void openURL(QObject *sender);
    virtual void terminate(QObject *sender);
    void checkForUpdatesAction(QObject *sender);

    // The rating window while it is open.
    KTRatingWindowController *ratingWindowController() const { return m_ratingWindowController; }

    // The rating request's text as last shown.
    QString lastRatingRequestText() const { return m_lastRatingRequestText; }

Q_SIGNALS:
    void isRateableChanged();

protected:
    void loadWindowLayout(const QString &name);
    void showWindow(QWidget *window, const QString &name);
    // Shows the rating request with its text; true when the user really sees it.
    virtual bool showRatingWindow(const QString &text);

private:
    qint64 m_minimumUsagesForRating = 0;
    QString m_lastRatingRequestText;
    QPointer<KTRatingWindowController> m_ratingWindowController;
};
