// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingspage.h"

#include "deletequestion.h"
#include "logincheck.h"
#include "otherdisksbox.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/settings.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/core/defaults.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/desktop/visibilitymanager.h>
#include <lumakit/services/loginitemmanager.h>
#include <lumakit/views/binding.h>
#include <lumakit/widgets/alert.h>
#include <platform/notificationcenter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Shows the stored settings as controls and writes changes back, building the page at its first
// show unless the constructor is told to do it at once. Skip rules, the icon and notification
// choices are stored directly. The size limit and the age limit go through propose(), which
// measures in the background what a stricter value would delete, asks, and then stores the value
// or puts the old one back. Loading blocks the controls' signals so that it cannot store values or
// raise questions, and then updates by hand the bindings that enable and disable controls.
constexpr int kMaximumMebibytes = 100'000'000; // about 95 TiB
// A hundred years of 365 days. Like the limit above it fits an int, which is what a spin box
// holds.
constexpr int kMaximumDays = 36'500;

// The page scrolls under the mouse wheel: a number or choice the pointer passes over
// must not change with it (a lower limit would ask to delete backups, a lower size limit
// would silently skip items). The wheel changes a control only once it has the focus.
class WheelOnlyWhenFocused final : public QObject
{
public:
    using QObject::QObject;
    // Replaces the default focus policy of spin boxes and combo boxes, under which turning the
    // wheel gives them the focus. StrongFocus takes it by Tab or click only; otherwise the wheel
    // itself could satisfy the test in eventFilter().
    static void install(QWidget *control)
    {
        control->setFocusPolicy(Qt::StrongFocus);
        // One filter serves all controls. It keeps no state about them, and being static it
        // outlives the pages.
        static WheelOnlyWhenFocused filter;
        control->installEventFilter(&filter);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The cast relies on install() being the way in, since that accepts widgets only.
        // Returning false lets the control handle the event as usual.
        if (event->type() != QEvent::Wheel || static_cast<QWidget *>(watched)->hasFocus())
            return false;
        // Both steps are needed: returning true keeps the event from the control, and leaving it
        // ignored makes Qt offer it to the parent widgets.
        event->ignore(); // on to the scrolling page
        return true;
    }
};

// The caller's range also limits what reload() can show: setValue() moves a number outside it to
// the nearest end.
QSpinBox *makeSpin(QWidget *parent, const QString &objectName, int minimum, int maximum, const QString &suffix)
{
    auto *spin = new QSpinBox(parent);
    WheelOnlyWhenFocused::install(spin);
    spin->setObjectName(objectName);
    spin->setRange(minimum, maximum);
    spin->setSuffix(suffix);
    spin->setGroupSeparatorShown(true);
    spin->setAlignment(Qt::AlignRight);
    // A value counts once editing finishes (Return, focus leaving, the arrows): typing
    // 3000 must not pass through 3, 30 and 300 on its way.
    spin->setKeyboardTracking(false);
    // Wide enough for the largest size with its separators and unit, 100,000,000 MiB, plus 40
    // pixels, so the boxes do not depend on the value they show.
    spin->setMinimumWidth(spin->fontMetrics().horizontalAdvance(QStringLiteral("000,000,000 MiB")) + 40);
    return spin;
}

QCheckBox *makeCheck(QWidget *parent, const QString &objectName, const QString &text)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(objectName);
    return check;
}

// The muted colour is taken from the palette by role, so it follows a change of theme.
QLabel *makeNote(QWidget *parent, const QString &text)
{
    auto *note = new QLabel(text, parent);
    note->setWordWrap(true);
    note->setForegroundRole(QPalette::PlaceholderText);
    return note;
}

// The closure keeps a reference, not a copy: pass only a setting that outlives the checkbox. The
// checkbox is also the context object, so the connection ends with it.
void connectFlag(QCheckBox *check, const FlagSetting &setting)
{
    QObject::connect(check, &QCheckBox::toggled, check, [&setting](bool on) { setting.set(on); });
}

// Stores without asking, so it must not be used for the two limits that delete backups. The
// setting has to outlive the spin box, as in connectFlag().
void connectNumber(QSpinBox *spin, const CountSetting &setting)
{
    QObject::connect(spin, &QSpinBox::valueChanged, spin, [&setting](int value) { setting.set(value); });
}

