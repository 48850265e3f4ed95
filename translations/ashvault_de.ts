<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>AppDelegate</name>
    <message>
        <source>Ashvault is running in the background</source>
        <translation>Ashvault läuft im Hintergrund</translation>
    </message>
    <message>
        <source>It keeps backing up your Trash. This desktop has no system tray for its icon: to open Ashvault, start it from your applications menu.</source>
        <translation>Es sichert Ihren Papierkorb weiterhin. Diese Arbeitsumgebung hat keinen Systemabschnitt für sein Symbol: Um Ashvault zu öffnen, starten Sie es aus dem Anwendungsmenü.</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Build:</source>
        <translation>Build:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>Quit Ashvault?</source>
        <translation>Ashvault beenden?</translation>
    </message>
    <message>
        <source>Ashvault can only make backups of your Trash while it is running! If you quit Ashvault, no more backups will be performed. Are you sure you want to quit Ashvault?</source>
        <translation>Ashvault kann Ihren Papierkorb nur sichern, solange es läuft! Wenn Sie Ashvault beenden, werden keine Sicherungen mehr angelegt. Möchten Sie Ashvault wirklich beenden?</translation>
    </message>
    <message>
        <source>Quit Ashvault</source>
        <translation>Ashvault beenden</translation>
    </message>
    <message>
        <source>Continue running</source>
        <translation>Weiter ausführen</translation>
    </message>
    <message>
        <source>You&apos;ve now used [APPNAME] to successfully perform [USAGES_ASKREVIEW] operations on your data.</source>
        <translation>Sie haben [APPNAME] jetzt für [USAGES_ASKREVIEW] erfolgreiche Vorgänge mit Ihren Daten verwendet.</translation>
    </message>
    <message>
        <source>Ashvault&apos;s settings could not be read and have been reset. The backups in its folder are listed again, and your other settings are back at their defaults. Automatic backup stays on: its folder holds backups, so it was on.</source>
        <translation>Die Einstellungen von Ashvault konnten nicht gelesen werden und wurden zurückgesetzt. Die Sicherungen in seinem Ordner sind wieder aufgeführt, und Ihre übrigen Einstellungen stehen wieder auf ihren Vorgaben. Die automatische Sicherung bleibt eingeschaltet: Ihr Ordner enthält Sicherungen, also war sie eingeschaltet.</translation>
    </message>
    <message>
        <source>Ashvault&apos;s settings could not be read and have been reset. The backups in its folder are listed again, but automatic backup is off until you switch it on, and your other settings are back at their defaults.</source>
        <translation>Die Einstellungen von Ashvault konnten nicht gelesen werden und wurden zurückgesetzt. Die Sicherungen in seinem Ordner sind wieder aufgeführt, aber die automatische Sicherung ist ausgeschaltet, bis Sie sie einschalten, und Ihre übrigen Einstellungen stehen wieder auf ihren Vorgaben.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>Ashvault</name>
    <message>
        <source>D&apos;Oh</source>
        <translation>Verstanden</translation>
    </message>
    <message>
        <source>Error: no backup has been trimmed: files that %1 did not make fill the backup folder %2 beyond the threshold. please remove them.</source>
        <translation>Fehler: Es wurde keine Sicherung gelöscht: Dateien, die nicht von %1 stammen, füllen den Sicherungsordner %2 über die Grenze hinaus. Bitte entfernen Sie sie.</translation>
    </message>
    <message>
        <source>Error: all backups have been trimmed but the backup folder is still larger than the threshold. you seem to have stored files there. please remove them.</source>
        <translation>Fehler: Alle Sicherungen wurden gelöscht, aber der Sicherungsordner ist immer noch größer als die Grenze. Offenbar haben Sie dort Dateien abgelegt. Bitte entfernen Sie sie.</translation>
    </message>
</context>
<context>
    <name>BackupFailure</name>
    <message>
        <source>files of type .%1 are left out in the settings</source>
        <translation>Dateien vom Typ .%1 sind in den Einstellungen ausgenommen</translation>
    </message>
    <message>
        <source>larger than the size limit in the settings</source>
        <translation>größer als die Größengrenze in den Einstellungen</translation>
    </message>
    <message>
        <source>Too many different items of this name</source>
        <translation>Zu viele verschiedene Objekte dieses Namens</translation>
    </message>
    <message>
        <source>Backed up without the entries that could not be read</source>
        <translation>Ohne die Einträge gesichert, die nicht gelesen werden konnten</translation>
    </message>
    <message>
        <source>The backup folder cannot be opened: %1</source>
        <translation>Der Sicherungsordner kann nicht geöffnet werden: %1</translation>
    </message>
    <message numerus="yes">
        <source>Backed up without %n entries that could not be read, such as %1</source>
        <translation>
            <numerusform>Ohne %n Eintrag gesichert, der nicht gelesen werden konnte: %1</numerusform>
            <numerusform>Ohne %n Einträge gesichert, die nicht gelesen werden konnten, etwa %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>BackupsPage</name>
    <message>
        <source>Automatic Backup</source>
        <translation>Automatische Sicherung</translation>
    </message>
    <message>
        <source>Automatic backup</source>
        <translation>Automatische Sicherung</translation>
    </message>
    <message>
        <source>Switch automatic backup of the Trash on or off</source>
        <translation>Automatische Sicherung des Papierkorbs ein- oder ausschalten</translation>
    </message>
    <message>
        <source>Open Trash &amp;Access Settings…</source>
        <translation>&amp;Zugriffseinstellungen für den Papierkorb öffnen…</translation>
    </message>
    <message>
        <source>Backing up</source>
        <translation>Sicherung</translation>
    </message>
    <message>
        <source>Start Ashvault at &amp;login, so that it keeps backing up the Trash</source>
        <translation>Ashvault bei der &amp;Anmeldung starten, damit es den Papierkorb weiterhin sichert</translation>
    </message>
    <message>
        <source>Ashvault only makes backups while it is running</source>
        <translation>Ashvault legt nur Sicherungen an, solange es läuft</translation>
    </message>
    <message>
        <source>Backups</source>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Search by name or original location</source>
        <translation>Nach Name oder ursprünglichem Ort suchen</translation>
    </message>
    <message>
        <source>Search backups</source>
        <translation>Sicherungen durchsuchen</translation>
    </message>
    <message>
        <source>Clear search</source>
        <translation>Suche leeren</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Suchen</translation>
    </message>
    <message>
        <source>Clear Search</source>
        <translation>Suche leeren</translation>
    </message>
    <message>
        <source>Show only the backups whose name or original location contains this text (%1)</source>
        <translation>Nur die Sicherungen anzeigen, deren Name oder ursprünglicher Ort diesen Text enthält (%1)</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>&amp;Wiederherstellen</translation>
    </message>
    <message>
        <source>Put the selected backups back where they were before they were trashed</source>
        <translation>Die ausgewählten Sicherungen dorthin zurückbringen, wo sie vor dem Löschen waren</translation>
    </message>
    <message>
        <source>Restore &amp;To…</source>
        <translation>Wiederherstellen &amp;nach…</translation>
    </message>
    <message>
        <source>Copy the selected backups into a folder of your choice</source>
        <translation>Die ausgewählten Sicherungen in einen Ordner Ihrer Wahl kopieren</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>&amp;Löschen</translation>
    </message>
    <message>
        <source>Delete the selected backups</source>
        <translation>Die ausgewählten Sicherungen löschen</translation>
    </message>
</context>
<context>
    <name>BackupsTableModel</name>
    <message>
        <source>Measuring…</source>
        <translation>Wird gemessen…</translation>
    </message>
    <message>
        <source>DEFUNCT BACKUP</source>
        <translation>DEFEKTE SICHERUNG</translation>
    </message>
    <message>
        <source>DISK NOT CONNECTED</source>
        <translation>DATENTRÄGER FEHLT</translation>
    </message>
    <message>
        <source>Left at %1</source>
        <translation>Entfernt um %1</translation>
    </message>
    <message>
        <source>Left %1</source>
        <translation>Entfernt am %1</translation>
    </message>
    <message>
        <source>In the Trash</source>
        <translation>Im Papierkorb</translation>
    </message>
    <message>
        <source>%1 (incomplete)</source>
        <translation>%1 (unvollständig)</translation>
    </message>
    <message>
        <source>Deleted %1</source>
        <translation>Gelöscht am %1</translation>
    </message>
    <message>
        <source>Backed up %1; when it was deleted is not known</source>
        <translation>Gesichert am %1; wann es gelöscht wurde, ist nicht bekannt</translation>
    </message>
    <message>
        <source>Where it was before it was trashed is not known</source>
        <translation>Wo es vor dem Löschen war, ist nicht bekannt</translation>
    </message>
    <message>
        <source>Its item is still in the Trash</source>
        <translation>Das Objekt liegt noch im Papierkorb</translation>
    </message>
    <message>
        <source>Its item left the Trash %1, when the Trash was emptied or it was deleted from there</source>
        <translation>Das Objekt hat den Papierkorb am %1 verlassen, als der Papierkorb geleert oder es daraus gelöscht wurde</translation>
    </message>
    <message>
        <source>Not in the Trash, or not seen there since Ashvault started</source>
        <translation>Nicht im Papierkorb oder dort seit dem Start von Ashvault nicht gesehen</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Original Location</source>
        <translation>Ursprünglicher Ort</translation>
    </message>
    <message>
        <source>Deleted</source>
        <translation>Gelöscht</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Trash</source>
        <translation>Papierkorb</translation>
    </message>
