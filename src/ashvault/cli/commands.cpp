// SPDX-FileCopyrightText: 2026 The Ashvault developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands.h"

#include <ashvault/engine/ashvault.h>
#include <ashvault/engine/backuprecords.h>
#include <ashvault/engine/emptyingundo.h>
#include <ashvault/engine/keys.h>
#include <ashvault/engine/restoration.h>
#include <ashvault/engine/settings.h>
#include <lumakit/core/dispatchhelpers.h>
#include <lumakit/core/lumakit.h>
#include <lumakit/foundation/bytesizes.h>
#include <lumakit/foundation/filenames.h>
#include <lumakit/foundation/filesystem.h>
#include <platform/singleinstance.h>
#include <platform/standardfolders.h>
#include <platform/translations.h>
#include <platform/userdefaults.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <cstdio>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kCommands[] = {"list", "status", "restore", "put-back", "emptied"};

// The columns of `list` and `emptied`: a local time, a size.
const QString kShownDate = QStringLiteral("yyyy-MM-dd HH:mm:ss");
constexpr qsizetype kSizeColumn = 11;

// How long a start waits for the lock or for the running instance to take a command (it
// may be starting, or another command may hold the lock for a moment).
constexpr std::chrono::seconds kInstanceAnswer{30};

// Context words travel before the command in a request: the working folder, then the colour
// flag ("colour" or "plain") with the asker's languages and the locale of its numbers after
// spaces ("plain de-DE,de de_DE"; an instance that knows no languages reads the flag alone, one
// that knows no number locale writes numbers as the first language does).
constexpr qsizetype kRequestContextWords = 2;

// The commands' words, in the asker's language (the running instance carrying the command out
// speaks it too). Names, paths, options and JSON stay as they are.
struct Commands
{
    Q_DECLARE_TR_FUNCTIONS(Commands)
};

QString colour(const CommandContext &context, const char *code, const QString &text)
{
    return context.colour ? QStringLiteral("\033[") + QLatin1String(code) + u'm' + text + QStringLiteral("\033[0m")
                          : text;
}

void fail(const CommandContext &context, const QString &message)
{
    context.err((colour(context, "31", QStringLiteral("ashvault:")) + u' ' + message + u'\n').toUtf8());
}

// A line for standard output.
void say(const CommandContext &context, const QString &line) { context.out((line + u'\n').toUtf8()); }

// Names and paths on one line each, with nothing in them a terminal acts on: a control
// character of either range (C0 with DEL, and U+0080 to U+009F) and a byte that is not
// UTF-8 are shown as \xHH per byte, never passed to the terminal. The exact bytes are in
// --json's output.
QByteArray printable(const QByteArray &bytes)
{
    const auto escaped = [](const QByteArray &raw) {
        QByteArray shown;
        for (const char c : raw)
            shown += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        return shown;
    };
    QByteArray shown;
    shown.reserve(bytes.size());
    const QList<QByteArray> components = bytes.split('/');
    for (qsizetype part = 0; part < components.size(); ++part) {
        if (part > 0)
            shown += '/';
        // The record text: what is not a character is an escape "/HH" of its byte.
        const QString text = nameFromBytes(components.at(part));
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            if (c == u'/') {
                shown += escaped(QByteArray::fromHex(text.mid(i + 1, 2).toLatin1()));
                i += 2;
            } else if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) {
                shown += escaped(QString(QChar(c)).toUtf8());
            } else {
                const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
                shown += text.mid(i, length).toUtf8();
                i += length - 1;
            }
        }
    }
    return shown;
}

// A name or path as a placeholder of a text: printable() is UTF-8 throughout, so its bytes
// come out exactly as they went in.
QString shown(const QByteArray &bytes) { return QString::fromUtf8(printable(bytes)); }

