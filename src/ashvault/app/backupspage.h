#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;
class SwitchButton;

// The backups and status page of the main window: its controls only; the
// MainWindowController fills and runs them.
class BackupsPage final : public QWidget
{
    Q_OBJECT
public:
    explicit BackupsPage(QWidget *parent = nullptr);

    QLabel *statusImage = nullptr;
    QLabel *statusLabel = nullptr;
    SwitchButton *statusSwitch = nullptr;
    QPushButton *fullDiskButton = nullptr;
    QLabel *failuresLabel = nullptr;
    QCheckBox *loginCheck = nullptr;   // backups are only made while the application runs
    QTableView *table = nullptr;
    QLabel *totalsLabel = nullptr;
    QPushButton *restoreButton = nullptr;
    QPushButton *deleteButton = nullptr;
};
