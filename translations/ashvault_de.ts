<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AppDelegate</name>
    <message>
        <source>Ashvault is running in the background</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>It keeps backing up your Trash. This desktop has no system tray for its icon: to open Ashvault, start it from your applications menu.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Build:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Ashvault?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ashvault can only make backups of your Trash while it is running! If you quit Ashvault, no more backups will be performed. Are you sure you want to quit Ashvault?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Ashvault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue running</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupsPage</name>
    <message>
        <source>Automatic Backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic backup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch automatic backup of the Trash on or off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Trash &amp;Access Settings…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backing up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Ashvault at &amp;login, so that it keeps backing up the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ashvault only makes backups while it is running</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search by name or original location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Search</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show only the backups whose name or original location contains this text (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the selected backups back where they were before they were trashed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore &amp;To…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the selected backups into a folder of your choice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete the selected backups</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BackupsTableModel</name>
    <message>
        <source>Measuring…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DEFUNCT BACKUP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DISK NOT CONNECTED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Left %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (incomplete)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backed up %1; when it was deleted is not known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where it was before it was trashed is not known</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its item is still in the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its item left the Trash %1, when the Trash was emptied or it was deleted from there</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not in the Trash, or not seen there since Ashvault started</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Original Location</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>BatchProgress</name>
    <message>
        <source>%1 of %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 – %2 of %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Deleting %1 Backups</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ByteSize</name>
    <message>
        <source>%1 KiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 GiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 TiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 PiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 EiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: ashvault [OPTION]
       ashvault COMMAND [ARGUMENT...]
Keeps a safety copy of everything moved to the Trash, in the background, with a tray icon.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
  -h, --help       show this help and exit
  -v, --version    show the version and exit
      --headless   run the backups without tray icon or windows (no display needed)
      --background start without opening the window, as at login
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
Commands (no display needed):
  list [--json] [PATTERN...]    one line per backup: deletion date, size, original
                                path (the backup&apos;s name when it has none)
  restore PATTERN... [--to DIR] [--keep-both]
                                put the matching backups back where they were, or into DIR;
                                nothing is ever replaced: with --keep-both an item in the
                                way stays and the backup comes beside it, &quot;NAME (restored)&quot;
  put-back PATTERN...           put the matching backups back into the Trash
  emptied [--json]              the latest emptyings of the Trash: number, time, items,
                                size, which Trash
  put-back --emptied [N]        undo the latest (or the Nth latest) emptying: its items go
                                back into the Trash they left; nothing is added twice
  restore --emptied [N] [--to DIR] [--keep-both]
                                restore the items of that emptying to where they were
  status                        on or off, the checks, the number and size of the backups
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>
A PATTERN is a shell wildcard pattern (*, ?, [...]; * also matches /) compared with
each backup&apos;s original name, its original path and its backup name. With --json,
names and paths whose text is not their exact bytes also come as base64 bytes
(&quot;originalPathBytes&quot;).
Restore and put-back exit with status 1 when nothing matched or anything was not done.
While Ashvault runs, the commands are carried out by it.

Started a second time, Ashvault brings the running instance&apos;s window up.
Backups: %1; settings and records: %2.
See ashvault(1).
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Try &apos;ashvault --help&apos; for more information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DeleteQuestion</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The backup of “%1” (%2) will be deleted for good. It cannot be restored afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete %1 Backups?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The %1 selected backups (%2 in all) will be deleted for good. They cannot be restored afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All Backups?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The one backup (%1) will be deleted for good. It cannot be restored afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All %1 backups (%2 in all) will be deleted for good. They cannot be restored afterwards.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Delete %n Backup(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Could not back up “%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>…and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items in the Trash could not be backed up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Automatic backup was turned off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk that holds your backups is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup is paused until the disk is connected again. Nothing is written to the backup folder meanwhile.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups older than the limit in the settings were deleted, %1 in all.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The oldest backups were deleted to keep the backup folder under its size limit, %1 in all.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Trash of %1 is not backed up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Items deleted on this removable disk are not protected. To back them up, switch the disk on under Other Disks in Ashvault&apos;s settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash emptied — %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trash of %1 emptied — %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo puts them all back into the Trash, with their original places and dates.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) were deleted</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Ashvault kept %n item(s) (%1)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DocumentationPage</name>
    <message>
        <source>Overview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restoring</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups on this computer: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmptyingBar</name>
    <message>
        <source>Put All Back into Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo the emptying: every item goes back into the Trash it left, with its original place and date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put every item of this emptying back where it was before it was trashed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show All Backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (%1 removed since)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmptyingUndoRunner</name>
    <message>
        <source> and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emptied today at %1 — %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emptied yesterday at %1 — %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emptied on %1 at %2 — %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing was put back into the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk whose Trash was emptied, %1, is not connected. Connect it and undo again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Everything is in the Trash already</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not there any more, their backups removed since: %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not be put back: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopped before the end: the items not listed above were not put back.</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Putting %n Item(s) Back into the Trash</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) put back into the Trash</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) were in the Trash already.</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemListLine</name>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>…and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KTRatingWindowController</name>
    <message>
        <source>How do you like %1 so far?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I like it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I have a problem</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not sure yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Awesome! A rating helps others find %1 and keeps it going.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    Rate in the store</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    Rate on Patchwell</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>We are sorry to hear that. Please tell us what went wrong, and we will do our best to fix it.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send feedback by mail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Don&apos;t ask again</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    Rate on AlternativeTo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>    Rate on FileHorse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 asks for your feedback only rarely and at maximum only once per app-version. Are you sure you want to turn this off completely?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn off feedback dialog</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>KTWKWebView</name>
    <message>
        <source>the page&apos;s renderer ended (status %1, code %2)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Localizable</name>
    <message>
        <source>Send</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show Report File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Never</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please fill in additional details here</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The report could not be saved in %@, so it was not sent.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Mail Program Opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%@ could not restart itself. Please do so yourself.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restart %@</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show URL in Tooltip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open URL in Browser</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy URL to Clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fatal Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send to support</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <source>Restore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore To…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put Back into Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 item in the Trash could not be backed up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items in the Trash could not be backed up.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These items in the Trash could not be backed up:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1 item was not backed up by your settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 items were not backed up by your settings.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These items in the Trash were not backed up by your settings:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (incomplete)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (disk not connected)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 of %2 backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> (still measuring)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No backups yet.