// Local time with its offset, so a script reads the moment exactly.
QJsonValue isoDate(const QDateTime &date)
{
    // An unknown date becomes JSON null rather than an empty string, so a reader can test for it.
    if (!date.isValid())
        return QJsonValue::Null;
    // Qt writes a plain local time without an offset. Converting it to a fixed offset first gives
    // text such as 2024-05-01T14:00:00+02:00.
    const QDateTime local = date.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// In the asker's number format, also when the running instance writes it.
QString shownSize(quint64 bytes) { return formattedByteSize(qint64(bytes), SpokenLanguage::locale()); }

struct Backup
{
    // The key for every call to BackupRecords and Restoration; the other fields are looked up from
    // it.
    QString record;
    QByteArray name; // the name it is restored under
    // Empty when the records know no origin; both the original path and the deletion date are then
    // unknown.
    std::optional<BackupRecords::Origin> origin;
    QDateTime made;
};

QList<Backup> allBackups()
{
    // Fetched once for the whole list. A record without an entry gets an invalid date, which
    // list() shows as unknown.
    const QVariantMap dates = BackupRecords::backupDates();
    QList<Backup> backups;
    for (const QString &record : BackupRecords::backups())
        backups.append({record, Restoration::restoredName(record), BackupRecords::origin(record),
                        dates.value(record).toDateTime()});
    return backups;
}

// The name bytes a record text stands for (the text's own bytes when it is no canonical image).
QByteArray recordBytes(const QString &record) { return bytesFromName(record).value_or(record.toUtf8()); }

bool matches(const Backup &backup, const QByteArray &pattern)
{
    const auto match = [&pattern](const QByteArray &text) {
        return !text.isEmpty() && fnmatch(pattern.constData(), text.constData(), 0) == 0;
    };
    return match(backup.name) || (backup.origin && match(backup.origin->path)) || match(recordBytes(backup.record));
}

// The backups any of the patterns matches, in record order (oldest first); says which
// pattern matched nothing. Empty patterns: all.
std::optional<QList<Backup>> select(const QList<QByteArray> &patterns, const CommandContext &context)
{
    const QList<Backup> backups = allBackups();
    if (patterns.isEmpty())
        return backups;
    QList<Backup> chosen;
    QList<bool> used(patterns.size(), false);
    for (const Backup &backup : backups) {
        bool any = false;
        for (qsizetype i = 0; i < patterns.size(); ++i)
            if (matches(backup, patterns.at(i)))
                any = used[i] = true;
        if (any)
            chosen.append(backup);
    }
    bool allUsed = true;
    for (qsizetype i = 0; i < patterns.size(); ++i)
        if (!used.at(i)) {
            fail(context, Commands::tr("no backup matches '%1'").arg(shown(patterns.at(i))));
            allUsed = false;
        }
    if (!allUsed)
        return std::nullopt;
    return chosen;
}

// The Trash an emptying was of, for people (a column of `emptied`).
QString trashOf(const BackupRecords::Emptying &emptying)
{
    return emptying.disk.isEmpty() ? Commands::tr("home Trash") : Commands::tr("Trash of %1").arg(shown(emptying.disk));
}

// The Nth latest emptying, or nullopt after saying there is none.
std::optional<BackupRecords::Emptying> emptyingNumber(const QString &command, qsizetype n,
                                                      const CommandContext &context)
{
    const std::optional<BackupRecords::Emptying> emptying = EmptyingUndo::nth(n);
    if (!emptying) {
        const qsizetype kept = BackupRecords::emptyings().size();
        fail(context, kept == 0 ? Commands::tr("%1: no emptying of the Trash is recorded").arg(command)
                                : Commands::tr("%1: there is no emptying %2 (%n recorded; see ashvault emptied)",
                                               nullptr, int(kept))
                                      .arg(command, QString::number(n)));
    }
    return emptying;
}

// What a run on an emptying says of its backups that went since it was recorded.
void tellGone(const QString &command, const QStringList &gone, const CommandContext &context)
{
    for (const QString &name : gone)
        fail(context, Commands::tr("%1: %2 is not there any more: its backup was removed since (trimmed, expired or "
                                   "deleted)")
                          .arg(command, shown(name.toUtf8())));
}

// The backup's size; nullopt when its item is not in the backup folder (removed by hand).
std::optional<quint64> backupSize(const QByteArray &folder, const QString &record)
{
    const std::optional<QByteArray> path = BackupRecords::itemPath(folder, record);
    const TreeSummary summary = path ? summarizeTree(*path) : TreeSummary();
    // An item that exists but holds no bytes gives 0, not nullopt; callers count nullopt alone as
    // missing.
    return summary.exists ? std::optional(summary.bytes) : std::nullopt;
}

// A JSON text for a name or path: the text itself when its UTF-8 is the same bytes;
// otherwise U+FFFD for each byte that is not a character, beside "<key>Bytes" holding the
// exact bytes in base64.
void putBytes(QJsonObject &object, const QString &key, const QByteArray &bytes)
{
    const QString text = displayPath(bytes);
    object.insert(key, text);
    if (text.toUtf8() != bytes)
        object.insert(key + QStringLiteral("Bytes"), QString::fromLatin1(bytes.toBase64()));
}

int list(const QList<QByteArray> &arguments, const CommandContext &context)
{
    bool json = false;
    QList<QByteArray> patterns;
    for (const QByteArray &argument : arguments) {
        if (argument == "--json")
            json = true;
        else if (argument.startsWith('-') && argument.size() > 1) {
            fail(context, Commands::tr("%1: unknown option '%2'").arg(QStringLiteral("list"), shown(argument)));
            return 2;
        } else
            patterns.append(argument);
    }
    const std::optional<QList<Backup>> backups = select(patterns, context);
    if (!backups)
        return 1;
    // Said to a person only: standard output stays empty, so a script sees no backups as no lines.
    if (backups->isEmpty() && !json)
        context.err((QStringLiteral("ashvault: ") + Commands::tr("no backups yet") + u'\n').toUtf8());
    const QByteArray folder = BackupRecords::folderPath();
    // Not in the folder while its disk is away: unavailable, not missing.
    const bool away = !Ashvault::checkBackupDisk();
    QJsonArray array;
    QString lines;
    for (const Backup &backup : *backups) {
        const std::optional<quint64> size = backupSize(folder, backup.record);
        const QDateTime deleted = backup.origin ? backup.origin->deletionDate : QDateTime();
        if (json) {
            QJsonObject object;
            object.insert(QStringLiteral("backup"), backup.record);
            putBytes(object, QStringLiteral("originalName"), backup.name);
            if (backup.origin)
                putBytes(object, QStringLiteral("originalPath"), backup.origin->path);
            else
                object.insert(QStringLiteral("originalPath"), QJsonValue::Null);
            object.insert(QStringLiteral("deletionDate"), isoDate(deleted));
            object.insert(QStringLiteral("backupDate"), isoDate(backup.made));
            object.insert(QStringLiteral("size"), qint64(size.value_or(0)));
            object.insert(QStringLiteral("missing"), !size && !away);
            object.insert(QStringLiteral("unavailable"), !size && away);
            object.insert(QStringLiteral("incomplete"), BackupRecords::isIncomplete(backup.record));
            array.append(object);
            continue;
        }
        // The deletion date when the Trash told it, else when the backup was made.
        const QDateTime shownDate = (deleted.isValid() ? deleted : backup.made).toLocalTime();
        lines += (shownDate.isValid() ? shownDate.toString(kShownDate)
                                      : Commands::tr("(date unknown)").leftJustified(kShownDate.size())) +
                 QStringLiteral("  ") +
                 (size   ? shownSize(*size)
                  : away ? Commands::tr("unavailable")
                         : Commands::tr("missing"))
                     .rightJustified(kSizeColumn) +
                 QStringLiteral("  ") + shown(backup.origin ? backup.origin->path : recordBytes(backup.record)) + u'\n';
    }
    context.out(json ? QJsonDocument(array).toJson(QJsonDocument::Indented) : lines.toUtf8());
    return 0;
}

int status(const QList<QByteArray> &arguments, const CommandContext &context)
{
    if (!arguments.isEmpty()) {
        fail(context, Commands::tr("%1: takes no arguments").arg(QStringLiteral("status")));
        return 2;
    }
    const auto yesNo = [&context](bool yes) {
        return yes ? colour(context, "32", Commands::tr("yes")) : colour(context, "31", Commands::tr("no"));
    };
    const bool on = Settings::backupStatus.isOn();
    const bool volumeGood = Ashvault::haveAPFS();
    const bool trashReadable = Ashvault::hasFullDiskAccess();
    const bool diskConnected = Ashvault::checkBackupDisk();
    const QByteArray folder = BackupRecords::folderPath();
    const QStringList records = BackupRecords::backups();
    quint64 bytes = 0;
    int missing = 0;
    int incomplete = 0;
    int withOrigin = 0;
    for (const QString &record : records) {
        const std::optional<quint64> size = backupSize(folder, record);
        bytes += size.value_or(0);
        missing += size ? 0 : 1;
        incomplete += BackupRecords::isIncomplete(record) ? 1 : 0;
        withOrigin += BackupRecords::origin(record) ? 1 : 0;
    }
    QStringList lines;
    lines << (Commands::tr("Automatic backup: %1")
                  .arg(on ? colour(context, "32", Commands::tr("on")) : colour(context, "33", Commands::tr("off"))));
    lines << (Commands::tr("Backup folder: %1").arg(shown(folder)));
    lines << (Commands::tr("  on a persistent local file system: %1").arg(yesNo(volumeGood)));
    lines << (Commands::tr("  on the disk that holds the backups: %1").arg(yesNo(diskConnected)));
    lines << (Commands::tr("Trash: %1").arg(shown(QFile::encodeName(StandardFolders::trashFilesFolder()))));
    lines << (Commands::tr("  can be read: %1").arg(yesNo(trashReadable)));
    // The number and size, then what the user should know of them, as a list.
    QStringList backupsLine{
        Commands::tr("Backups: %n, %1 in total", nullptr, int(records.size())).arg(shownSize(bytes))};
    if (missing > 0 && diskConnected)
        backupsLine << Commands::tr("%n missing from the backup folder", nullptr, missing);
    else if (missing > 0)
        backupsLine << Commands::tr("%n unavailable while their disk is not connected", nullptr, missing);
    if (incomplete > 0)
        backupsLine << Commands::tr("%n incomplete", nullptr, incomplete);
    backupsLine << Commands::tr("%n with their original location", nullptr, withOrigin);
    lines << (backupsLine.join(QStringLiteral(", ")));
    lines << (context.instancePid > 0 ? Commands::tr("Ashvault is running (process %1)").arg(context.instancePid)
                                      : Commands::tr("Ashvault is not running"));
    const QString mountPoint = Ashvault::backupDiskMountPoint();
    if (on && !(volumeGood && trashReadable))
        lines << (Commands::tr("A check fails: automatic backup is switched off when Ashvault next looks."));
    else if (on && !diskConnected && mountPoint.isEmpty())
        lines << (Commands::tr("The disk that holds your backups is not connected: backup is paused until it is "
                               "connected again."));
    else if (on && !diskConnected)
        lines << (Commands::tr("The disk that holds your backups is not connected (it was mounted at %1): backup "
                               "is paused until it is connected again.")
                      .arg(shown(QFile::encodeName(mountPoint))));
    context.out((lines.join(u'\n') + u'\n').toUtf8());
    return 0;
}

// Splits "PATTERN... [--to DIR]"; nullopt (after saying why) on a usage error.
struct Targets
{
    QList<QByteArray> patterns;
    std::optional<QByteArray> folder;
    bool keepBoth = false;
    qsizetype emptied = 0; // --emptied [N]: the Nth latest emptying's backups; 0: by pattern
};
std::optional<Targets> readTargets(const QString &command, const QList<QByteArray> &arguments, bool takesFolder,
                                   const CommandContext &context)
{
    Targets targets;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QByteArray &argument = arguments.at(i);
        if (takesFolder && (argument == "--to" || argument.startsWith("--to="))) {
            QByteArray folder = argument.mid(5);
            if (argument == "--to") {
                if (i + 1 >= arguments.size()) {
                    fail(context, Commands::tr("%1: --to needs a folder").arg(command));
                    return std::nullopt;
                }
                folder = arguments.at(++i);
            }
            if (folder.isEmpty()) {
                fail(context, Commands::tr("%1: --to needs a folder").arg(command));
                return std::nullopt;
            }
            targets.folder =
                withoutDotComponents(folder.startsWith('/') ? folder : context.workingFolder + '/' + folder);
        } else if (takesFolder && argument == "--keep-both") {
            targets.keepBoth = true;
        } else if (argument == "--emptied") {
            targets.emptied = 1;
            const QByteArray next = arguments.value(i + 1);
            bool number = false;
            const qsizetype n = next.toLongLong(&number);
            // "--emptied 2nd" or "--emptied last" means a number, not a pattern beside it.
            if (number ? n < 1 : !next.isEmpty() && !next.startsWith('-')) {
                fail(context, Commands::tr("%1: --emptied takes a number from 1 (the latest emptying), not '%2'")
                                  .arg(command, shown(next)));
                return std::nullopt;
            }
            if (number) {
                targets.emptied = n;
                ++i;
            }
        } else if (argument == "--") {
            targets.patterns += arguments.mid(i + 1);
            break;
        } else if (argument.startsWith('-') && argument.size() > 1) {
            fail(context, Commands::tr("%1: unknown option '%2'").arg(command, shown(argument)));
            return std::nullopt;
        } else
            targets.patterns.append(argument);
    }
    if (targets.emptied > 0 && !targets.patterns.isEmpty()) {
        fail(context, Commands::tr("%1: give either PATTERN or --emptied, not both").arg(command));
        return std::nullopt;
    }
    if (targets.patterns.isEmpty() && targets.emptied == 0) {
        fail(context,
             Commands::tr("%1: which backups? Give a PATTERN or --emptied (see ashvault --help)").arg(command));
        return std::nullopt;
    }
    return targets;
}