// What a stricter setting would delete of the backups there are now, as the engine's
// trimming and expiry choose them.
struct Doomed
{
    qsizetype count = 0;
    quint64 bytes = 0;
};

// Only plans the trimming for the proposed limit, which need not be the stored one; the count and
// the size come from the same plan.
Doomed doomedByLimit(qint64 limitMiB)
{
    const Ashvault::TrimPlan plan = Ashvault::planTrim(limitMiB);
    return {plan.doomed.size(), plan.doomedBytes};
}

// Finds the backups past the proposed age, then measures exactly those names, so the count and the
// size in the question belong together.
Doomed doomedByAge(const QByteArray &folder, qint64 days)
{
    const QStringList expired = Ashvault::expiredBackups(days);
    return {expired.size(), BackupRecords::measuredBytes(folder, expired)};
}
} // namespace

// Turns what was typed into words parted by single spaces. "*.mov  .ISO mkv" becomes "mov ISO
// mkv": letter case and order are kept, and duplicates stay.
QString normalizedTypeList(const QString &typed)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    QStringList words;
    // Splits at any run of whitespace, including tabs and line breaks from pasted text. Each word
    // is a copy, since it is edited below.
    for (QString word : typed.split(whitespace, Qt::SkipEmptyParts)) {
        // "*.mov" and ".mov" mean "mov": the filter compares what follows the last dot.
        if (word.startsWith(QLatin1String("*.")))
            word.remove(0, 2);
        else if (word.startsWith(QLatin1Char('.')))
            word.remove(0, 1);
        // A lone "." or "*." has nothing left after the prefix is removed and is dropped.
        if (!word.isEmpty())
            words << word;
    }
    return words.join(QLatin1Char(' '));
}

SettingsPage::SettingsPage(VisibilityManager *visibilityManager, QWidget *parent, Build build,
                           LoginItemManager *loginItemManager)
    : QWidget(parent), m_visibilityManager(visibilityManager), m_loginItemManager(loginItemManager)
{
    setObjectName(QStringLiteral("settingsPage"));
    // The parameter hides the method of the same name, which is why the call below goes through
    // this.
    if (build == Build::Now)
        this->build();
}

// The controls are made before the base class handles the event. Later shows find m_built set and
// keep the existing controls.
void SettingsPage::showEvent(QShowEvent *event)
{
    if (!m_built)
        build();
    QWidget::showEvent(event);
}