</context>
<context>
    <name>BatchProgress</name>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1 – %2 of %3</source>
        <translation>%1 – %2 von %3</translation>
    </message>
    <message numerus="yes">
        <source>Deleting %n Backups</source>
        <translation>
            <numerusform>Eine Sicherung wird gelöscht</numerusform>
            <numerusform>%n Sicherungen werden gelöscht</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ByteSize</name>
    <message>
        <source>%1 KiB</source>
        <translation>%1 KiB</translation>
    </message>
    <message>
        <source>%1 MiB</source>
        <translation>%1 MiB</translation>
    </message>
    <message>
        <source>%1 GiB</source>
        <translation>%1 GiB</translation>
    </message>
    <message>
        <source>%1 TiB</source>
        <translation>%1 TiB</translation>
    </message>
    <message>
        <source>%1 PiB</source>
        <translation>%1 PiB</translation>
    </message>
    <message>
        <source>%1 EiB</source>
        <translation>%1 EiB</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Bytes</numerusform>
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
        <translation>Aufruf: ashvault [OPTION]
        ashvault BEFEHL [ARGUMENT...]
Bewahrt im Hintergrund eine Sicherungskopie von allem auf, was in den Papierkorb verschoben wird,
mit einem Symbol im Systemabschnitt.
</translation>
    </message>
    <message>
        <source>
  -h, --help       show this help and exit
  -v, --version    show the version and exit
      --headless   run the backups without tray icon or windows (no display needed)
      --background start without opening the window, as at login
</source>
        <translation>
  -h, --help       diese Hilfe anzeigen und beenden
  -v, --version    die Version anzeigen und beenden
      --headless   die Sicherungen ohne Symbol und Fenster ausführen (ohne Bildschirm)
      --background starten, ohne das Fenster zu öffnen, wie bei der Anmeldung
</translation>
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
        <translation>
Befehle (ohne Bildschirm):
  list [--json] [MUSTER...]     eine Zeile je Sicherung: Löschdatum, Größe, ursprünglicher
                                Pfad (der Name der Sicherung, wenn sie keinen hat)
  restore MUSTER... [--to ORDNER] [--keep-both]
                                die passenden Sicherungen dorthin zurückbringen, wo sie waren,
                                oder nach ORDNER; nie wird etwas ersetzt: mit --keep-both
                                bleibt ein Objekt im Weg, und die Sicherung kommt daneben,
                                „NAME (restored)“
  put-back MUSTER...            die passenden Sicherungen in den Papierkorb zurücklegen
  emptied [--json]              die letzten Leerungen des Papierkorbs: Nummer, Zeit, Objekte,
                                Größe, welcher Papierkorb
  put-back --emptied [N]        die letzte (oder N-letzte) Leerung rückgängig machen: ihre
                                Objekte kommen in den Papierkorb zurück, aus dem sie kamen;
                                nichts wird doppelt hinzugefügt
  restore --emptied [N] [--to ORDNER] [--keep-both]
                                die Objekte dieser Leerung dort wiederherstellen, wo sie waren
  status                        ein oder aus, die Prüfungen, Anzahl und Größe der Sicherungen
</translation>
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
        <translation>
Ein MUSTER ist ein Platzhaltermuster der Shell (*, ?, [...]; * passt auch auf /), das mit
dem ursprünglichen Namen, dem ursprünglichen Pfad und dem Sicherungsnamen jeder Sicherung
verglichen wird. Mit --json kommen Namen und Pfade, deren Text nicht genau ihre Bytes
wiedergibt, zusätzlich als Base64-Bytes („originalPathBytes“).
restore und put-back enden mit Status 1, wenn nichts passte oder etwas nicht ausgeführt wurde.
Während Ashvault läuft, führt es die Befehle aus.

Ein zweites Mal gestartet, holt Ashvault das Fenster der laufenden Instanz nach vorn.
Sicherungen: %1; Einstellungen und Einträge: %2.
Siehe ashvault(1).
</translation>
    </message>
    <message>
        <source>Try &apos;ashvault --help&apos; for more information.</source>
        <translation>„ashvault --help“ liefert weitere Informationen.</translation>
    </message>
    <message>
        <source>unknown command &apos;%1&apos;</source>
        <translation>unbekannter Befehl „%1“</translation>
    </message>
    <message>
        <source>option &apos;%1&apos; needs a value</source>
        <translation>Option „%1“ braucht einen Wert</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>unbekannte Option „%1“</translation>
    </message>
    <message>
        <source>ashvault: no display: use `ashvault --headless` or the command line (ashvault --help)</source>
        <translation>ashvault: kein Bildschirm: Verwenden Sie „ashvault --headless“ oder die Befehlszeile (ashvault --help)</translation>
    </message>
    <message>
        <source>Ashvault is already running, but did not answer.</source>
        <translation>Ashvault läuft bereits, hat aber nicht geantwortet.</translation>
    </message>
    <message>
        <source>ashvault: cannot load the application (%1); the commands and --headless still work.</source>
        <translation>ashvault: Die Anwendung kann nicht geladen werden (%1); die Befehle und --headless funktionieren weiterhin.</translation>
    </message>
    <message>
        <source>ashvault: Ashvault is already running for this user.</source>
        <translation>ashvault: Ashvault läuft für diesen Benutzer bereits.</translation>
    </message>