// A backup made without some of its item's entries says so wherever it is given back: the
// user must not take it for the whole item.
QString restoredLine(const QString &record, const QByteArray &target)
{
    return (BackupRecords::isIncomplete(record)
                ? Commands::tr("Restored %1 (incomplete: entries that could not be read were left out of its backup)")
                : Commands::tr("Restored %1"))
        .arg(shown(target));
}

QString putBackLine(const QString &record, const QByteArray &origin, const QByteArray &trashName)
{
    return (BackupRecords::isIncomplete(record)
                ? Commands::tr("Put back into the Trash: %1 (as %2) (incomplete: entries that could not be read were "
                               "left out of its backup)")
                : Commands::tr("Put back into the Trash: %1 (as %2)"))
        .arg(shown(origin), shown(trashName));
}

int restore(const QList<QByteArray> &arguments, const CommandContext &context)
{
    const std::optional<Targets> targets = readTargets(QStringLiteral("restore"), arguments, true, context);
    if (!targets)
        return 2;
    if (targets->folder) {
        struct stat status = {};
        if (stat(targets->folder->constData(), &status) != 0 || !S_ISDIR(status.st_mode)) {
            fail(context,
                 Commands::tr("%1: %2 is not a folder").arg(QStringLiteral("restore"), shown(*targets->folder)));
            return 1;
        }
    }
    std::optional<QList<Backup>> backups;
    int result = 0;
    if (targets->emptied > 0) {
        const std::optional<BackupRecords::Emptying> emptying =
            emptyingNumber(QStringLiteral("restore"), targets->emptied, context);
        if (!emptying)
            return 1;
        const QSet<QString> chosen(emptying->backups.cbegin(), emptying->backups.cend());
        backups = allBackups();
        backups->removeIf([&](const Backup &backup) { return !chosen.contains(backup.record); });
        tellGone(QStringLiteral("restore"), emptying->gone, context);
        result = emptying->gone.isEmpty() ? 0 : 1;
    } else {
        backups = select(targets->patterns, context);
    }
    if (!backups)
        return 1;
    // Many small backups restore at the pace of one flush of the disk per batch.
    Restoration::Batch batch;
    Restoration::Options options;
    options.batch = &batch;
    if (targets->keepBoth)
        options.conflict = Restoration::Conflict::KeepBoth;
    const auto tell = [&](const QString &record, const Restoration::Outcome &outcome) {
        const QString shownName = shown(recordBytes(record));
        switch (outcome.status) {
        case Restoration::Outcome::Status::Waiting:
            break;
        case Restoration::Outcome::Status::Restored:
            say(context, restoredLine(record, outcome.target));
            break;
        case Restoration::Outcome::Status::Exists:
            fail(context, Commands::tr("not restored %1: %2 already exists (nothing is replaced; --keep-both restores "
                                       "beside it, --to DIR elsewhere)")
                              .arg(shownName, shown(outcome.target)));
            result = 1;
            break;
        case Restoration::Outcome::Status::Failed:
        case Restoration::Outcome::Status::Cancelled:
            fail(context, Commands::tr("could not restore %1: %2").arg(shownName, outcome.reason.shown()));
            result = 1;
            break;
        }
    };
    const auto flush = [&] {
        for (const Restoration::Batch::Done &done : batch.flush())
            tell(done.record, done.outcome);
    };
    for (const Backup &backup : *backups) {
        tell(backup.record, targets->folder
                                ? Restoration::restore(backup.record, *targets->folder + '/' + backup.name, options)
                                : Restoration::restoreInPlace(backup.record, options));
        if (batch.isDue())
            flush();
    }
    flush();
    return result;
}