void SettingsPage::build()
{
    // Set first because reload(), called further down, returns at once while this is false and
    // would leave the controls without their stored values.
    m_built = true;
    // Has no parent yet; the scroll area takes ownership in setWidget() below.
    auto *content = new QWidget;

    // What is backed up.
    auto *filterBox = new QGroupBox(tr("What Is Backed Up"), content);
    skipTypesCheck = makeCheck(filterBox, QStringLiteral("skipTypesCheck"), tr("Skip files with these &extensions:"));
    skipTypesEdit = new QLineEdit(filterBox);
    skipTypesEdit->setObjectName(QStringLiteral("skipTypesEdit"));
    skipTypesEdit->setPlaceholderText(tr("for example: iso mkv mov mp4"));
    skipTypesEdit->setToolTip(
        tr("Extensions without the dot, separated by spaces; upper and lower case do not matter"));
    skipTypesEdit->setAccessibleName(tr("Extensions to skip"));
    skipLargeCheck = makeCheck(filterBox, QStringLiteral("skipLargeCheck"), tr("Skip items &larger than:"));
    // The lower bound comes from the setting itself, so the control cannot offer less than the
    // engine's own minimum.
    skipLargeSpin = makeSpin(filterBox, QStringLiteral("skipLargeSpin"), int(Settings::skipLargeThreshold.minimum),
                             kMaximumMebibytes, tr(" MiB"));
    skipLargeSpin->setAccessibleName(tr("Largest item to back up, in MiB"));
    auto *filterLayout = new QGridLayout(filterBox);
    filterLayout->addWidget(skipTypesCheck, 0, 0);
    filterLayout->addWidget(skipTypesEdit, 0, 1, 1, 2);
    filterLayout->addWidget(skipLargeCheck, 1, 0);
    filterLayout->addWidget(skipLargeSpin, 1, 1);
    filterLayout->addWidget(makeNote(filterBox, tr("Upper and lower case do not matter: \"mov\" also skips "
                                                   "\"clip.MOV\". Everything else that reaches the Trash is copied "
                                                   "into the backup folder; what is skipped is listed on the Backups "
                                                   "page.")),
                            2, 0, 1, 3);
    filterLayout->setColumnStretch(2, 1);

    // How long backups are kept.
    auto *keepBox = new QGroupBox(tr("Keeping Backups"), content);
    trimCheck = makeCheck(keepBox, QStringLiteral("trimCheck"), tr("Limit the backup &folder to:"));
    // At least 1 MiB, as at least a day below: a limit of 0 would delete every backup as soon as it is made.
    trimSpin = makeSpin(keepBox, QStringLiteral("trimSpin"), int(Settings::trimBackupsThreshold.minimum),
                        kMaximumMebibytes, tr(" MiB"));
    deleteOldCheck = makeCheck(keepBox, QStringLiteral("deleteOldCheck"), tr("Delete backups &older than:"));
    deleteOldSpin = makeSpin(keepBox, QStringLiteral("deleteOldSpin"), int(Settings::deleteOldThreshold.minimum),
                             kMaximumDays, tr(" days"));
    trimSpin->setAccessibleName(tr("Size limit of the backup folder, in MiB"));
    deleteOldSpin->setAccessibleName(tr("Age after which backups are deleted, in days"));
    auto *keepLayout = new QGridLayout(keepBox);
    keepLayout->addWidget(trimCheck, 0, 0);
    keepLayout->addWidget(trimSpin, 0, 1);
    keepLayout->addWidget(deleteOldCheck, 1, 0);
    keepLayout->addWidget(deleteOldSpin, 1, 1);
    keepLayout->addWidget(makeNote(keepBox, tr("When the folder grows beyond its limit, the oldest backups are deleted "
                                               "first. A change that would delete backups you have now asks first.")),
                          2, 0, 1, 3);
    keepLayout->setColumnStretch(2, 1);

    // Where Ashvault shows itself.
    auto *appearanceBox = new QGroupBox(tr("Appearance"), content);
    auto *visibilityLabel = new QLabel(tr("&Show Ashvault:"), appearanceBox);
    visibilityCombo = new QComboBox(appearanceBox);
    visibilityCombo->setObjectName(QStringLiteral("visibilityCombo"));
    // Needed here as well: the combo box would otherwise change its choice when the page is
    // scrolled across it.
    WheelOnlyWhenFocused::install(visibilityCombo);
    // Indexes are the visibility settings 0 to 3.
    visibilityCombo->addItems({tr("Nowhere (start Ashvault again to open this window)"), tr("In the taskbar"),
                               tr("In the system tray"), tr("In the taskbar and in the system tray")});
    visibilityLabel->setBuddy(visibilityCombo);
    visibilityOptionCheck = makeCheck(appearanceBox, QStringLiteral("visibilityOptionCheck"),
                                      tr("Also show in the &taskbar while a window is open"));
    changeIconCheck = makeCheck(appearanceBox, QStringLiteral("changeIconCheck"),
                                tr("Change the tray &icon while a backup is being made"));
    notificationsCheck = makeCheck(appearanceBox, QStringLiteral("notificationsCheck"),
                                   tr("&Notify when an item cannot be backed up, backups are deleted or restored"));
    auto *appearanceLayout = new QGridLayout(appearanceBox);
    appearanceLayout->addWidget(visibilityLabel, 0, 0);
    appearanceLayout->addWidget(visibilityCombo, 0, 1);
    appearanceLayout->addWidget(visibilityOptionCheck, 1, 1);
    appearanceLayout->addWidget(changeIconCheck, 2, 0, 1, 2);
    appearanceLayout->addWidget(notificationsCheck, 3, 0, 1, 2);
    appearanceLayout->setColumnStretch(2, 1);

    // Start-up.
    auto *startBox = new QGroupBox(tr("Start-up"), content);
    loginCheck = makeCheck(startBox, QStringLiteral("loginCheck"), tr("Start Ashvault at lo&gin"));
    // This checkbox is wired here and nowhere else; reload() and the connections below leave it
    // out.
    bindLoginCheck(loginCheck, m_loginItemManager);
    auto *startLayout = new QVBoxLayout(startBox);
    startLayout->addWidget(loginCheck);
    startLayout->addWidget(makeNote(startBox, tr("Ashvault only makes backups while it is running.")));

    // The values line up across the groups.
    int labelWidth = 0;
    // Collects the widest label of the three grids. If the widest needs 210 pixels, column 0
    // becomes at least 210 in each grid, so the second columns start at the same place. The
    // checkboxes that span two columns are left out, as they would push the values to the right.
    for (QWidget *label : {static_cast<QWidget *>(skipTypesCheck), static_cast<QWidget *>(skipLargeCheck),
                           static_cast<QWidget *>(trimCheck), static_cast<QWidget *>(deleteOldCheck),
                           static_cast<QWidget *>(visibilityLabel)})
        labelWidth = std::max(labelWidth, label->sizeHint().width());
    for (QGridLayout *grid : {filterLayout, keepLayout, appearanceLayout})
        grid->setColumnMinimumWidth(0, labelWidth);

    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(filterBox);
    contentLayout->addWidget(keepBox);
    // This group is only placed here; reload() does not touch it.
    contentLayout->addWidget(new OtherDisksBox(content));
    contentLayout->addWidget(appearanceBox);
    contentLayout->addWidget(startBox);
    contentLayout->addStretch(1);

    // A small window scrolls rather than squeezing the controls.
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(content);
    // Lets the content grow with the window; without it, the content would keep its own size
    // inside the scroll area.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Which controls can be used follows the others through bindings.
    const auto enabledWhileChecked = [this](QWidget *control, QCheckBox *check) {
        m_bindings << bind(control, "enabled", ValueSource::fromProperty(check, "checked"),
                           QStringLiteral("Differentto0ValueTransformer"));
    };
    enabledWhileChecked(skipTypesEdit, skipTypesCheck);
    enabledWhileChecked(skipLargeSpin, skipLargeCheck);
    enabledWhileChecked(trimSpin, trimCheck);
    enabledWhileChecked(deleteOldSpin, deleteOldCheck);
    // Without a visibility manager the getter gives 0, which disables the box. For the option
    // below, -1 stands for the same case and can never equal 2.
    m_bindings << bind(visibilityCombo, "enabled",
                       ValueSource::fromGetter([this] { return QVariant(m_visibilityManager ? 1 : 0); }),
                       QStringLiteral("Differentto0ValueTransformer"));
    // The option refines the tray-only setting (index 2) and nothing else.
    m_bindings << bind(visibilityOptionCheck, "enabled",
                       ValueSource::fromSignal(
                           visibilityCombo, &QComboBox::currentIndexChanged,
                           [this] { return QVariant(m_visibilityManager ? visibilityCombo->currentIndex() : -1); }),
                       QStringLiteral("Equalto2ValueTransformer"));

    // The stored values go in before the connections are made, so filling the page is not taken
    // for a change by the user.
    reload();

    connectFlag(skipTypesCheck, Settings::skipTypes);
    connectFlag(skipLargeCheck, Settings::skipLarge);
    connectFlag(changeIconCheck, Settings::changeIconDuringBackup);
    connectFlag(notificationsCheck, Settings::desktopNotifications);
    // Runs when editing ends, not at each key, so a half-typed extension is not stored. setText()
    // does not emit editingFinished, so showing the cleaned list does not call this again, and an
    // unchanged list is not written.
    connect(skipTypesEdit, &QLineEdit::editingFinished, this, [this] {
        const QString list = normalizedTypeList(skipTypesEdit->text());
        if (list != skipTypesEdit->text())
            skipTypesEdit->setText(list);
        if (list != Settings::skipTypesList.value())
            Settings::skipTypesList.set(list);
    });
    connectNumber(skipLargeSpin, Settings::skipLargeThreshold);
    // Trimming and expiry delete backups: a stricter value asks first.
    connect(trimCheck, &QCheckBox::toggled, this, [this] { proposeLimit(); });
    connect(trimSpin, &QSpinBox::valueChanged, this, [this] { proposeLimit(); });
    connect(deleteOldCheck, &QCheckBox::toggled, this, [this] { proposeExpiry(); });
    connect(deleteOldSpin, &QSpinBox::valueChanged, this, [this] { proposeExpiry(); });
    // The signal activated comes only from a choice by the user, unlike currentIndexChanged, so a
    // value set by reloadVisibility() is not written back to the manager.
    connect(visibilityCombo, &QComboBox::activated, this, [this](int index) {
        if (m_visibilityManager)
            m_visibilityManager->setVisibilitySetting(index);
    });
    // As with the combo box, clicked is used instead of toggled because setChecked() does not emit
    // it.
    connect(visibilityOptionCheck, &QCheckBox::clicked, this, [this](bool on) {
        if (m_visibilityManager)
            m_visibilityManager->setVisibilityOption(on ? 1 : 0);
    });
    // Where the application shows itself can also change from outside this page.
    m_visibilityObserver = notificationCenter->addObserver(kVisibilitySettingDidChangeNotificationKey,
                                                           [self = QPointer(this)](const auto &) {
                                                               if (self && self->thread() == QThread::currentThread())
                                                                   self->reloadVisibility();
                                                           });
}