</context>
<context>
    <name>Commands</name>
    <message>
        <source>no backup matches &apos;%1&apos;</source>
        <translation>keine Sicherung passt zu „%1“</translation>
    </message>
    <message>
        <source>home Trash</source>
        <translation>persönlicher Papierkorb</translation>
    </message>
    <message>
        <source>Trash of %1</source>
        <translation>Papierkorb von %1</translation>
    </message>
    <message>
        <source>%1: no emptying of the Trash is recorded</source>
        <translation>%1: Es ist keine Leerung des Papierkorbs verzeichnet</translation>
    </message>
    <message numerus="yes">
        <source>%1: there is no emptying %2 (%n recorded; see ashvault emptied)</source>
        <translation>
            <numerusform>%1: Es gibt keine Leerung %2 (%n verzeichnet; siehe ashvault emptied)</numerusform>
            <numerusform>%1: Es gibt keine Leerung %2 (%n verzeichnet; siehe ashvault emptied)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: %2 is not there any more: its backup was removed since (trimmed, expired or deleted)</source>
        <translation>%1: %2 ist nicht mehr da: Seine Sicherung wurde inzwischen entfernt (wegen der Größengrenze, ihres Alters oder von Hand gelöscht)</translation>
    </message>
    <message>
        <source>%1: unknown option &apos;%2&apos;</source>
        <translation>%1: unbekannte Option „%2“</translation>
    </message>
    <message>
        <source>no backups yet</source>
        <translation>noch keine Sicherungen</translation>
    </message>
    <message>
        <source>(date unknown)</source>
        <translation>(Datum unbekannt)</translation>
    </message>
    <message>
        <source>unavailable</source>
        <translation>offline</translation>
    </message>
    <message>
        <source>missing</source>
        <translation>fehlt</translation>
    </message>
    <message>
        <source>%1: takes no arguments</source>
        <translation>%1: nimmt keine Argumente an</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Automatic backup: %1</source>
        <translation>Automatische Sicherung: %1</translation>
    </message>
    <message>
        <source>on</source>
        <translation>ein</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>Backup folder: %1</source>
        <translation>Sicherungsordner: %1</translation>
    </message>
    <message>
        <source>  on a persistent local file system: %1</source>
        <translation>  auf einem dauerhaften lokalen Dateisystem: %1</translation>
    </message>
    <message>
        <source>  on the disk that holds the backups: %1</source>
        <translation>  auf dem Datenträger mit den Sicherungen: %1</translation>
    </message>
    <message>
        <source>Trash: %1</source>
        <translation>Papierkorb: %1</translation>
    </message>
    <message>
        <source>  can be read: %1</source>
        <translation>  lesbar: %1</translation>
    </message>
    <message numerus="yes">
        <source>Backups: %n, %1 in total</source>
        <translation>
            <numerusform>Sicherungen: %n, insgesamt %1</numerusform>
            <numerusform>Sicherungen: %n, insgesamt %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n missing from the backup folder</source>
        <translation>
            <numerusform>%n fehlt im Sicherungsordner</numerusform>
            <numerusform>%n fehlen im Sicherungsordner</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n unavailable while their disk is not connected</source>
        <translation>
            <numerusform>%n nicht verfügbar, solange ihr Datenträger nicht angeschlossen ist</numerusform>
            <numerusform>%n nicht verfügbar, solange ihr Datenträger nicht angeschlossen ist</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n incomplete</source>
        <translation>
            <numerusform>%n unvollständig</numerusform>
            <numerusform>%n unvollständig</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n with their original location</source>
        <translation>
            <numerusform>%n mit ihrem ursprünglichen Ort</numerusform>
            <numerusform>%n mit ihrem ursprünglichen Ort</numerusform>
        </translation>
    </message>
    <message>
        <source>Ashvault is running (process %1)</source>
        <translation>Ashvault läuft (Prozess %1)</translation>
    </message>
    <message>
        <source>Ashvault is not running</source>
        <translation>Ashvault läuft nicht</translation>
    </message>
    <message>
        <source>A check fails: automatic backup is switched off when Ashvault next looks.</source>
        <translation>Eine Prüfung schlägt fehl: Die automatische Sicherung wird ausgeschaltet, sobald Ashvault das nächste Mal nachsieht.</translation>
    </message>
    <message>
        <source>The disk that holds your backups is not connected: backup is paused until it is connected again.</source>
        <translation>Der Datenträger mit Ihren Sicherungen ist nicht angeschlossen: Die Sicherung ruht, bis er wieder angeschlossen ist.</translation>
    </message>
    <message>
        <source>The disk that holds your backups is not connected (it was mounted at %1): backup is paused until it is connected again.</source>
        <translation>Der Datenträger mit Ihren Sicherungen ist nicht angeschlossen (er war unter %1 eingehängt): Die Sicherung ruht, bis er wieder angeschlossen ist.</translation>
    </message>
    <message>
        <source>%1: --to needs a folder</source>
        <translation>%1: --to braucht einen Ordner</translation>
    </message>
    <message>
        <source>%1: --emptied takes a number from 1 (the latest emptying), not &apos;%2&apos;</source>
        <translation>%1: --emptied nimmt eine Zahl ab 1 (die letzte Leerung), nicht „%2“</translation>
    </message>
    <message>
        <source>%1: give either PATTERN or --emptied, not both</source>
        <translation>%1: Geben Sie entweder MUSTER oder --emptied an, nicht beides</translation>
    </message>
    <message>
        <source>%1: which backups? Give a PATTERN or --emptied (see ashvault --help)</source>
        <translation>%1: Welche Sicherungen? Geben Sie ein MUSTER oder --emptied an (siehe ashvault --help)</translation>
    </message>
    <message>
        <source>Restored %1 (incomplete: entries that could not be read were left out of its backup)</source>
        <translation>Wiederhergestellt: %1 (unvollständig: Einträge, die nicht gelesen werden konnten, fehlen in seiner Sicherung)</translation>
    </message>
    <message>
        <source>Restored %1</source>
        <translation>Wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>Put back into the Trash: %1 (as %2) (incomplete: entries that could not be read were left out of its backup)</source>
        <translation>In den Papierkorb zurückgelegt: %1 (als %2) (unvollständig: Einträge, die nicht gelesen werden konnten, fehlen in seiner Sicherung)</translation>
    </message>
    <message>
        <source>Put back into the Trash: %1 (as %2)</source>
        <translation>In den Papierkorb zurückgelegt: %1 (als %2)</translation>
    </message>
    <message>
        <source>%1: %2 is not a folder</source>
        <translation>%1: %2 ist kein Ordner</translation>
    </message>
    <message>
        <source>not restored %1: %2 already exists (nothing is replaced; --keep-both restores beside it, --to DIR elsewhere)</source>
        <translation>%1 nicht wiederhergestellt: %2 gibt es schon (nichts wird ersetzt; --keep-both stellt daneben wieder her, --to ORDNER anderswo)</translation>
    </message>
    <message>
        <source>could not restore %1: %2</source>
        <translation>%1 konnte nicht wiederhergestellt werden: %2</translation>
    </message>
    <message>
        <source>%1: the disk whose Trash was emptied, %2, is not mounted: nothing was put back (connect it and run the command again)</source>
        <translation>%1: Der Datenträger, dessen Papierkorb geleert wurde (%2), ist nicht eingehängt: Nichts wurde zurückgelegt (schließen Sie ihn an und führen Sie den Befehl erneut aus)</translation>
    </message>
    <message>
        <source>Already in the Trash: %1</source>
        <translation>Schon im Papierkorb: %1</translation>
    </message>
    <message>
        <source>could not put back %1: %2</source>
        <translation>%1 konnte nicht zurückgelegt werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>Put back %1 of %n items of the emptying of the home Trash</source>
        <translation>
            <numerusform>%1 von %n Objekt der Leerung des persönlichen Papierkorbs zurückgelegt</numerusform>
            <numerusform>%1 von %n Objekten der Leerung des persönlichen Papierkorbs zurückgelegt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Put back %1 of %n items of the emptying of the Trash of %2</source>
        <translation>
            <numerusform>%1 von %n Objekt der Leerung des Papierkorbs von %2 zurückgelegt</numerusform>
            <numerusform>%1 von %n Objekten der Leerung des Papierkorbs von %2 zurückgelegt</numerusform>
        </translation>
    </message>
    <message>
        <source>%1: unknown argument &apos;%2&apos;</source>
        <translation>%1: unbekanntes Argument „%2“</translation>
    </message>
    <message numerus="yes">
        <source>%n removed since</source>
        <translation>
            <numerusform>%n seitdem entfernt</numerusform>
            <numerusform>%n seitdem entfernt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n in the Trash again</source>
        <translation>
            <numerusform>%n wieder im Papierkorb</numerusform>
            <numerusform>%n wieder im Papierkorb</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n Objekt</numerusform>
            <numerusform>%n Objekte</numerusform>
        </translation>
    </message>
    <message>
        <source>No emptying of the Trash is recorded.</source>
        <translation>Es ist keine Leerung des Papierkorbs verzeichnet.</translation>
    </message>
    <message>
        <source>unknown command</source>
        <translation>unbekannter Befehl</translation>
    </message>
    <message>
        <source>Ashvault is running but did not carry out the command; try again when it has started</source>
        <translation>Ashvault läuft, hat den Befehl aber nicht ausgeführt; versuchen Sie es erneut, wenn es gestartet ist</translation>
    </message>
    <message>
        <source>Ashvault stopped while restoring: what it reported above is done; an unfinished copy is removed when it starts again; run the command again for the rest</source>
        <translation>Ashvault wurde während des Wiederherstellens beendet: Was es oben gemeldet hat, ist erledigt; eine unfertige Kopie wird beim nächsten Start entfernt; führen Sie den Befehl für den Rest erneut aus</translation>
    </message>
    <message>
        <source>Ashvault stopped while putting back: what it reported above is done; an unfinished copy is removed when it starts again; run the command again for the rest</source>
        <translation>Ashvault wurde während des Zurücklegens beendet: Was es oben gemeldet hat, ist erledigt; eine unfertige Kopie wird beim nächsten Start entfernt; führen Sie den Befehl für den Rest erneut aus</translation>
    </message>
    <message>
        <source>Ashvault stopped before it finished the command; run it again</source>
        <translation>Ashvault wurde beendet, bevor es den Befehl abgeschlossen hat; führen Sie ihn erneut aus</translation>
    </message>
</context>
<context>
    <name>CopyResult</name>
    <message>
        <source>%1 while copying %2</source>
        <translation>%1 beim Kopieren von %2</translation>
    </message>
    <message>
        <source>%1 while writing into %2</source>
        <translation>%1 beim Schreiben in %2</translation>
    </message>
    <message>
        <source>%1 changed while it was being copied</source>
        <translation>%1 wurde während des Kopierens verändert</translation>
    </message>
    <message>
        <source>The copy of %1 was cancelled</source>
        <translation>Das Kopieren von %1 wurde abgebrochen</translation>
    </message>
    <message>
        <source>Cannot copy %1 to %2: not a single item name</source>
        <translation>%1 kann nicht nach %2 kopiert werden: kein einzelner Objektname</translation>
    </message>
    <message>
        <source>%1 already exists</source>
        <translation>%1 ist bereits vorhanden</translation>
    </message>
    <message>
        <source>Cannot copy %1 into itself</source>
        <translation>%1 kann nicht in sich selbst kopiert werden</translation>
    </message>
    <message>
        <source>%1 is of an unknown kind</source>
        <translation>%1 ist von unbekannter Art</translation>
    </message>
    <message>
        <source>Cannot re-create the socket %1: %2</source>
        <translation>Der Socket %1 kann nicht neu angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot re-create the character device %1: %2</source>
        <translation>Das zeichenorientierte Gerät %1 kann nicht neu angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot re-create the block device %1: %2</source>
        <translation>Das blockorientierte Gerät %1 kann nicht neu angelegt werden: %2</translation>
    </message>
    <message>
        <source>Cannot copy %1: not the path of an item</source>
        <translation>%1 kann nicht kopiert werden: kein Pfad eines Objekts</translation>
    </message>
    <message>
        <source>%1 while copying to %2</source>
        <translation>%1 beim Kopieren nach %2</translation>
    </message>
