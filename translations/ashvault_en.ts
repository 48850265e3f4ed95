<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>TrayPresenter</name>
    <message numerus="yes">
        <source>Status: %n item(s) in the Trash could not be backed up</source>
        <translation>
            <numerusform>Status: %n item in the Trash could not be backed up</numerusform>
            <numerusform>Status: %n items in the Trash could not be backed up</numerusform>
        </translation>
    </message>
</context>
</TS>
