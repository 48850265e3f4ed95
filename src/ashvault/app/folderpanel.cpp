#include "folderpanel.h"

#include <QFileDialog>
#include <QDir>
#include <QLabel>
#include <QSplitter>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

FolderPanel::FolderPanel(const QString &message, const QString &acceptTitle, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("folderPanel"));
    setWindowTitle(tr("Choose a Folder"));
    setModal(true);

    m_message = new QLabel(message, this);
    m_message->setWordWrap(true);

    m_fileDialog = new QFileDialog(this);
    m_fileDialog->setWindowFlags(Qt::Widget);
    m_fileDialog->setOption(QFileDialog::DontUseNativeDialog);
    m_fileDialog->setOption(QFileDialog::ShowDirsOnly);
    m_fileDialog->setFileMode(QFileDialog::Directory);
    m_fileDialog->setAcceptMode(QFileDialog::AcceptOpen);
    m_fileDialog->setLabelText(QFileDialog::Accept, acceptTitle);
    m_fileDialog->setSizeGripEnabled(false);
    m_fileDialog->setSidebarUrls(
        {QUrl::fromLocalFile(QDir::homePath()),
         QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)),
         QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
         QUrl::fromLocalFile(QStringLiteral("/"))});
    // Only folders can be chosen: the file-type line has nothing to offer.
    for (const char *name : {"fileTypeCombo", "fileTypeLabel"})
        if (auto *widget = m_fileDialog->findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    if (auto *splitter = m_fileDialog->findChild<QSplitter *>())
        splitter->setSizes({180, 600});
    connect(m_fileDialog, &QFileDialog::finished, this, [this](int result) {
        if (result == QDialog::Accepted) {
            const QStringList files = m_fileDialog->selectedFiles();
            m_chosen = files.isEmpty() ? QString() : files.first();
        }
        done(result == QDialog::Accepted && !m_chosen.isNull() ? QDialog::Accepted : QDialog::Rejected);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_fileDialog, 1);
    resize(840, 520);
}

QString FolderPanel::chooseFolder(const QString &message, const QString &acceptTitle, const QString &startFolder,
                                  QWidget *parent)
{
    FolderPanel panel(message, acceptTitle, parent);
    panel.fileDialog()->setDirectory(startFolder);
    if (panel.exec() != QDialog::Accepted)
        return {};
    return panel.chosenFolder();
}