// Where a backup's item was: its original path, else its name.
QByteArray originOf(const QString &record)
{
    const std::optional<BackupRecords::Origin> origin = BackupRecords::origin(record);
    return origin ? origin->path : Restoration::restoredName(record);
}

int undoEmptying(qsizetype n, const CommandContext &context)
{
    const QString command = QStringLiteral("put-back");
    const std::optional<BackupRecords::Emptying> emptying = emptyingNumber(command, n, context);
    if (!emptying)
        return 1;
    const EmptyingUndo::Outcome outcome = EmptyingUndo::undo(*emptying);
    if (!outcome.missingDisk.isEmpty()) {
        fail(context, Commands::tr("%1: the disk whose Trash was emptied, %2, is not mounted: nothing was put back "
                                   "(connect it and run the command again)")
                          .arg(command, shown(outcome.missingDisk)));
        return 1;
    }
    for (const auto &[record, trashName] : outcome.putBack)
        say(context, putBackLine(record, originOf(record), trashName));
    for (const QString &record : outcome.alreadyInTrash)
        say(context, Commands::tr("Already in the Trash: %1").arg(shown(originOf(record))));
    for (const auto &[record, reason] : outcome.failed)
        fail(context, Commands::tr("could not put back %1: %2").arg(shown(originOf(record)), reason.shown()));
    tellGone(command, outcome.gone, context);
    const int items = int(emptying->backups.size() + emptying->gone.size());
    const QString putBack = QString::number(outcome.putBack.size());
    say(context,
        emptying->disk.isEmpty()
            ? Commands::tr("Put back %1 of %n items of the emptying of the home Trash", nullptr, items).arg(putBack)
            : Commands::tr("Put back %1 of %n items of the emptying of the Trash of %2", nullptr, items)
                  .arg(putBack, shown(emptying->disk)));
    return outcome.complete() ? 0 : 1;
}

