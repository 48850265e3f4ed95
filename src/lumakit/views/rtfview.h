// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QTextBrowser>

// A read-only text view that fills itself when it is first shown: with the RTF document
// named localRTFName (name and extension) from the application's resources folder,
// then, when remoteHTMLURL is set, with the HTML page at that address, fetched in the
// background. The page replaces the local text only when it was fetched and has text;
// otherwise the local document stays. Links open with the desktop's handler.
class KTRTFView : public QTextBrowser
{
    Q_OBJECT
    Q_PROPERTY(QString localRTFName READ localRTFName WRITE setLocalRTFName)
    Q_PROPERTY(QString remoteHTMLURL READ remoteHTMLURL WRITE setRemoteHTMLURL)
public:
    explicit KTRTFView(QWidget *parent = nullptr);

    QString localRTFName() const { return m_localRTFName; }
    void setLocalRTFName(const QString &name) { m_localRTFName = name; }
    QString remoteHTMLURL() const { return m_remoteHTMLURL; }
    void setRemoteHTMLURL(const QString &url) { m_remoteHTMLURL = url; }

    // Loads the content on the first call for this view and does nothing after; the
    // first showing calls it.
    void viewWillDraw();

Q_SIGNALS:
    // The background fetch of remoteHTMLURL is over; `replaced` tells whether its page
    // now stands in the view.
    void remoteLoadFinished(bool replaced);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void load();

    QString m_localRTFName;
    QString m_remoteHTMLURL;
};
