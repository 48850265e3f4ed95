<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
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
    <name>DeleteQuestion</name>
    <message numerus="yes">
        <source>Delete %n Backup(s)</source>
        <translation>
            <numerusform>Delete Backup</numerusform>
            <numerusform>Delete %n Backups</numerusform>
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
