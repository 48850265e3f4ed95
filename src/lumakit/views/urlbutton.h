// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPushButton>
#include <QString>

class QMenu;

// A push button that opens a link when clicked, and offers the link in a context
// menu (show it, open it, copy it). The first address configured, in the order of the
// properties, is opened: targetURL as written (percent-encoded only when it holds a
// space), escapedTargetURL always percent-encoded, resourceURL a resource of the
// application's resources folder, fileURL a file-system path. With none of them set a
// click only logs.
class KTURLButton : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString targetURL READ targetURL WRITE setTargetURL)
    Q_PROPERTY(QString escapedTargetURL READ escapedTargetURL WRITE setEscapedTargetURL)
    Q_PROPERTY(QString resourceURL READ resourceURL WRITE setResourceURL)
    Q_PROPERTY(QString fileURL READ fileURL WRITE setFileURL)
public:
    explicit KTURLButton(QWidget *parent = nullptr);
    explicit KTURLButton(const QString &text, QWidget *parent = nullptr);

    QString targetURL() const { return m_targetURL; }
    void setTargetURL(const QString &url) { m_targetURL = url; }
    QString escapedTargetURL() const { return m_escapedTargetURL; }
    void setEscapedTargetURL(const QString &url) { m_escapedTargetURL = url; }
    QString resourceURL() const { return m_resourceURL; }
    void setResourceURL(const QString &name) { m_resourceURL = name; }
    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString &path) { m_fileURL = path; }

    // Opens the first configured address.
    void buttonClicked();
    // Shows targetURL as a tooltip at the mouse pointer.
    void showClicked();
    // Puts targetURL on the clipboard as plain text, replacing what was there; an
    // empty targetURL leaves the clipboard empty.
    void copyClicked();

    // A new context menu for the button (owned by the caller): "Show URL in Tooltip",
    // "Open URL in Browser", "Copy URL to Clipboard".
    QMenu *createContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    QString m_targetURL;
    QString m_escapedTargetURL;
    QString m_resourceURL;
    QString m_fileURL;
};