SettingsPage::~SettingsPage()
{
    // The observer is registered at the end of build(), so a page that was never shown has none to
    // remove.
    if (m_built)
        notificationCenter->removeObserver(m_visibilityObserver);
}

// Shows the stored values again without storing anything. Safe to call before the page is built
// and as often as needed afterwards.
void SettingsPage::reload()
{
    if (!m_built)
        return; // read when the controls are made
    const QList<QObject *> controls{skipTypesCheck,  skipTypesEdit,     skipLargeCheck, skipLargeSpin,
                                    trimCheck,       trimSpin,          deleteOldCheck, deleteOldSpin,
                                    changeIconCheck, notificationsCheck};
    // Without the blockers, setting trimCheck would call proposeLimit() while trimSpin still shows
    // its old number, and that mixed pair could be stored or raise a question. They last until the
    // method returns.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject *control : controls)
        blockers.push_back(std::make_unique<QSignalBlocker>(control));

    skipTypesCheck->setChecked(Settings::skipTypes.isOn());
    skipTypesEdit->setText(Settings::skipTypesList.value());
    skipLargeCheck->setChecked(Settings::skipLarge.isOn());
    // The stored number is 64 bits wide, so it is capped before the cast: 3,000,000,000 would not
    // fit an int and is shown as 100,000,000. The stored value stays as it is.
    skipLargeSpin->setValue(int(std::min<qint64>(Settings::skipLargeThreshold.value(), kMaximumMebibytes)));
    trimCheck->setChecked(Settings::trimBackups.isOn());
    trimSpin->setValue(int(std::min<qint64>(Settings::trimBackupsThreshold.value(), kMaximumMebibytes)));
    deleteOldCheck->setChecked(Settings::deleteOld.isOn());
    deleteOldSpin->setValue(int(std::min<qint64>(Settings::deleteOldThreshold.value(), kMaximumDays)));
    changeIconCheck->setChecked(Settings::changeIconDuringBackup.isOn());
    notificationsCheck->setChecked(Settings::desktopNotifications.isOn());
    // Also refreshes the bindings, which heard nothing of the changes above because the signals
    // were blocked.
    reloadVisibility();
}

