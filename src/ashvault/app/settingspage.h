// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class Binding;
class LoginItemManager;
class VisibilityManager;
struct CountSetting;
struct FlagSetting;

// The list of extensions as stored: words separated by single blanks, no blank at
// either end, a leading "." or "*." dropped ("*.MOV  .mkv " → "MOV mkv").
QString normalizedTypeList(const QString &typed);

// The settings page of the main window: the backup filter, trimming and expiry, the
// busy icon, where the application shows itself and launch at login. Switches are
// written to the defaults at once (flags as 0 or 1), numbers and the extension list
// when their editing finishes; the engine reads them afresh. A stricter limit or
// expiry that would delete backups there are now is stored only once the user agreed.
class SettingsPage final : public QWidget
{
    Q_OBJECT
public:
    // When the controls are made: at once, or the first time the page is shown (a main
    // window that opens on another page then costs nothing for this one; until then
    // the controls below are null).
    enum class Build { Now, WhenShown };

    // Without a visibility manager the visibility controls are disabled, without a
    // login item manager the login check box.
    explicit SettingsPage(VisibilityManager *visibilityManager, QWidget *parent = nullptr, Build build = Build::Now,
                          LoginItemManager *loginItemManager = nullptr);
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
    QCheckBox *notificationsCheck = nullptr;
    QComboBox *visibilityCombo = nullptr;
    QCheckBox *visibilityOptionCheck = nullptr;
    QCheckBox *loginCheck = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();
    // The bindings read their sources again: the page sets controls with their signals
    // blocked (reloading, a cancelled question), which the bindings do not hear.
    void updateEnabled();
    void proposeLimit();
    void proposeExpiry();
    // A setting whose stricter values delete backups: a switch and a number.
    struct DeletingSetting
    {
        QCheckBox *check;
        QSpinBox *spin;
        const FlagSetting *enabled;
        const CountSetting *value;
        quint64 *question; // counts the values proposed, so an answer for an older one is dropped
    };
    // What a stricter value would delete now: how many backups, and the sentence that says so.
    struct Consequence
    {
        qsizetype count = 0;
        QString message;
    };
    // Stores the control's values at once unless they are stricter than the stored ones;
    // then `consequence` (run in the background) tells what the new value would delete
    // now, and when it deletes anything the user is asked: agreed, stored; cancelled, the
    // stored values are shown again.
    void propose(const DeletingSetting &setting,
                 const std::function<Consequence(const QByteArray &folder, qint64 value)> &consequence);

    quint64 m_limitQuestion = 0;
    quint64 m_expiryQuestion = 0;
    QPointer<VisibilityManager> m_visibilityManager;
    QPointer<LoginItemManager> m_loginItemManager;
    quint64 m_visibilityObserver = 0;
    QList<Binding *> m_bindings; // children of their controls
    bool m_built = false;
};
