#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class VisibilityManager;

// The settings page of the main window: the backup filter, trimming and expiry, the
// busy icon, where the application shows itself and launch at login. Every change
// is written to the defaults at once (flags as 0 or 1); the engine reads them afresh.
class SettingsPage final : public QWidget
{
    Q_OBJECT
public:
    // Without a visibility manager the visibility controls are disabled.
    explicit SettingsPage(VisibilityManager *visibilityManager, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // Shows the stored values again (the page reads them when it is made).
    void reload();
    void reloadVisibility();

    QCheckBox *skipTypesCheck = nullptr;
    QLineEdit *skipTypesEdit = nullptr;
    QCheckBox *skipLargeCheck = nullptr;
    QSpinBox *skipLargeSpin = nullptr;
    QCheckBox *trimCheck = nullptr;
    QSpinBox *trimSpin = nullptr;
    QCheckBox *deleteOldCheck = nullptr;
    QSpinBox *deleteOldSpin = nullptr;
    QCheckBox *changeIconCheck = nullptr;
    QComboBox *visibilityCombo = nullptr;
    QCheckBox *visibilityOptionCheck = nullptr;
    QCheckBox *loginCheck = nullptr;

private:
    void updateEnabled();

    QPointer<VisibilityManager> m_visibilityManager;
    quint64 m_visibilityObserver = 0;
};