void SettingsPage::reloadVisibility()
{
    if (!m_built)
        return;
    // The option's binding listens to this combo box, so it misses the change made here;
    // updateEnabled() below makes up for that.
    const QSignalBlocker comboBlocker(visibilityCombo);
    const QSignalBlocker optionBlocker(visibilityOptionCheck);
    if (m_visibilityManager) {
        // Keeps the index within the four entries, so a setting outside 0 to 3 shows the nearest
        // one instead of an empty box.
        visibilityCombo->setCurrentIndex(qBound(0, int(m_visibilityManager->visibilitySetting()), 3));
        visibilityOptionCheck->setChecked(m_visibilityManager->visibilityOption() == 1);
    }
    updateEnabled();
}

// Call this after changing a control with its signals blocked; otherwise a number could stay
// disabled beside a ticked checkbox.
void SettingsPage::updateEnabled()
{
    for (Binding *binding : std::as_const(m_bindings))
        binding->update();
}

void SettingsPage::proposeLimit()
{
    // The function passed here runs on a background thread, so it captures nothing and must not
    // touch the page or its controls. It gets the proposed limit as an argument.
    propose({trimCheck, trimSpin, &Settings::trimBackups, &Settings::trimBackupsThreshold, &m_limitQuestion},
            [](const QByteArray &, qint64 limit) {
                const Doomed doomed = doomedByLimit(limit);
                if (doomed.count == 0)
                    return Consequence();
                // The translation picks its plural form by the count given for %n, while arg()
                // fills in the limit, grouped as the locale does it, and the size.
                return Consequence{
                    qsizetype(doomed.count),
                    tr("With a limit of %1 MiB, Ashvault will delete the %n oldest backups, with a total size of %2, "
                       "to make the backup folder fit.",
                       nullptr, int(doomed.count))
                        .arg(QLocale().toString(limit), formattedByteSize(qint64(doomed.bytes)))};
            });
}