int emptied(const QList<QByteArray> &arguments, const CommandContext &context)
{
    bool json = false;
    for (const QByteArray &argument : arguments) {
        if (argument != "--json") {
            fail(context, Commands::tr("%1: unknown argument '%2'").arg(QStringLiteral("emptied"), shown(argument)));
            return 2;
        }
        json = true;
    }
    QJsonArray array;
    QString lines;
    qsizetype number = 0;
    for (const BackupRecords::Emptying &emptying : BackupRecords::emptyings()) {
        ++number;
        const quint64 bytes = EmptyingUndo::recordedBytes(emptying);
        const qsizetype inTrash = EmptyingUndo::inTrash(emptying.backups).size();
        if (json) {
            QJsonObject object;
            object.insert(QStringLiteral("number"), qint64(number));
            object.insert(QStringLiteral("date"), isoDate(emptying.date));
            if (emptying.disk.isEmpty())
                object.insert(QStringLiteral("disk"), QJsonValue::Null);
            else
                putBytes(object, QStringLiteral("disk"), emptying.disk);
            object.insert(QStringLiteral("count"), qint64(emptying.backups.size()));
            object.insert(QStringLiteral("size"), qint64(bytes));
            object.insert(QStringLiteral("inTrash"), qint64(inTrash));
            object.insert(QStringLiteral("gone"), QJsonArray::fromStringList(emptying.gone));
            object.insert(QStringLiteral("backups"), QJsonArray::fromStringList(emptying.backups));
            array.append(object);
            continue;
        }
        // The Trash, then what became of its items since, as a list.
        QStringList where{trashOf(emptying)};
        if (!emptying.gone.isEmpty())
            where << Commands::tr("%n removed since", nullptr, int(emptying.gone.size()));
        if (inTrash > 0)
            where << Commands::tr("%n in the Trash again", nullptr, int(inTrash));
        lines += QString::number(number).rightJustified(2) + QStringLiteral("  ") +
                 emptying.date.toLocalTime().toString(kShownDate) + QStringLiteral("  ") +
                 Commands::tr("%n item(s)", nullptr, int(emptying.backups.size())).rightJustified(kSizeColumn) +
                 QStringLiteral("  ") + shownSize(bytes).rightJustified(kSizeColumn) + QStringLiteral("  ") +
                 where.join(QStringLiteral(", ")) + u'\n';
    }
    if (!json && lines.isEmpty())
        lines = Commands::tr("No emptying of the Trash is recorded.") + u'\n';
    context.out(json ? QJsonDocument(array).toJson(QJsonDocument::Indented) : lines.toUtf8());
    return 0;
}

