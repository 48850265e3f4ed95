// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "rtfview.h"

#include "rtfreader.h"

#include <lumakit/core/associatedvalue.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/log.h>
#include <lumakit/foundation/filesystem.h>
#include <lumakit/foundation/urls.h>
#include <lumakit/network/http.h>

#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QStringDecoder>
#include <QTextDocument>

namespace {
// Set on a view by claimFirstLoad() once its load has been claimed; a view without it has not
// loaded yet.
const AssociationKey kLoadedKey;
QMutex g_loadLock;

// Whether the view still has to load; marks it loaded at the same time.
bool claimFirstLoad(const KTRTFView *view)
{
    // The test and the mark happen under one lock, so two callers cannot both see the view as
    // unloaded.
    QMutexLocker locker(&g_loadLock);
    if (associatedValueForKey(view, kLoadedKey).toBool())
        return false;
    setAssociatedValue(view, true, kLoadedKey);
    return true;
}

// Decodes with the encoding the HTML itself declares, or as UTF-8 when none is recognised.
QString htmlText(const QByteArray &bytes)
{
    const auto encoding = QStringConverter::encodingForHtml(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}
} // namespace

KTRTFView::KTRTFView(QWidget *parent) : QTextBrowser(parent)
{
    setReadOnly(true);
    // Stops the browser widget from following a clicked link itself, which would replace the
    // document; anchorClicked hands the address to open() instead.
    setOpenLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl &url) { open(url); });
}

void KTRTFView::viewWillDraw()
{
    if (claimFirstLoad(this))
        load();
}

void KTRTFView::showEvent(QShowEvent *event)
{
    viewWillDraw();
    QTextBrowser::showEvent(event);
}

void KTRTFView::load()
{
    // Without a local name nothing loads, not even a configured remote page.
    if (m_localRTFName.isEmpty()) {
        lw_log_level(LogError, QStringLiteral("Error: localRTFName not set on KTRTFView"));
        return;
    }
    QFile file(resourcePath(m_localRTFName));
    if (file.open(QIODevice::ReadOnly))
        readRTF(file.readAll(), document());
    else
        document()->clear();

    if (m_remoteHTMLURL.isEmpty())
        return;
    // The view may be destroyed during the download, so the worker gets a guarded pointer and its
    // own copy of the address, and the pointer is tested only back on the main thread.
    const QPointer<KTRTFView> guard(this);
    const QString address = m_remoteHTMLURL;
    dispatch_async_back([guard, address] {
        const std::optional<QByteArray> body = download(address);
        const QString html = body ? htmlText(*body) : QString();
        dispatch_async_main([guard, html] {
            KTRTFView *view = guard.data();
            if (!view)
                return; // the view went while the page was on its way
            // Parsed in a scratch document first: a failed download (empty html) or a page with
            // markup but no text leaves the local document standing.
            QTextDocument page;
            page.setHtml(html);
            const bool replaced = !page.toPlainText().trimmed().isEmpty();
            if (replaced)
                view->setHtml(html);
            Q_EMIT view->remoteLoadFinished(replaced);
        });
    });
}