void SettingsPage::proposeExpiry()
{
    // Works as in proposeLimit(), also on a background thread, but needs the folder in order to
    // measure the expired backups.
    propose({deleteOldCheck, deleteOldSpin, &Settings::deleteOld, &Settings::deleteOldThreshold, &m_expiryQuestion},
            [](const QByteArray &folder, qint64 days) {
                const Doomed doomed = doomedByAge(folder, days);
                if (doomed.count == 0)
                    return Consequence();
                // One text can inflect for one %n only, and here that is the number of backups.
                // The days are therefore translated on their own and inserted as %1, so that 1 day
                // and 30 days both read correctly.
                return Consequence{
                    qsizetype(doomed.count),
                    tr("Keeping backups for %1, Ashvault will delete the %n backups older than that, with a total "
                       "size of %2.",
                       nullptr, int(doomed.count))
                        .arg(tr("%n day(s)", nullptr, int(days)), formattedByteSize(qint64(doomed.bytes)))};
            });
}

// Stores a harmless change at once. For a stricter one it works out the consequence in the
// background, asks on the page's thread if anything would be deleted, and stores only after a yes.
// Until then the stored values stay as they were, so the engine does not act on an unconfirmed
// limit.
void SettingsPage::propose(const DeletingSetting &setting,
                           const std::function<Consequence(const QByteArray &folder, qint64 value)> &consequence)
{
    const bool on = setting.check->isChecked();
    const qint64 value = setting.spin->value();
    // Holds the values as they were at the time of the call, so what gets stored is what the
    // question was about, whatever the controls show by then.
    const auto store = [setting, on, value] {
        setting.enabled->set(on);
        setting.value->set(value);
    };
    const quint64 asked = ++*setting.question; // a newer value replaces a question still being prepared
    // With a stored limit of 1000 that is on, 500 is stricter, while 1000 and 2000 are not.
    // Switching a limit on counts as stricter at any number, and switching it off never does.
    const bool stricter = on && (!setting.enabled->isOn() || value < setting.value->value());
    if (!stricter) {
        store();
        return;
    }
    // Measuring the backups can take a while: in the background, then asked here.
    const QByteArray folder = QFile::encodeName(lw->suppURL().toLocalFile());
    dispatch_async_back([self = QPointer(this), setting, asked, folder, value, store, consequence] {
        const Consequence doomed = consequence(folder, value);
        dispatch_async_main([self, setting, asked, doomed, store] {
            // The order matters: question points into the page, so self has to be tested first. If
            // 500 is being measured as question 7 and the user then enters 2000, the counter
            // becomes 8, 2000 is stored, and the answer for 500 is dropped here.
            const auto current = [&] { return self && *setting.question == asked; };
            if (!current())
                return;
            // Nothing would be deleted by the stricter value, so it is stored without a question.
            if (doomed.count == 0) {
                store();
                return;
            }
            const int answer = alert_destructive(tr("Delete Backups Now?"), doomed.message,
                                                 DeleteQuestion::buttonTitle(doomed.count), tr("Cancel"));
            // Checked again because events go on while the alert is open: the page may have been
            // closed, or a newer value proposed. In the second case that newer call decides what
            // is stored.
            if (!current())
                return;
            // Only the delete button stores the value; whatever else closes the alert counts as a
            // cancel.
            if (answer == AlertFirstButton) {
                store();
                return;
            }
            // Cancelled: the stored values are shown again.
            const QSignalBlocker checkBlocker(setting.check);
            const QSignalBlocker spinBlocker(setting.spin);
            setting.check->setChecked(setting.enabled->isOn());
            // Capped at the control's own maximum before the cast, as in reload().
            setting.spin->setValue(int(std::min<qint64>(setting.value->value(), setting.spin->maximum())));
            // The enabling binding missed the blocked change. If the limit was off before, its
            // number has to be disabled again.
            self->updateEnabled();
        });
    });
}