int putBack(const QList<QByteArray> &arguments, const CommandContext &context)
{
    const std::optional<Targets> targets = readTargets(QStringLiteral("put-back"), arguments, false, context);
    if (!targets)
        return 2;
    if (targets->emptied > 0)
        return undoEmptying(targets->emptied, context);
    const std::optional<QList<Backup>> backups = select(targets->patterns, context);
    if (!backups)
        return 1;
    // An item put back before and still there gets no second copy.
    const QSet<QString> alreadyThere = EmptyingUndo::putBackAndThere();
    int result = 0;
    for (const Backup &backup : *backups) {
        if (alreadyThere.contains(backup.record)) {
            say(context, Commands::tr("Already in the Trash: %1").arg(shown(originOf(backup.record))));
            continue;
        }
        const Restoration::PutBackOutcome outcome = Restoration::putBack(backup.record);
        if (outcome.ok()) {
            say(context,
                putBackLine(backup.record, backup.origin ? backup.origin->path : backup.name, outcome.trashName));
        } else {
            fail(context, Commands::tr("could not put back %1: %2")
                              .arg(shown(recordBytes(backup.record)), outcome.reason.shown()));
            result = 1;
        }
    }
    return result;
}

// What a command's words are written to in a command-line process.
void writeTo(std::FILE *stream, const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    // Standard output and standard error are buffered differently; flushing after each write keeps
    // their lines in the order the command produced them.
    std::fflush(stream);
}