</context>
<context>
    <name>DeleteQuestion</name>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Delete “%1”?</source>
        <translation>„%1“ löschen?</translation>
    </message>
    <message>
        <source>The backup of “%1” (%2) will be deleted for good. It cannot be restored afterwards.</source>
        <translation>Die Sicherung von „%1“ (%2) wird endgültig gelöscht. Sie kann danach nicht wiederhergestellt werden.</translation>
    </message>
    <message>
        <source>Delete All Backups?</source>
        <translation>Alle Sicherungen löschen?</translation>
    </message>
    <message>
        <source>The one backup (%1) will be deleted for good. It cannot be restored afterwards.</source>
        <translation>Die einzige Sicherung (%1) wird endgültig gelöscht. Sie kann danach nicht wiederhergestellt werden.</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n Backup(s)</source>
        <translation>
            <numerusform>Sicherung löschen</numerusform>
            <numerusform>%n Sicherungen löschen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Delete %n Backups?</source>
        <translation>
            <numerusform>%n Sicherung löschen?</numerusform>
            <numerusform>%n Sicherungen löschen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>The %n selected backups (%1 in all) will be deleted for good. They cannot be restored afterwards.</source>
        <translation>
            <numerusform>Die %n ausgewählte Sicherung (insgesamt %1) wird endgültig gelöscht. Sie kann danach nicht wiederhergestellt werden.</numerusform>
            <numerusform>Die %n ausgewählten Sicherungen (insgesamt %1) werden endgültig gelöscht. Sie können danach nicht wiederhergestellt werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>All %n backups (%1 in all) will be deleted for good. They cannot be restored afterwards.</source>
        <translation>
            <numerusform>Die %n Sicherung (insgesamt %1) wird endgültig gelöscht. Sie kann danach nicht wiederhergestellt werden.</numerusform>
            <numerusform>Alle %n Sicherungen (insgesamt %1) werden endgültig gelöscht. Sie können danach nicht wiederhergestellt werden.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DesktopNotifier</name>
    <message>
        <source>Could not back up “%1”</source>
        <translation>„%1“ konnte nicht gesichert werden</translation>
    </message>
    <message>
        <source>Automatic backup was turned off</source>
        <translation>Die automatische Sicherung wurde ausgeschaltet</translation>
    </message>
    <message>
        <source>The disk that holds your backups is not connected</source>
        <translation>Der Datenträger mit Ihren Sicherungen ist nicht angeschlossen</translation>
    </message>
    <message>
        <source>Backup is paused until the disk is connected again. Nothing is written to the backup folder meanwhile.</source>
        <translation>Die Sicherung ruht, bis der Datenträger wieder angeschlossen ist. Bis dahin wird nichts in den Sicherungsordner geschrieben.</translation>
    </message>
    <message>
        <source>Backups older than the limit in the settings were deleted, %1 in all.</source>
        <translation>Sicherungen, die älter als die Grenze in den Einstellungen sind, wurden gelöscht, insgesamt %1.</translation>
    </message>
    <message>
        <source>The oldest backups were deleted to keep the backup folder under its size limit, %1 in all.</source>
        <translation>Die ältesten Sicherungen wurden gelöscht, damit der Sicherungsordner unter seiner Größengrenze bleibt, insgesamt %1.</translation>
    </message>
    <message>
        <source>The Trash of %1 is not backed up</source>
        <translation>Der Papierkorb von %1 wird nicht gesichert</translation>
    </message>
    <message>
        <source>Items deleted on this removable disk are not protected. To back them up, switch the disk on under Other Disks in Ashvault&apos;s settings.</source>
        <translation>Auf diesem Wechseldatenträger gelöschte Objekte sind nicht geschützt. Um sie zu sichern, schalten Sie den Datenträger in den Einstellungen von Ashvault unter „Andere Datenträger“ ein.</translation>
    </message>
    <message>
        <source>Trash emptied — %1</source>
        <translation>Papierkorb geleert – %1</translation>
    </message>
    <message>
        <source>Trash of %1 emptied — %2</source>
        <translation>Papierkorb von %1 geleert – %2</translation>
    </message>
    <message>
        <source>Undo puts them all back into the Trash, with their original places and dates.</source>
        <translation>„Rückgängig“ legt sie alle mit ihrem ursprünglichen Ort und Datum in den Papierkorb zurück.</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) were deleted</source>
        <translation>
            <numerusform>%n Sicherung wurde gelöscht</numerusform>
            <numerusform>%n Sicherungen wurden gelöscht</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Ashvault kept %n item(s) (%1)</source>
        <translation>
            <numerusform>Ashvault hat %n Objekt aufbewahrt (%1)</numerusform>
            <numerusform>Ashvault hat %n Objekte aufbewahrt (%1)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %n more</source>
        <translation>
            <numerusform>…und %n weiteres</numerusform>
            <numerusform>…und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) in the Trash could not be backed up</source>
        <translation>
            <numerusform>%n Objekt im Papierkorb konnte nicht gesichert werden</numerusform>
            <numerusform>%n Objekte im Papierkorb konnten nicht gesichert werden</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DocumentationPage</name>
    <message>
        <source>Overview</source>
        <translation>Überblick</translation>
    </message>
    <message>
        <source>Restoring</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Fehlerbehebung</translation>
    </message>
    <message>
        <source>Backups on this computer: %1</source>
        <translation>Sicherungen auf diesem Rechner: %1</translation>
    </message>
    <message>
        <source>This topic is missing from the help page %1.</source>
        <translation>Dieses Thema fehlt in der Hilfeseite %1.</translation>
    </message>
</context>
<context>
    <name>EmptyingBar</name>
    <message>
        <source>Put All Back into Trash</source>
        <translation>Alle in den Papierkorb zurücklegen</translation>
    </message>
    <message>
        <source>Undo the emptying: every item goes back into the Trash it left, with its original place and date</source>
        <translation>Das Leeren rückgängig machen: Jedes Objekt kommt mit seinem ursprünglichen Ort und Datum in den Papierkorb zurück, aus dem es kam</translation>
    </message>
    <message>
        <source>Restore All</source>
        <translation>Alle wiederherstellen</translation>
    </message>
    <message>
        <source>Put every item of this emptying back where it was before it was trashed</source>
        <translation>Jedes Objekt dieser Leerung dorthin zurückbringen, wo es vor dem Löschen war</translation>
    </message>
    <message>
        <source>Show All Backups</source>
        <translation>Alle Sicherungen anzeigen</translation>
    </message>
    <message numerus="yes">
        <source>%1 (%n removed since)</source>
        <translation>
            <numerusform>%1 (seitdem %n entfernt)</numerusform>
            <numerusform>%1 (seitdem %n entfernt)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>EmptyingUndo</name>
    <message>
        <source>its name in the Trash was taken meanwhile</source>
        <translation>sein Name im Papierkorb wurde inzwischen vergeben</translation>
    </message>
