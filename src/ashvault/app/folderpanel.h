#pragma once

#include <QDialog>
#include <QString>

class QFileDialog;
class QLabel;

// The panel in which the user picks one folder, with a message above it. The
// file dialog is Qt's own widget, embedded, so it looks the same on every desktop
// and can be driven like any other dialog.
class FolderPanel final : public QDialog
{
    Q_OBJECT
public:
    FolderPanel(const QString &message, const QString &acceptTitle, QWidget *parent = nullptr);

    QFileDialog *fileDialog() const { return m_fileDialog; }
    // The chosen folder; null unless the panel was accepted.
    QString chosenFolder() const { return m_chosen; }

    // Shows the panel modally; the folder chosen, or null when cancelled.
    static QString chooseFolder(const QString &message, const QString &acceptTitle, const QString &startFolder,
                                QWidget *parent);

private:
    QFileDialog *m_fileDialog = nullptr;
    QLabel *m_message = nullptr;
    QString m_chosen;
};