bool terminalTakesColour()
{
    return isatty(STDOUT_FILENO) && qEnvironmentVariableIsEmpty("NO_COLOR") && qgetenv("TERM") != "dumb";
}

} // namespace

bool isCommand(const QByteArray &word)
{
    // Compares the whole word, capitals included: "List" and "lis" are not commands.
    for (const std::string_view command : kCommands)
        if (word == QByteArrayView(command.data(), qsizetype(command.size())))
            return true;
    return false;
}

int runCommand(const QList<QByteArray> &arguments, const CommandContext &context)
{
    if (arguments.isEmpty() || !isCommand(arguments.first())) {
        fail(context, Commands::tr("unknown command"));
        return 2;
    }
    const QByteArray &command = arguments.first();
    const QList<QByteArray> rest = arguments.mid(1);
    if (command == "list")
        return list(rest, context);
    if (command == "status")
        return status(rest, context);
    if (command == "restore")
        return restore(rest, context);
    if (command == "emptied")
        return emptied(rest, context);
    return putBack(rest, context);
}

int runCommandLine(const QList<QByteArray> &arguments)
{
    CommandContext context;
    context.out = [](const QByteArray &bytes) { writeTo(stdout, bytes); };
    context.err = [](const QByteArray &bytes) { writeTo(stderr, bytes); };
    context.colour = terminalTakesColour();
    context.workingFolder = QFile::encodeName(QDir::currentPath());

    // One writer of the records: the running instance carries the command out.
    SingleInstance instance(StandardFolders::configHome());
    if (instance.lockOrFindHolder(kInstanceAnswer) == SingleInstance::Lock::HeldElsewhere) {
        QList<QByteArray> request{context.workingFolder, QByteArray(context.colour ? "colour" : "plain") + ' ' +
                                                             QLocale().uiLanguages().join(u',').toUtf8() + ' ' +
                                                             QLocale().name().toUtf8()};
        request += arguments;
        bool taken = false;
        const QByteArray command = arguments.value(0);
        const std::optional<int> status = instance.request(
            request, [](int stream, const QByteArray &bytes) { writeTo(stream == 2 ? stderr : stdout, bytes); },
            kInstanceAnswer, &taken);
        if (status)
            return *status;
        if (!taken)
            fail(context,
                 Commands::tr("Ashvault is running but did not carry out the command; try again when it has started"));
        else if (command == "restore")
            fail(context, Commands::tr("Ashvault stopped while restoring: what it reported above is done; an "
                                       "unfinished copy is removed when it starts again; run the command again for "
                                       "the rest"));
        else if (command == "put-back")
            fail(context, Commands::tr("Ashvault stopped while putting back: what it reported above is done; an "
                                       "unfinished copy is removed when it starts again; run the command again for "
                                       "the rest"));
        else
            fail(context, Commands::tr("Ashvault stopped before it finished the command; run it again"));
        return 1;
    }

    // None runs: this process holds the lock (released when it leaves) and is the writer.
    registerEngineDefaults();
    if (!lw)
        new Lumakit;
    // As the app does at its start: the records then tell of every backup in the folder.
    Ashvault::putRightWhatACrashLeft();
    const int status = runCommand(arguments, context);
    userDefaults->synchronize();
    return status;
}

void answerRequest(const std::shared_ptr<InstanceRequest> &request)
{
    const QList<QByteArray> &words = request->arguments();
    if (words.size() <= kRequestContextWords) {
        request->finish(2);
        return;
    }
    dispatch_async_back([request] {
        const QList<QByteArray> &words = request->arguments();
        const QList<QByteArray> flags = words.at(1).split(' ');
        const SpokenLanguage language(QString::fromUtf8(flags.value(1)).split(u',', Qt::SkipEmptyParts),
                                      QString::fromUtf8(flags.value(2)));
        CommandContext context;
        context.out = [request](const QByteArray &bytes) { request->write(1, bytes); };
        context.err = [request](const QByteArray &bytes) { request->write(2, bytes); };
        context.workingFolder = words.at(0);
        context.colour = flags.first() == "colour";
        context.instancePid = QCoreApplication::applicationPid();
        request->finish(runCommand(words.mid(kRequestContextWords), context));
    });
}