</context>
<context>
    <name>EmptyingUndoRunner</name>
    <message>
        <source>Emptied today at %1 — %2</source>
        <translation>Heute um %1 geleert – %2</translation>
    </message>
    <message>
        <source>Emptied yesterday at %1 — %2</source>
        <translation>Gestern um %1 geleert – %2</translation>
    </message>
    <message>
        <source>Emptied on %1 at %2 — %3</source>
        <translation>Am %1 um %2 geleert – %3</translation>
    </message>
    <message>
        <source>Nothing was put back into the Trash</source>
        <translation>Nichts wurde in den Papierkorb zurückgelegt</translation>
    </message>
    <message>
        <source>The disk whose Trash was emptied, %1, is not connected. Connect it and undo again.</source>
        <translation>Der Datenträger, dessen Papierkorb geleert wurde (%1), ist nicht angeschlossen. Schließen Sie ihn an und machen Sie das Leeren erneut rückgängig.</translation>
    </message>
    <message>
        <source>Everything is in the Trash already</source>
        <translation>Alles liegt bereits im Papierkorb</translation>
    </message>
    <message>
        <source>Not there any more, their backups removed since: %1.</source>
        <translation>Nicht mehr vorhanden, ihre Sicherungen wurden seitdem entfernt: %1.</translation>
    </message>
    <message>
        <source>Could not be put back: %1</source>
        <translation>Konnte nicht zurückgelegt werden: %1</translation>
    </message>
    <message>
        <source>Stopped before the end: the items not listed above were not put back.</source>
        <translation>Vor dem Ende angehalten: Die oben nicht aufgeführten Objekte wurden nicht zurückgelegt.</translation>
    </message>
    <message numerus="yes">
        <source>%n item(s)</source>
        <translation>
            <numerusform>%n Objekt</numerusform>
            <numerusform>%n Objekte</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Putting %n Item(s) Back into the Trash</source>
        <translation>
            <numerusform>%n Objekt wird in den Papierkorb zurückgelegt</numerusform>
            <numerusform>%n Objekte werden in den Papierkorb zurückgelegt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) put back into the Trash</source>
        <translation>
            <numerusform>%n Objekt in den Papierkorb zurückgelegt</numerusform>
            <numerusform>%n Objekte in den Papierkorb zurückgelegt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) were in the Trash already.</source>
        <translation>
            <numerusform>%n Objekt lag bereits im Papierkorb.</numerusform>
            <numerusform>%n Objekte lagen bereits im Papierkorb.</numerusform>
        </translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weiteres</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ItemListLine</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Details…</source>
        <translation>Details…</translation>
    </message>
    <message numerus="yes">
        <source>…and %n more</source>
        <translation>
            <numerusform>…und %n weiteres</numerusform>
            <numerusform>…und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>KTRatingWindowController</name>
    <message>
        <source>How do you like %1 so far?</source>
        <translation>Wie gefällt Ihnen %1 bisher?</translation>
    </message>
    <message>
        <source>I like it</source>
        <translation>Gefällt mir</translation>
    </message>
    <message>
        <source>I have a problem</source>
        <translation>Ich habe ein Problem</translation>
    </message>
    <message>
        <source>Not sure yet</source>
        <translation>Weiß noch nicht</translation>
    </message>
    <message>
        <source>Awesome! A rating helps others find %1 and keeps it going.</source>
        <translation>Großartig! Eine Bewertung hilft anderen, %1 zu finden, und hält es am Leben.</translation>
    </message>
    <message>
        <source>    Rate in the store</source>
        <translation>    Im Store bewerten</translation>
    </message>
    <message>
        <source>    Rate on Patchwell</source>
        <translation>    Auf Patchwell bewerten</translation>
    </message>
    <message>
        <source>Not now</source>
        <translation>Nicht jetzt</translation>
    </message>
    <message>
        <source>We are sorry to hear that. Please tell us what went wrong, and we will do our best to fix it.</source>
        <translation>Das tut uns leid. Bitte schreiben Sie uns, was schiefgegangen ist, und wir tun unser Bestes, es zu beheben.</translation>
    </message>
    <message>
        <source>Your feedback</source>
        <translation>Ihre Rückmeldung</translation>
    </message>
    <message>
        <source>Send feedback by mail</source>
        <translation>Rückmeldung per E-Mail senden</translation>
    </message>
    <message>
        <source>Don&apos;t ask again</source>
        <translation>Nicht mehr fragen</translation>
    </message>
    <message>
        <source>    Rate on AlternativeTo</source>
        <translation>    Auf AlternativeTo bewerten</translation>
    </message>
    <message>
        <source>    Rate on FileHorse</source>
        <translation>    Auf FileHorse bewerten</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>Bestätigung</translation>
    </message>
    <message>
        <source>%1 asks for your feedback only rarely and at maximum only once per app-version. Are you sure you want to turn this off completely?</source>
        <translation>%1 bittet nur selten um Ihre Rückmeldung, höchstens einmal je Version. Möchten Sie das wirklich ganz abschalten?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Turn off feedback dialog</source>
        <translation>Rückmeldungsfenster abschalten</translation>
    </message>
</context>
<context>
    <name>KTWKWebView</name>
    <message>
        <source>the page&apos;s renderer ended (status %1, code %2)</source>
        <translation>die Darstellung der Seite wurde beendet (Status %1, Code %2)</translation>
    </message>
</context>
<context>
    <name>Localizable</name>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Show Report File</source>
        <translation>Berichtsdatei anzeigen</translation>
    </message>
    <message>
        <source>Never</source>
        <translation>Nie</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Please fill in additional details here</source>
        <translation>Bitte ergänzen Sie hier weitere Einzelheiten</translation>
    </message>
    <message>
        <source>The report could not be saved in %@, so it was not sent.</source>
        <translation>Der Bericht konnte nicht in %@ gespeichert werden und wurde daher nicht gesendet.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No Mail Program Opened</source>
        <translation>Kein E-Mail-Programm geöffnet</translation>
    </message>
    <message>
        <source>%@ could not restart itself. Please do so yourself.</source>
        <translation>%@ konnte sich nicht selbst neu starten. Bitte starten Sie es selbst neu.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Restart %@</source>
        <translation>%@ neu starten</translation>
    </message>
    <message>
        <source>Show URL in Tooltip</source>
        <translation>Adresse als Kurzinfo anzeigen</translation>
    </message>
    <message>
        <source>Open URL in Browser</source>
        <translation>Adresse im Browser öffnen</translation>
    </message>
    <message>
        <source>Copy URL to Clipboard</source>
        <translation>Adresse in die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Fatal Error</source>
        <translation>Schwerer Fehler</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Fortfahren</translation>
    </message>
    <message>
        <source>Send to support</source>
        <translation>An den Support senden</translation>
    </message>
    <message>
        <source>%@ Crash Report</source>
        <translation>Absturzbericht von %@</translation>
    </message>
    <message>
        <source>It seems like %@ has crashed recently. Please consider sending the crash-log to help fix this problem. Also, make sure you are using the latest version by updating through your package manager, since most reported crashes are already fixed in the latest version.</source>
        <translation>%@ ist offenbar vor Kurzem abgestürzt. Bitte senden Sie das Absturzprotokoll, um bei der Behebung des Problems zu helfen. Achten Sie außerdem darauf, die neueste Version zu verwenden, indem Sie über Ihre Paketverwaltung aktualisieren – die meisten gemeldeten Abstürze sind in der neuesten Version bereits behoben.</translation>
    </message>
    <message>
        <source>No mail program opened the report. It is saved in the file &quot;%@&quot;; you can send it to %@ yourself.</source>
        <translation>Kein E-Mail-Programm hat den Bericht geöffnet. Er ist in der Datei „%@“ gespeichert; Sie können ihn selbst an %@ senden.</translation>
    </message>
    <message>
        <source>%@ has been moved, but applications should never be moved while they are running.</source>
        <translation>%@ wurde verschoben, aber Anwendungen sollten nie verschoben werden, während sie laufen.</translation>
    </message>
</context>
<context>
    <name>MainWindowController</name>
    <message>
        <source>Restore</source>
        <translation>Wiederherstellen</translation>
    </message>
    <message>
        <source>Restore To…</source>
        <translation>Wiederherstellen nach…</translation>
    </message>
    <message>
        <source>Put Back into Trash</source>
        <translation>In den Papierkorb zurücklegen</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Im Ordner anzeigen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>These items in the Trash could not be backed up:</source>
        <translation>Diese Objekte im Papierkorb konnten nicht gesichert werden:</translation>
    </message>
    <message>
        <source>These items in the Trash were not backed up by your settings:</source>
        <translation>Diese Objekte im Papierkorb wurden aufgrund Ihrer Einstellungen nicht gesichert:</translation>
    </message>
    <message>
        <source>%1 (incomplete)</source>
        <translation>%1 (unvollständig)</translation>
    </message>
    <message>
        <source>%1 (disk not connected)</source>
        <translation>%1 (Datenträger nicht angeschlossen)</translation>
    </message>
    <message>
        <source>No backups yet.
While automatic backup is on, every item that reaches the Trash is kept here, also after the Trash is emptied.</source>
        <translation>Noch keine Sicherungen.
Solange die automatische Sicherung eingeschaltet ist, wird jedes Objekt, das in den Papierkorb kommt, hier aufbewahrt, auch nachdem der Papierkorb geleert wurde.</translation>
    </message>
    <message>
        <source>No backups match “%1”.</source>
        <translation>Keine Sicherung passt zu „%1“.</translation>
    </message>
    <message>
        <source>Backing up items from the Trash…</source>
        <translation>Objekte aus dem Papierkorb werden gesichert…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>These backups could not be opened:</source>
        <translation>Diese Sicherungen konnten nicht geöffnet werden:</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s)</source>
        <translation>
            <numerusform>%n Sicherung</numerusform>
            <numerusform>%n Sicherungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) for a total size of %1</source>
        <translation>
            <numerusform>%n Sicherung mit einer Gesamtgröße von %1</numerusform>
            <numerusform>%n Sicherungen mit einer Gesamtgröße von %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) selected, %1</source>
        <translation>
            <numerusform>%n Sicherung ausgewählt, %1</numerusform>
            <numerusform>%n Sicherungen ausgewählt, %1</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) selected, %1 (still measuring)</source>
        <translation>
            <numerusform>%n Sicherung ausgewählt, %1 (wird noch gemessen)</numerusform>
            <numerusform>%n Sicherungen ausgewählt, %1 (wird noch gemessen)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) in the Trash could not be backed up.</source>
        <translation>
            <numerusform>%n Objekt im Papierkorb konnte nicht gesichert werden.</numerusform>
            <numerusform>%n Objekte im Papierkorb konnten nicht gesichert werden.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n item(s) were not backed up by your settings.</source>
        <translation>
            <numerusform>%n Objekt wurde aufgrund Ihrer Einstellungen nicht gesichert.</numerusform>
            <numerusform>%n Objekte wurden aufgrund Ihrer Einstellungen nicht gesichert.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n backups</source>
        <translation>
            <numerusform>%1 von %n Sicherung</numerusform>
            <numerusform>%1 von %n Sicherungen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Open %n backups, each with its application?</source>
        <translation>
            <numerusform>%n Sicherung mit ihrer Anwendung öffnen?</numerusform>
            <numerusform>%n Sicherungen öffnen, jede mit ihrer Anwendung?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OpenedCopies</name>
    <message>
        <source>the backup&apos;s record is not a valid file name</source>
        <translation>der Eintrag der Sicherung ist kein gültiger Dateiname</translation>
    </message>
