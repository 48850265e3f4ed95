<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>BackupFailure</name>
    <message numerus="yes">
        <source>Backed up without %n entries that could not be read, such as %1</source>
        <translation>
            <numerusform>Backed up without %n entry that could not be read: %1</numerusform>
            <numerusform>Backed up without %n entries that could not be read, such as %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BatchProgress</name>
    <message numerus="yes">
        <source>Deleting %n Backups</source>
        <translation>
            <numerusform>Deleting %n Backup</numerusform>
            <numerusform>Deleting %n Backups</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ByteSize</name>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message numerus="yes">
        <source>%1: there is no emptying %2 (%n recorded; see ashvault emptied)</source>
        <translation>
            <numerusform>%1: there is no emptying %2 (%n recorded; see ashvault emptied)</numerusform>
            <numerusform>%1: there is no emptying %2 (%n recorded; see ashvault emptied)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Backups: %n, %1 in total</source>
        <translation>
            <numerusform>Backups: %n, %1 in total</numerusform>
            <numerusform>Backups: %n, %1 in total</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n missing from the backup folder</source>
        <translation>
            <numerusform>%n missing from the backup folder</numerusform>
            <numerusform>%n missing from the backup folder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unavailable while their disk is not connected</source>
        <translation>
            <numerusform>%n unavailable while their disk is not connected</numerusform>
            <numerusform>%n unavailable while their disk is not connected</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n incomplete</source>
        <translation>
            <numerusform>%n incomplete</numerusform>
            <numerusform>%n incomplete</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n with their original location</source>
        <translation>
            <numerusform>%n with their original location</numerusform>
            <numerusform>%n with their original location</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Put back %1 of %n items of the emptying of the home Trash</source>
        <translation>
            <numerusform>Put back %1 of %n item of the emptying of the home Trash</numerusform>
            <numerusform>Put back %1 of %n items of the emptying of the home Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Put back %1 of %n items of the emptying of the Trash of %2</source>
        <translation>
            <numerusform>Put back %1 of %n item of the emptying of the Trash of %2</numerusform>
            <numerusform>Put back %1 of %n items of the emptying of the Trash of %2</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n removed since</source>
        <translation>
            <numerusform>%n removed since</numerusform>
            <numerusform>%n removed since</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n in the Trash again</source>
        <translation>
            <numerusform>%n in the Trash again</numerusform>
            <numerusform>%n in the Trash again</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DeleteQuestion</name>
    <message numerus="yes">
        <source>Delete %n Backup(s)</source>
        <translation>
            <numerusform>Delete Backup</numerusform>
            <numerusform>Delete %n Backups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n Backups?</source>
        <translation>
            <numerusform>Delete %n Backup?</numerusform>
            <numerusform>Delete %n Backups?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The %n selected backups (%1 in all) will be deleted for good. They cannot be restored afterwards.</source>
        <translation>
            <numerusform>The %n selected backup (%1 in all) will be deleted for good. It cannot be restored afterwards.</numerusform>
            <numerusform>The %n selected backups (%1 in all) will be deleted for good. They cannot be restored afterwards.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n backups (%1 in all) will be deleted for good. They cannot be restored afterwards.</source>
        <translation>
            <numerusform>The %n backup (%1 in all) will be deleted for good. It cannot be restored afterwards.</numerusform>
            <numerusform>All %n backups (%1 in all) will be deleted for good. They cannot be restored afterwards.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message numerus="yes">
        <source>%n backup(s) were deleted</source>
        <translation>
            <numerusform>%n backup was deleted</numerusform>
            <numerusform>%n backups were deleted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Ashvault kept %n item(s) (%1)</source>
        <translation>
            <numerusform>Ashvault kept %n item (%1)</numerusform>
            <numerusform>Ashvault kept %n items (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %n more</source>
        <translation>
            <numerusform>…and %n more</numerusform>
            <numerusform>…and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) in the Trash could not be backed up</source>
        <translation>
            <numerusform>%n item in the Trash could not be backed up</numerusform>
            <numerusform>%n items in the Trash could not be backed up</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EmptyingBar</name>
    <message numerus="yes">
        <source>%1 (%n removed since)</source>
        <translation>
            <numerusform>%1 (%n removed since)</numerusform>
            <numerusform>%1 (%n removed since)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EmptyingUndoRunner</name>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n item</numerusform>
            <numerusform>%n items</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Putting %n Item(s) Back into the Trash</source>
        <translation>
            <numerusform>Putting %n Item Back into the Trash</numerusform>
            <numerusform>Putting %n Items Back into the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) put back into the Trash</source>
        <translation>
            <numerusform>%n item put back into the Trash</numerusform>
            <numerusform>%n items put back into the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) were in the Trash already.</source>
        <translation>
            <numerusform>%n item was in the Trash already.</numerusform>
            <numerusform>%n items were in the Trash already.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemListLine</name>
    <message numerus="yes">
        <source>…and %n more</source>
        <translation>
            <numerusform>…and %n more</numerusform>
            <numerusform>…and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message numerus="yes">
        <source>%n backup(s)</source>
        <translation>
            <numerusform>%n backup</numerusform>
            <numerusform>%n backups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) for a total size of %1</source>
        <translation>
            <numerusform>%n backup for a total size of %1</numerusform>
            <numerusform>%n backups for a total size of %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) selected, %1</source>
        <translation>
            <numerusform>%n backup selected, %1</numerusform>
            <numerusform>%n backups selected, %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) selected, %1 (still measuring)</source>
        <translation>
            <numerusform>%n backup selected, %1 (still measuring)</numerusform>
            <numerusform>%n backups selected, %1 (still measuring)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) in the Trash could not be backed up.</source>
        <translation>
            <numerusform>%n item in the Trash could not be backed up.</numerusform>
            <numerusform>%n items in the Trash could not be backed up.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) were not backed up by your settings.</source>
        <translation>
            <numerusform>%n item was not backed up by your settings.</numerusform>
            <numerusform>%n items were not backed up by your settings.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n backups</source>
        <translation>
            <numerusform>%1 of %n backup</numerusform>
            <numerusform>%1 of %n backups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Open %n backups, each with its application?</source>
        <translation>
            <numerusform>Open %n backup with its application?</numerusform>
            <numerusform>Open %n backups, each with its application?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RestoreQuestions</name>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 and %n more</numerusform>
            <numerusform>%1 and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Keep both for %n backups?</source>
        <translation>
            <numerusform>Keep both for %n backup?</numerusform>
            <numerusform>Keep both for %n backups?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restore %n of the selected backups into a folder of your choice?</source>
        <translation>
            <numerusform>Restore %n of the selected backups into a folder of your choice?</numerusform>
            <numerusform>Restore %n of the selected backups into a folder of your choice?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RestoreQueue</name>
    <message numerus="yes">
        <source>Putting %n Backup(s) Back into the Trash</source>
        <translation>
            <numerusform>Putting a Backup Back into the Trash</numerusform>
            <numerusform>Putting %n Backups Back into the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restoring %n Backup(s)</source>
        <translation>
            <numerusform>Restoring a Backup</numerusform>
            <numerusform>Restoring %n Backups</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) could not be put back into the Trash:</source>
        <translation>
            <numerusform>A backup could not be put back into the Trash:</numerusform>
            <numerusform>%n backups could not be put back into the Trash:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more backup(s) could not be restored:</source>
        <translation>
            <numerusform>Another backup could not be restored:</numerusform>
            <numerusform>%n more backups could not be restored:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) are back in the Trash</source>
        <translation>
            <numerusform>%n backup is back in the Trash</numerusform>
            <numerusform>%n backups are back in the Trash</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) were restored to “%1”</source>
        <translation>
            <numerusform>%n backup was restored to “%1”</numerusform>
            <numerusform>%n backups were restored to “%1”</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) were restored to where they were</source>
        <translation>
            <numerusform>%n backup was restored to where it was</numerusform>
            <numerusform>%n backups were restored to where they were</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %n more</source>
        <translation>
            <numerusform>…and %n more</numerusform>
            <numerusform>…and %n more</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message numerus="yes">
        <source>With a limit of %1 MiB, Ashvault will delete the %n oldest backups, with a total size of %2, to make the backup folder fit.</source>
        <translation>
            <numerusform>With a limit of %1 MiB, Ashvault will delete the oldest backup, with a size of %2, to make the backup folder fit.</numerusform>
            <numerusform>With a limit of %1 MiB, Ashvault will delete the %n oldest backups, with a total size of %2, to make the backup folder fit.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Keeping backups for %1, Ashvault will delete the %n backups older than that, with a total size of %2.</source>
        <translation>
            <numerusform>Keeping backups for %1, Ashvault will delete the %n backup older than that, with a size of %2.</numerusform>
            <numerusform>Keeping backups for %1, Ashvault will delete the %n backups older than that, with a total size of %2.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n day</numerusform>
            <numerusform>%n days</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message numerus="yes">
        <source>Undo Empty Trash (%n item(s))</source>
        <translation>
            <numerusform>Undo Empty Trash (%n item)</numerusform>
            <numerusform>Undo Empty Trash (%n items)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TrayPresenter</name>
    <message numerus="yes">
        <source>Status: %n item(s) in the Trash could not be backed up</source>
        <translation>
            <numerusform>Status: %n item in the Trash could not be backed up</numerusform>
            <numerusform>Status: %n items in the Trash could not be backed up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>On, %n item(s) could not be backed up</source>
        <translation>
            <numerusform>On, %n item could not be backed up</numerusform>
            <numerusform>On, %n items could not be backed up</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s)</source>
        <translation>
            <numerusform>%n backup</numerusform>
            <numerusform>%n backups</numerusform>
        </translation>
    </message>
</context>
</TS>