While automatic backup is on, every item that reaches the Trash is kept here, also after the Trash is emptied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No backups match “%1”.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backing up items from the Trash…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open %1 backups, each with its application?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These backups could not be opened:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) for a total size of %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) selected, %1</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OtherDisksBox</name>
    <message>
        <source>Other Disks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Items deleted on another disk go to that disk&apos;s own Trash. Back up the Trash of:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No other disks are mounted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>removable, %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nothing has been deleted on this disk yet</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Its Trash: %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProgressSheet</name>
    <message>
        <source>Please wait until the operation finishes…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PromotionWindow</name>
    <message>
        <source>About %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1 (Build %2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeps a safety copy of everything you move to the Trash, so that emptying it is not the end of a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is free software under the GNU General Public License, version 3 or later.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Licence</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backup Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&lt;h2&gt;What Ashvault does&lt;/h2&gt;&lt;p&gt;Ashvault keeps a safety copy of everything you move to the Trash. Emptying the Trash, or a program that empties it for you, is then no longer the end of a file.&lt;/p&gt;&lt;p&gt;While Ashvault runs, it watches your Trash. Within a few seconds of an item arriving there, Ashvault copies it into its backup folder. Files, folders and links are copied exactly, with their names, dates and permissions.&lt;/p&gt;&lt;h3&gt;Where the backups are kept&lt;/h3&gt;&lt;p&gt;Backups live in Ashvault&apos;s own folder in your data folder (&lt;code&gt;$XDG_DATA_HOME/Ashvault&lt;/code&gt;, usually &lt;code&gt;~/.local/share/Ashvault&lt;/code&gt;). On this computer that is:&lt;/p&gt;&lt;p&gt;&lt;code&gt;%1&lt;/code&gt;&lt;/p&gt;&lt;p&gt;Each backup is named after the item&apos;s modification date and its name, for example &lt;code&gt;2021-03-07_09.05.02__Report.pdf&lt;/code&gt;. Ashvault keeps the list of its backups in its settings; other files in the folder are left alone.&lt;/p&gt;&lt;h3&gt;Turning it on&lt;/h3&gt;&lt;p&gt;A fresh installation starts with automatic backup switched off. Open the &lt;b&gt;Backups&lt;/b&gt; page and flip the switch. Ashvault only makes backups while it is running, so keep it running in the background: &lt;b&gt;Start Ashvault at login&lt;/b&gt;, on the same page and in the settings, starts it whenever you log in.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;h2&gt;Restoring backups&lt;/h2&gt;&lt;p&gt;The &lt;b&gt;Backups&lt;/b&gt; page lists every backup with the item&apos;s own name, the folder it was trashed from, when it was deleted and its size. Click a column&apos;s header to sort by it; type in the search field (Ctrl+F) to keep the backups whose name or original location contains what you type.&lt;/p&gt;&lt;ol&gt;&lt;li&gt;Select one or more backups (hold Ctrl or Shift to select several; Ctrl+A selects all).&lt;/li&gt;&lt;li&gt;Click &lt;b&gt;Restore&lt;/b&gt; (or press Return) to put them back where they were. Folders that are gone are made again.&lt;/li&gt;&lt;/ol&gt;&lt;p&gt;Ashvault never replaces anything. When something of the same name is already where a backup goes, it asks once for the whole selection: &lt;b&gt;Keep Both&lt;/b&gt; restores the backup beside it under a name such as “report (restored).txt”; &lt;b&gt;Choose Folder…&lt;/b&gt; restores it into a folder of your choice. A backup whose original place is not known can be restored into a folder of your choice.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Restore To…&lt;/b&gt; copies the selected backups into a folder you choose, under their own names; if that folder already holds items of the same names, Ashvault asks once, naming them: &lt;b&gt;Keep Both&lt;/b&gt; restores beside them under new names, &lt;b&gt;Choose Folder…&lt;/b&gt; picks another folder. Restoring is copying: the backup stays in the list and in the backup folder. A long restore shows its progress, and its &lt;b&gt;Cancel&lt;/b&gt; stops it. When it is done, the Backups page says what went where, with &lt;b&gt;Show in Folder&lt;/b&gt; (and so does a desktop notification while notifications are on).&lt;/p&gt;&lt;p&gt;The list&apos;s context menu (right click) can also put backups back into the Trash, where the desktop&apos;s own Trash shows them, open a read-only copy of a backup, or show the backup folder.&lt;/p&gt;&lt;h3&gt;Deleting backups&lt;/h3&gt;&lt;p&gt;Select backups and click &lt;b&gt;Delete&lt;/b&gt; (or press the Delete key) to remove them from the list and from the backup folder. Ashvault first asks, naming how many backups and how much space; Return and Escape answer Cancel. It always asks: deleted backups cannot be restored. The tray menu can also delete all backups at once, after asking.&lt;/p&gt;&lt;h3&gt;Keyboard&lt;/h3&gt;&lt;p&gt;Ctrl+1, Ctrl+2 and Ctrl+3 show the Settings, Backups and Help pages; F1 shows Help; Ctrl+W closes the window. In the list of backups the arrow keys move and Tab goes on to the buttons; Shift+F10 or the Menu key opens the list&apos;s menu, and Escape in the search field empties it. Every button and check box has an access key (Alt and its underlined letter).&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;h2&gt;Settings&lt;/h2&gt;&lt;h3&gt;What is backed up&lt;/h3&gt;&lt;p&gt;&lt;b&gt;Skip files with these extensions&lt;/b&gt;: items whose name ends in one of the listed extensions are not copied. Write the extensions without the dot and separate them with spaces, for example &lt;code&gt;iso mkv mov mp4&lt;/code&gt;. Upper and lower case do not matter: &lt;code&gt;mov&lt;/code&gt; also matches &lt;code&gt;MOV&lt;/code&gt;. The Backups page lists the items skipped.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Skip items larger than&lt;/b&gt;: an item (a file, or a folder with everything in it) above this size is not copied. Sizes are in mebibytes (1 MiB = 1,048,576 bytes).&lt;/p&gt;&lt;h3&gt;Keeping backups&lt;/h3&gt;&lt;p&gt;&lt;b&gt;Limit the backup folder to&lt;/b&gt;: when the backup folder grows beyond this size, the oldest backups are deleted until it fits again.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Delete backups older than&lt;/b&gt;: backups are deleted once they are this many days old. Ashvault checks after every backup and once a day.&lt;/p&gt;&lt;h3&gt;Appearance&lt;/h3&gt;&lt;p&gt;&lt;b&gt;Show Ashvault&lt;/b&gt;: in the taskbar, in the system tray, in both, or nowhere. With the system tray only, Ashvault can still show itself in the taskbar while one of its windows is open. Shown nowhere, Ashvault keeps running; start it again to bring this window back.&lt;/p&gt;&lt;p&gt;&lt;b&gt;Change the tray icon while a backup is being made&lt;/b&gt; shows a different icon while items are being copied.&lt;/p&gt;&lt;p&gt;A number or a list of extensions takes effect when you press Return or leave the field, or at once when you use the arrows; a switch takes effect at once. A change that would delete backups you have now, such as a limit below the size of the backup folder, asks first.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;h2&gt;Troubleshooting&lt;/h2&gt;&lt;p&gt;The &lt;b&gt;Backups&lt;/b&gt; page shows Ashvault&apos;s state in one sentence:&lt;/p&gt;&lt;dl&gt;&lt;dt&gt;&lt;b&gt;Automatic backup of items in your Trash is enabled and operational&lt;/b&gt;&lt;/dt&gt;&lt;dd&gt;All is well: new items in the Trash are copied within seconds.&lt;/dd&gt;&lt;dt&gt;&lt;b&gt;Automatic backup of items in your Trash is currently turned off&lt;/b&gt;&lt;/dt&gt;&lt;dd&gt;Flip the switch to turn it on.&lt;/dd&gt;&lt;dt&gt;&lt;b&gt;Backup cannot be enabled because the volume holding your backups does not have a suitable file system&lt;/b&gt;&lt;/dt&gt;&lt;dd&gt;Your home folder is on a file system that does not keep files safely for Ashvault: a temporary (RAM) file system, a network share or a read-only medium. Ashvault works on local disks such as ext4, Btrfs or XFS.&lt;/dd&gt;&lt;dt&gt;&lt;b&gt;Backup cannot be enabled because Ashvault has no permission to read the Trash&lt;/b&gt;&lt;/dt&gt;&lt;dd&gt;Ashvault cannot read your Trash folder (&lt;code&gt;~/.local/share/Trash/files&lt;/code&gt;). This happens when its permissions were changed or when Ashvault runs in a sandbox without access to it. Click the button below the message to open the Trash folder or your desktop&apos;s application permissions, allow access, then come back to Ashvault.&lt;/dd&gt;&lt;/dl&gt;&lt;h3&gt;Backups marked DEFUNCT&lt;/h3&gt;&lt;p&gt;A backup listed with &lt;code&gt;!___ DEFUNCT BACKUP ___!&lt;/code&gt; is still in the list but its copy is no longer in the backup folder, for example because it was removed by hand. Delete it from the list.&lt;/p&gt;&lt;h3&gt;An item was not backed up&lt;/h3&gt;&lt;p&gt;Check the skip settings: its extension may be listed, or it may be larger than the limit. Items that are still being written to are copied a little later.&lt;/p&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Ashvault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>What is backed up and for how long</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Your backups, and whether automatic backup is on</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How Ashvault works</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Menu</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Ashvault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Ashvault, and quitting it</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 Help</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RestoreQuestions</name>
    <message>
        <source>Keep both “%1”?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” already exists in “%2”. Ashvault never replaces files or folders: Keep Both restores the backup beside it as “%3”; Choose Folder… restores it into a folder of your choice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>, </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep both for %1 backups?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Items of the same names already exist where these backups were: %1. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Items of the same names already exist in “%1”: %2. </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ashvault never replaces files or folders: Keep Both restores the backups beside them under new names such as “%1”; Choose Folder… restores them into a folder of your choice.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> The others go back where they were.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore “%1” into a folder of your choice?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore %1 of the selected backups into a folder of your choice?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where it was before it was trashed is not known: the Trash did not say.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Where they were before they were trashed is not known: the Trash did not say.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore To…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please select a folder to restore/copy the selected backups to:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RestoreQueue</name>
    <message>
        <source>an item is already at %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was not restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An item of the same name is already in “%1”. Ashvault never replaces files or folders: restore it again to keep both, or into another folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” is back in the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 backups are back in the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>“%1” was restored to “%2”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 backups were restored to “%2”</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 backups were restored to where they were</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>…and %1 more</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Putting %n Backup(s) Back into the Trash</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restoring %n Backup(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) could not be put back into the Trash:</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more backup(s) could not be restored:</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>What Is Backed Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip files with these &amp;extensions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>for example: iso mkv mov mp4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extensions without the dot, separated by spaces; upper and lower case do not matter</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extensions to skip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Skip items &amp;larger than:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Largest item to back up, in MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upper and lower case do not matter: &quot;mov&quot; also skips &quot;clip.MOV&quot;. Everything else that reaches the Trash is copied into the backup folder; what is skipped is listed on the Backups page.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keeping Backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Limit the backup &amp;folder to:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete backups &amp;older than:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size limit of the backup folder, in MiB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Age after which backups are deleted, in days</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>When the folder grows beyond its limit, the oldest backups are deleted first. A change that would delete backups you have now asks first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Show Ashvault:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nowhere (start Ashvault again to open this window)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the taskbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the system tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the taskbar and in the system tray</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Also show in the &amp;taskbar while a window is open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the tray &amp;icon while a backup is being made</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Notify when an item cannot be backed up, backups are deleted or restored</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start-up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Ashvault at lo&amp;gin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ashvault only makes backups while it is running.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete Backups Now?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusDisplay</name>
    <message>
        <source>Status: backup is paused because the disk that holds your backups is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status: automatic backup of items in your Trash is enabled and operational</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status: backup cannot be enabled because the volume holding your backups does not have a suitable file system</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status: backup cannot be enabled because Ashvault has no permission to read the Trash</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status: automatic backup of items in your Trash is currently turned off</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Backups</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Backup Folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete All Backups…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Ashvault…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send Support Request…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Ashvault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn Backups Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Turn Backups On</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Undo Empty Trash (%n item(s))</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrayPresenter</name>
    <message>
        <source>Show All Backups…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Paused, the disk that holds your backups is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>On</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 — %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no backups to delete.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status: paused, the disk that holds your backups is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>Status: %n item(s) in the Trash could not be backed up</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Status: backups enabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status: backups disabled</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>On, %n item(s) could not be backed up</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TraylessFallback</name>
    <message>
        <source>Quit Ashvault</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This desktop has no system tray, so Ashvault cannot keep its icon there. Its window stays in the taskbar instead: closing it minimises it, and backups go on in the background. To quit Ashvault, press Ctrl+Q in its window.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