</context>
<context>
    <name>OtherDisksBox</name>
    <message>
        <source>Other Disks</source>
        <translation>Andere Datenträger</translation>
    </message>
    <message>
        <source>Items deleted on another disk go to that disk&apos;s own Trash. Back up the Trash of:</source>
        <translation>Auf einem anderen Datenträger gelöschte Objekte kommen in dessen eigenen Papierkorb. Den Papierkorb sichern von:</translation>
    </message>
    <message>
        <source>No other disks are mounted.</source>
        <translation>Es sind keine anderen Datenträger eingehängt.</translation>
    </message>
    <message>
        <source>removable, %1</source>
        <translation>Wechseldatenträger, %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Nothing has been deleted on this disk yet</source>
        <translation>Auf diesem Datenträger wurde noch nichts gelöscht</translation>
    </message>
    <message>
        <source>Its Trash: %1</source>
        <translation>Sein Papierkorb: %1</translation>
    </message>
</context>
<context>
    <name>ProgressSheet</name>
    <message>
        <source>Please wait until the operation finishes…</source>
        <translation>Bitte warten Sie, bis der Vorgang abgeschlossen ist…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Wird angehalten…</translation>
    </message>
</context>
<context>
    <name>PromotionWindow</name>
    <message>
        <source>About %1</source>
        <translation>Über %1</translation>
    </message>
    <message>
        <source>Version %1 (Build %2)</source>
        <translation>Version %1 (Build %2)</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>Keeps a safety copy of everything you move to the Trash, so that emptying it is not the end of a file.</source>
        <translation>Bewahrt eine Sicherungskopie von allem auf, was Sie in den Papierkorb verschieben, damit das Leeren des Papierkorbs nicht das Ende einer Datei ist.</translation>
    </message>
    <message>
        <source>%1 is free software under the GNU General Public License, version 3 or later.</source>
        <translation>%1 ist freie Software unter der GNU General Public License, Version 3 oder neuer.</translation>
    </message>
    <message>
        <source>Licence</source>
        <translation>Lizenz</translation>
    </message>
    <message>
        <source>Backup Folder</source>
        <translation>Sicherungsordner</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Website</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>About Ashvault</source>
        <translation>Über Ashvault</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>What is backed up and for how long</source>
        <translation>Was gesichert wird und wie lange</translation>
    </message>
    <message>
        <source>Backups</source>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Your backups, and whether automatic backup is on</source>
        <translation>Ihre Sicherungen und ob die automatische Sicherung eingeschaltet ist</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>How Ashvault works</source>
        <translation>Wie Ashvault arbeitet</translation>
    </message>
    <message>
        <source>Menu</source>
        <translation>Menü</translation>
    </message>
    <message>
        <source>Quit Ashvault</source>
        <translation>Ashvault beenden</translation>
    </message>
    <message>
        <source>About Ashvault, and quitting it</source>
        <translation>Über Ashvault und Beenden</translation>
    </message>
    <message>
        <source>More Pages</source>
        <translation>Weitere Seiten</translation>
    </message>
    <message>
        <source>Close Window</source>
        <translation>Fenster schließen</translation>
    </message>
    <message>
        <source>%1 Help</source>
        <translation>%1-Hilfe</translation>
    </message>
</context>
<context>
    <name>Restoration</name>
    <message>
        <source>the backup&apos;s record is not a valid file name</source>
        <translation>der Eintrag der Sicherung ist kein gültiger Dateiname</translation>
    </message>
    <message>
        <source>the backup is missing from the backup folder</source>
        <translation>die Sicherung fehlt im Sicherungsordner</translation>
    </message>
    <message>
        <source>the folder %1 could not be made: %2</source>
        <translation>der Ordner %1 konnte nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>the disk it was deleted from, %1, is not mounted</source>
        <translation>der Datenträger, auf dem es gelöscht wurde (%1), ist nicht eingehängt</translation>
    </message>
    <message>
        <source>%1 while restoring to %2</source>
        <translation>%1 beim Wiederherstellen nach %2</translation>
    </message>
    <message>
        <source>%1 is not a place to restore to</source>
        <translation>%1 ist kein Ort, an dem wiederhergestellt werden kann</translation>
    </message>
    <message>
        <source>%1 while copying to %2</source>
        <translation>%1 beim Kopieren nach %2</translation>
    </message>
    <message>
        <source>where it was is not known</source>
        <translation>es ist nicht bekannt, wo es war</translation>
    </message>
    <message>
        <source>%1 is not a place on the disk %2</source>
        <translation>%1 ist kein Ort auf dem Datenträger %2</translation>
    </message>
    <message>
        <source>the way to %1 leaves the disk %2 through a link; nothing is restored there (the backup stays: restore it into a folder of your choice)</source>
        <translation>der Weg zu %1 verlässt den Datenträger %2 über eine Verknüpfung; dort wird nichts wiederhergestellt (die Sicherung bleibt erhalten: Stellen Sie sie in einem Ordner Ihrer Wahl wieder her)</translation>
    </message>
    <message>
        <source>the Trash of the disk %1 cannot be opened</source>
        <translation>der Papierkorb des Datenträgers %1 kann nicht geöffnet werden</translation>
    </message>
    <message>
        <source>the Trash cannot be made</source>
        <translation>der Papierkorb kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the Trash cannot be opened: %1</source>
        <translation>der Papierkorb kann nicht geöffnet werden: %1</translation>
    </message>
</context>
<context>
    <name>RestoreQuestions</name>
    <message>
        <source>Keep both “%1”?</source>
        <translation>Beide „%1“ behalten?</translation>
    </message>
    <message>
        <source>“%1” already exists in “%2”. Ashvault never replaces files or folders: Keep Both restores the backup beside it as “%3”; Choose Folder… restores it into a folder of your choice.</source>
        <translation>„%1“ ist in „%2“ bereits vorhanden. Ashvault ersetzt nie Dateien oder Ordner: „Beide behalten“ stellt die Sicherung daneben als „%3“ wieder her; „Ordner wählen…“ stellt sie in einem Ordner Ihrer Wahl wieder her.</translation>
    </message>
    <message>
        <source>“%1”</source>
        <translation>„%1“</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>Keep Both</source>
        <translation>Beide behalten</translation>
    </message>
    <message>
        <source>Choose Folder…</source>
        <translation>Ordner wählen…</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Restore “%1” into a folder of your choice?</source>
        <translation>„%1“ in einem Ordner Ihrer Wahl wiederherstellen?</translation>
    </message>
    <message>
        <source>Where it was before it was trashed is not known: the Trash did not say.</source>
        <translation>Wo es vor dem Löschen war, ist nicht bekannt: Der Papierkorb hat es nicht vermerkt.</translation>
    </message>
    <message>
        <source>Where they were before they were trashed is not known: the Trash did not say.</source>
        <translation>Wo sie vor dem Löschen waren, ist nicht bekannt: Der Papierkorb hat es nicht vermerkt.</translation>
    </message>
    <message>
        <source>Restore To…</source>
        <translation>Wiederherstellen nach…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Please select a folder to restore/copy the selected backups to:</source>
        <translation>Bitte wählen Sie einen Ordner, in den die ausgewählten Sicherungen wiederhergestellt werden sollen:</translation>
    </message>
    <message>
        <source>Items of the same names already exist where these backups were: %1. Ashvault never replaces files or folders: Keep Both restores the backups beside them under new names such as “%2”; Choose Folder… restores them into a folder of your choice. The others go back where they were.</source>
        <translation>Wo diese Sicherungen waren, gibt es bereits Objekte gleichen Namens: %1. Ashvault ersetzt nie Dateien oder Ordner: „Beide behalten“ stellt die Sicherungen daneben unter neuen Namen wie „%2“ wieder her; „Ordner wählen…“ stellt sie in einem Ordner Ihrer Wahl wieder her. Die übrigen kommen dorthin zurück, wo sie waren.</translation>
    </message>
    <message>
        <source>Items of the same names already exist in “%1”: %2. Ashvault never replaces files or folders: Keep Both restores the backups beside them under new names such as “%3”; Choose Folder… restores them into a folder of your choice.</source>
        <translation>In „%1“ gibt es bereits Objekte gleichen Namens: %2. Ashvault ersetzt nie Dateien oder Ordner: „Beide behalten“ stellt die Sicherungen daneben unter neuen Namen wie „%3“ wieder her; „Ordner wählen…“ stellt sie in einem Ordner Ihrer Wahl wieder her.</translation>
    </message>
    <message numerus="yes">
        <source>%1 and %n more</source>
        <translation>
            <numerusform>%1 und %n weitere</numerusform>
            <numerusform>%1 und %n weitere</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Keep both for %n backups?</source>
        <translation>
            <numerusform>Beide behalten für %n Sicherung?</numerusform>
            <numerusform>Beide behalten für %n Sicherungen?</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restore %n of the selected backups into a folder of your choice?</source>
        <translation>
            <numerusform>%n der ausgewählten Sicherungen in einem Ordner Ihrer Wahl wiederherstellen?</numerusform>
            <numerusform>%n der ausgewählten Sicherungen in einem Ordner Ihrer Wahl wiederherstellen?</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>RestoreQueue</name>
    <message>
        <source>an item is already at %1</source>
        <translation>unter %1 liegt bereits ein Objekt</translation>
    </message>
    <message>
        <source>“%1” was not restored</source>
        <translation>„%1“ wurde nicht wiederhergestellt</translation>
    </message>
    <message>
        <source>An item of the same name is already in “%1”. Ashvault never replaces files or folders: restore it again to keep both, or into another folder.</source>
        <translation>In „%1“ liegt bereits ein Objekt gleichen Namens. Ashvault ersetzt nie Dateien oder Ordner: Stellen Sie es erneut wieder her, um beide zu behalten, oder in einem anderen Ordner.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>“%1” is back in the Trash</source>
        <translation>„%1“ liegt wieder im Papierkorb</translation>
    </message>
    <message>
        <source>“%1” was restored to “%2”</source>
        <translation>„%1“ wurde in „%2“ wiederhergestellt</translation>
    </message>
    <message numerus="yes">
        <source>Putting %n Backup(s) Back into the Trash</source>
        <translation>
            <numerusform>Eine Sicherung wird in den Papierkorb zurückgelegt</numerusform>
            <numerusform>%n Sicherungen werden in den Papierkorb zurückgelegt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Restoring %n Backup(s)</source>
        <translation>
            <numerusform>Eine Sicherung wird wiederhergestellt</numerusform>
            <numerusform>%n Sicherungen werden wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) could not be put back into the Trash:</source>
        <translation>
            <numerusform>Eine Sicherung konnte nicht in den Papierkorb zurückgelegt werden:</numerusform>
            <numerusform>%n Sicherungen konnten nicht in den Papierkorb zurückgelegt werden:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n more backup(s) could not be restored:</source>
        <translation>
            <numerusform>Eine weitere Sicherung konnte nicht wiederhergestellt werden:</numerusform>
            <numerusform>%n weitere Sicherungen konnten nicht wiederhergestellt werden:</numerusform>
        </translation>
    </message>
    <message>
        <source>Restore of item failed with error %1</source>
        <translation>Das Wiederherstellen des Objekts ist mit folgendem Fehler gescheitert: %1</translation>
    </message>
    <message>
        <source>D&apos;Oh</source>
        <translation>Verstanden</translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) are back in the Trash</source>
        <translation>
            <numerusform>%n Sicherung liegt wieder im Papierkorb</numerusform>
            <numerusform>%n Sicherungen liegen wieder im Papierkorb</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) were restored to “%1”</source>
        <translation>
            <numerusform>%n Sicherung wurde in „%1“ wiederhergestellt</numerusform>
            <numerusform>%n Sicherungen wurden in „%1“ wiederhergestellt</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s) were restored to where they were</source>
        <translation>
            <numerusform>%n Sicherung wurde dort wiederhergestellt, wo sie war</numerusform>
            <numerusform>%n Sicherungen wurden dort wiederhergestellt, wo sie waren</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>…and %n more</source>
        <translation>
            <numerusform>…und %n weitere</numerusform>
            <numerusform>…und %n weitere</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsPage</name>
    <message>
        <source>What Is Backed Up</source>
        <translation>Was gesichert wird</translation>
    </message>
    <message>
        <source>Skip files with these &amp;extensions:</source>
        <translation>Dateien mit diesen &amp;Endungen überspringen:</translation>
    </message>
    <message>
        <source>for example: iso mkv mov mp4</source>
        <translation>zum Beispiel: iso mkv mov mp4</translation>
    </message>
    <message>
        <source>Extensions without the dot, separated by spaces; upper and lower case do not matter</source>
        <translation>Endungen ohne Punkt, durch Leerzeichen getrennt; Groß- und Kleinschreibung spielt keine Rolle</translation>
    </message>
    <message>
        <source>Extensions to skip</source>
        <translation>Zu überspringende Endungen</translation>
    </message>
    <message>
        <source>Skip items &amp;larger than:</source>
        <translation>Objekte &amp;größer als diese überspringen:</translation>
    </message>
    <message>
        <source> MiB</source>
        <translation> MiB</translation>
    </message>
    <message>
        <source>Largest item to back up, in MiB</source>
        <translation>Größtes zu sicherndes Objekt, in MiB</translation>
    </message>
    <message>
        <source>Upper and lower case do not matter: &quot;mov&quot; also skips &quot;clip.MOV&quot;. Everything else that reaches the Trash is copied into the backup folder; what is skipped is listed on the Backups page.</source>
        <translation>Groß- und Kleinschreibung spielt keine Rolle: „mov“ überspringt auch „clip.MOV“. Alles andere, was in den Papierkorb kommt, wird in den Sicherungsordner kopiert; was übersprungen wird, steht auf der Seite „Sicherungen“.</translation>
    </message>
    <message>
        <source>Keeping Backups</source>
        <translation>Aufbewahrung der Sicherungen</translation>
    </message>
    <message>
        <source>Limit the backup &amp;folder to:</source>
        <translation>Sicherungs&amp;ordner begrenzen auf:</translation>
    </message>
    <message>
        <source>Delete backups &amp;older than:</source>
        <translation>Sicherungen löschen, die ä&amp;lter sind als:</translation>
    </message>
    <message>
        <source> days</source>
        <translation> Tage</translation>
    </message>
    <message>
        <source>Size limit of the backup folder, in MiB</source>
        <translation>Größengrenze des Sicherungsordners, in MiB</translation>
    </message>
    <message>
        <source>Age after which backups are deleted, in days</source>
        <translation>Alter, nach dem Sicherungen gelöscht werden, in Tagen</translation>
    </message>
    <message>
        <source>When the folder grows beyond its limit, the oldest backups are deleted first. A change that would delete backups you have now asks first.</source>
        <translation>Wächst der Ordner über seine Grenze, werden die ältesten Sicherungen zuerst gelöscht. Vor einer Änderung, die vorhandene Sicherungen löschen würde, wird nachgefragt.</translation>
    </message>
    <message>
        <source>Appearance</source>
        <translation>Darstellung</translation>
    </message>
    <message>
        <source>&amp;Show Ashvault:</source>
        <translation>Ashvault &amp;anzeigen:</translation>
    </message>
    <message>
        <source>Nowhere (start Ashvault again to open this window)</source>
        <translation>Nirgends (zum Öffnen Ashvault erneut starten)</translation>
    </message>
    <message>
        <source>In the taskbar</source>
        <translation>In der Taskleiste</translation>
    </message>
    <message>
        <source>In the system tray</source>
        <translation>Im Systemabschnitt</translation>
    </message>
    <message>
        <source>In the taskbar and in the system tray</source>
        <translation>In der Taskleiste und im Systemabschnitt</translation>
    </message>
    <message>
        <source>Also show in the &amp;taskbar while a window is open</source>
        <translation>Bei offenem Fenster auch in der &amp;Taskleiste</translation>
    </message>
    <message>
        <source>Change the tray &amp;icon while a backup is being made</source>
        <translation>Das &amp;Symbol ändern, während eine Sicherung angelegt wird</translation>
    </message>
    <message>
        <source>&amp;Notify when an item cannot be backed up, backups are deleted or restored</source>
        <translation>&amp;Benachrichtigen bei Sicherungsfehlern und beim Löschen oder Wiederherstellen</translation>
    </message>
    <message>
        <source>Start-up</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Start Ashvault at lo&amp;gin</source>
        <translation>Ashvault bei der Anmel&amp;dung starten</translation>
    </message>
    <message>
        <source>Ashvault only makes backups while it is running.</source>
        <translation>Ashvault legt nur Sicherungen an, solange es läuft.</translation>
    </message>
    <message>
        <source>Delete Backups Now?</source>
        <translation>Sicherungen jetzt löschen?</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message numerus="yes">
        <source>With a limit of %1 MiB, Ashvault will delete the %n oldest backups, with a total size of %2, to make the backup folder fit.</source>
        <translation>
            <numerusform>Mit einer Grenze von %1 MiB löscht Ashvault die älteste Sicherung (%2), damit der Sicherungsordner hineinpasst.</numerusform>
            <numerusform>Mit einer Grenze von %1 MiB löscht Ashvault die %n ältesten Sicherungen (insgesamt %2), damit der Sicherungsordner hineinpasst.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Keeping backups for %1, Ashvault will delete the %n backups older than that, with a total size of %2.</source>
        <translation>
            <numerusform>Werden Sicherungen %1 lang aufbewahrt, löscht Ashvault die %n ältere Sicherung (%2).</numerusform>
            <numerusform>Werden Sicherungen %1 lang aufbewahrt, löscht Ashvault die %n älteren Sicherungen (insgesamt %2).</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n day(s)</source>
        <translation>
            <numerusform>%n Tag</numerusform>
            <numerusform>%n Tage</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>StatusDisplay</name>
    <message>
        <source>Status: backup is paused because the disk that holds your backups is not connected</source>
        <translation>Status: Die Sicherung ruht, weil der Datenträger mit Ihren Sicherungen nicht angeschlossen ist</translation>
    </message>
    <message>
        <source>Status: automatic backup of items in your Trash is enabled and operational</source>
        <translation>Status: Die automatische Sicherung der Objekte in Ihrem Papierkorb ist eingeschaltet und funktioniert</translation>
    </message>
    <message>
        <source>Status: backup cannot be enabled because the volume holding your backups does not have a suitable file system</source>
        <translation>Status: Die Sicherung kann nicht eingeschaltet werden, weil der Datenträger mit Ihren Sicherungen kein geeignetes Dateisystem hat</translation>
    </message>
    <message>
        <source>Status: backup cannot be enabled because Ashvault has no permission to read the Trash</source>
        <translation>Status: Die Sicherung kann nicht eingeschaltet werden, weil Ashvault den Papierkorb nicht lesen darf</translation>
    </message>
    <message>
        <source>Status: automatic backup of items in your Trash is currently turned off</source>
        <translation>Status: Die automatische Sicherung der Objekte in Ihrem Papierkorb ist zurzeit ausgeschaltet</translation>
    </message>
</context>
<context>
    <name>StatusMenu</name>
    <message>
        <source>Backups</source>
        <translation>Sicherungen</translation>
    </message>
    <message>
        <source>Open Backup Folder</source>
        <translation>Sicherungsordner öffnen</translation>
    </message>
    <message>
        <source>Delete All Backups…</source>
        <translation>Alle Sicherungen löschen…</translation>
    </message>
    <message>
        <source>Open Ashvault…</source>
        <translation>Ashvault öffnen…</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Check for Updates…</source>
        <translation>Nach Aktualisierungen suchen…</translation>
    </message>
    <message>
        <source>Send Support Request…</source>
        <translation>Supportanfrage senden…</translation>
    </message>
    <message>
        <source>Quit Ashvault</source>
        <translation>Ashvault beenden</translation>
    </message>
    <message>
        <source>Turn Backups Off</source>
        <translation>Sicherung ausschalten</translation>
    </message>
    <message>
        <source>Turn Backups On</source>
        <translation>Sicherung einschalten</translation>
    </message>
    <message numerus="yes">
        <source>Undo Empty Trash (%n item(s))</source>
        <translation>
            <numerusform>Leeren des Papierkorbs rückgängig machen (%n Objekt)</numerusform>
            <numerusform>Leeren des Papierkorbs rückgängig machen (%n Objekte)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Trash</name>
    <message>
        <source>could not put %1 into the Trash %2: %3</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: %3</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: its original path is not absolute</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: sein ursprünglicher Pfad ist nicht absolut</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: its deletion date is not valid</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: sein Löschdatum ist ungültig</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: cannot make its folder %3: %4</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: sein Ordner %3 kann nicht angelegt werden: %4</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: cannot open its folders: %3</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: seine Ordner können nicht geöffnet werden: %3</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: cannot create its info file: %3</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: seine Infodatei kann nicht angelegt werden: %3</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: cannot write its info file: %3</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: seine Infodatei kann nicht geschrieben werden: %3</translation>
    </message>
    <message>
        <source>could not put %1 into the Trash %2: no name is free there</source>
        <translation>%1 konnte nicht in den Papierkorb %2 gelegt werden: dort ist kein Name mehr frei</translation>
    </message>
    <message>
        <source>cannot make the Trash folder %1: %2</source>
        <translation>der Papierkorbordner %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>the Trash folder %1 cannot be used</source>
        <translation>der Papierkorbordner %1 kann nicht verwendet werden</translation>
    </message>
</context>
<context>
    <name>TrayPresenter</name>
    <message>
        <source>Show All Backups…</source>
        <translation>Alle Sicherungen anzeigen…</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Paused, the disk that holds your backups is not connected</source>
        <translation>Pausiert, der Datenträger mit Ihren Sicherungen ist nicht angeschlossen</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>%1: %2 — %3</source>
        <translation>%1: %2 – %3</translation>
    </message>
    <message>
        <source>There are no backups to delete.</source>
        <translation>Es gibt keine Sicherungen zum Löschen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Status: paused, the disk that holds your backups is not connected</source>
        <translation>Status: pausiert, der Datenträger mit Ihren Sicherungen ist nicht angeschlossen</translation>
    </message>
    <message numerus="yes">
        <source>Status: %n item(s) in the Trash could not be backed up</source>
        <translation>
            <numerusform>Status: %n Objekt im Papierkorb konnte nicht gesichert werden</numerusform>
            <numerusform>Status: %n Objekte im Papierkorb konnten nicht gesichert werden</numerusform>
        </translation>
    </message>
    <message>
        <source>Status: backups enabled</source>
        <translation>Status: Sicherung eingeschaltet</translation>
    </message>
    <message>
        <source>Status: backups disabled</source>
        <translation>Status: Sicherung ausgeschaltet</translation>
    </message>
    <message numerus="yes">
        <source>On, %n item(s) could not be backed up</source>
        <translation>
            <numerusform>Ein, %n Objekt konnte nicht gesichert werden</numerusform>
            <numerusform>Ein, %n Objekte konnten nicht gesichert werden</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n backup(s)</source>
        <translation>
            <numerusform>%n Sicherung</numerusform>
            <numerusform>%n Sicherungen</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TraylessFallback</name>
    <message>
        <source>Quit Ashvault</source>
        <translation>Ashvault beenden</translation>
    </message>
    <message>
        <source>This desktop has no system tray, so Ashvault cannot keep its icon there. Its window stays in the taskbar instead: closing it minimises it, and backups go on in the background. To quit Ashvault, press Ctrl+Q in its window.</source>
        <translation>Diese Arbeitsumgebung hat keinen Systemabschnitt, daher kann Ashvault sein Symbol dort nicht ablegen. Stattdessen bleibt sein Fenster in der Taskleiste: Schließen minimiert es, und die Sicherungen laufen im Hintergrund weiter. Um Ashvault zu beenden, drücken Sie Strg+Q in seinem Fenster.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>UpdateCheck</name>
    <message>
        <source>Update Check Failed</source>
        <translation>Suche nach Aktualisierungen fehlgeschlagen</translation>
    </message>
    <message>
        <source>The update-check failed - please check your internet connection and try again.</source>
        <translation>Die Suche nach Aktualisierungen ist fehlgeschlagen – bitte prüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No Update Available</source>
        <translation>Keine Aktualisierung verfügbar</translation>
    </message>
    <message>
        <source>This app is fully up-to-date.</source>
        <translation>Diese Anwendung ist auf dem neuesten Stand.</translation>
    </message>
    <message>
        <source>Cool</source>
        <translation>Prima</translation>
    </message>
    <message>
        <source>Update Available</source>
        <translation>Aktualisierung verfügbar</translation>
    </message>
    <message>
        <source>An Update is available! You have version &apos;%1 (%2)&apos; but the newest version is &apos;%3 (%4)&apos;. Please use our &apos;Patchwell&apos; to update to the newest version - it can also update your other apps!</source>
        <translation>Eine Aktualisierung ist verfügbar! Sie haben Version „%1 (%2)“, die neueste Version ist „%3 (%4)“. Bitte verwenden Sie unser „Patchwell“, um auf die neueste Version zu aktualisieren – es kann auch Ihre anderen Anwendungen aktualisieren!</translation>
    </message>
    <message>
        <source>Open Patchwell Homepage</source>
        <translation>Patchwell-Webseite öffnen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>This copy of %1 has no address to check for updates.</source>
        <translation>Diese Kopie von %1 hat keine Adresse für die Suche nach Aktualisierungen.</translation>
    </message>
</context>
</TS>
