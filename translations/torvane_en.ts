<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>app::AboutWindow</name>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Programmer:
het Torvane-team</source>
        <translation>Programmer:
the Torvane team</translation>
    </message>
    <message>
        <source>Date: 1-06-2005</source>
        <translation>Date: 1-06-2005</translation>
    </message>
    <message>
        <source>Release %1.%2</source>
        <translation>Release %1.%2</translation>
    </message>
</context>
<context>
    <name>app::AppFolder</name>
    <message>
        <source>De map %1 bij --home bestaat niet, en de map erboven ook niet. Controleer de naam; Torvane start niet.</source>
        <translation>The folder %1 given with --home does not exist, nor does the folder above it. Check the name; Torvane does not start.</translation>
    </message>
    <message>
        <source>verplaats met de Verkenner de map %1 naar %2.</source>
        <translation>move the folder %1 to %2 with the Explorer.</translation>
    </message>
    <message>
        <source>verplaats de oude:
    mv &apos;%1&apos; &apos;%2/&apos;</source>
        <translation>move the old one:
    mv &apos;%1&apos; &apos;%2/&apos;</translation>
    </message>
    <message>
        <source>In %1 staan gegevens van Torvane. Die worden niet meer gebruikt: in de map waarin het programma is geïnstalleerd horen geen gegevens.
Torvane werkt nu met %2.

Om de oude gegevens te gebruiken: sluit Torvane, haal de nieuwe, lege map %3 weg en %4
Of start Torvane met --home en een map van uzelf waarin u &quot;bestanden&quot; zet.</source>
        <translation>There is Torvane data in %1. It is no longer used: data does not belong in the folder where the program is installed.
Torvane now works with %2.

To use the old data: close Torvane, remove the new, empty folder %3 and %4
Or start Torvane with --home and a folder of your own in which you put &quot;bestanden&quot;.</translation>
    </message>
    <message>
        <source>%1 is een bestand, geen map: daar kan Torvane zijn gegevens niet bewaren. Torvane start niet.</source>
        <translation>%1 is a file, not a folder: Torvane cannot keep its data there. Torvane does not start.</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden aangemaakt: de map erboven is niet te beschrijven. Torvane start niet.</source>
        <translation>The folder %1 cannot be created: the folder above it cannot be written to. Torvane does not start.</translation>
    </message>
</context>
<context>
    <name>app::DemoStart</name>
    <message>
        <source>--simulate werkt alleen op een demo, en %1 is geen demomap. Maak een demo met &quot;torvane-tool demo MAP&quot; en start Torvane met --simulate --home MAP, of kies &quot;Proberen zonder adapter&quot;. Zo komt een gesimuleerde sleutel nooit bij echte gegevens. Torvane start niet.</source>
        <translation>--simulate works only on a demo, and %1 is not a demo folder. Make a demo with &quot;torvane-tool demo FOLDER&quot; and start Torvane with --simulate --home FOLDER, or choose &quot;Try without an adapter&quot;. That way a simulated key never reaches real data. Torvane does not start.</translation>
    </message>
    <message>
        <source>Er is geen gebruikersmap voor de demo. Torvane start niet.</source>
        <translation>There is no user folder for the demo. Torvane does not start.</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden aangemaakt. Torvane start niet.</source>
        <translation>The folder %1 cannot be created. Torvane does not start.</translation>
    </message>
    <message>
        <source> Deze map is geen demo; Torvane start niet. Verwijder of hernoem %1 om een nieuwe demo te laten maken.</source>
        <translation> This folder is not a demo; Torvane does not start. Remove or rename %1 to have a new demo made.</translation>
    </message>
</context>
<context>
    <name>programming::PortSettingsDialog</name>
    <message>
        <source>Bijvoorbeeld -u (USB-adapter), /dev/ttyUSB0 (DS2480B), --passive=/dev/ttyS0 (passieve adapter) of -s localhost:4304 (owserver)</source>
        <translation>For example -u (USB adapter), /dev/ttyUSB0 (DS2480B), --passive=/dev/ttyS0 (passive adapter) or -s localhost:4304 (owserver)</translation>
    </message>
    <message>
        <source>Installeer het pakket torvane-owfs om een adapter via OWFS te gebruiken</source>
        <translation>Install the package torvane-owfs to use an adapter through OWFS</translation>
    </message>
    <message>
        <source>Met --simulate is de gesimuleerde Probe de adapter</source>
        <translation>With --simulate the simulated Probe is the adapter</translation>
    </message>
    <message>
        <source>Poort instelling</source>
        <translation>Port settings</translation>
    </message>
    <message>
        <source>Adapter</source>
        <translation>Adapter</translation>
    </message>
    <message>
        <source>Probe (seriële poort)</source>
        <translation>Probe (serial port)</translation>
    </message>
    <message>
        <source>OWFS-adapter</source>
        <translation>OWFS adapter</translation>
    </message>
    <message>
        <source>Compoort</source>
        <translation>COM port</translation>
    </message>
    <message>
        <source>Com1 is</source>
        <translation>Com1 is</translation>
    </message>
    <message>
        <source>Com2 is</source>
        <translation>Com2 is</translation>
    </message>
    <message>
        <source>Argumenten</source>
        <translation>Arguments</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
</context>
<context>
    <name>program::Program</name>
    <message>
        <source>Dit venster hoort bij locatie %1; er is niets opgeslagen.</source>
        <translation>This window belongs to location %1; nothing has been saved.</translation>
    </message>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
    <message>
        <source>Het venster %1 is nog niet beschikbaar.</source>
        <translation>The window %1 is not available yet.</translation>
    </message>
    <message>
        <source>Logboek</source>
        <translation>Change log</translation>
    </message>
    <message>
        <source>
De wijziging zelf is wel opgeslagen. Deze melding komt niet terug zolang het programma open is.</source>
        <translation>
The change itself has been saved. This message does not come back while the program is open.</translation>
    </message>
</context>
<context>
    <name>programming::ProgrammingWindow</name>
    <message>
        <source>De Probe is in gebruik bij een ander venster</source>
        <translation>The Probe is in use by another window</translation>
    </message>
    <message>
        <source>Probe Velmora   1.0</source>
        <translation>Probe Velmora   1.0</translation>
    </message>
    <message>
        <source>ROM code</source>
        <translation>ROM code</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Family code</source>
        <translation>Family code</translation>
    </message>
    <message>
        <source>Geen Probe</source>
        <translation>No Probe</translation>
    </message>
    <message>
        <source>Opnieuw</source>
        <translation>Again</translation>
    </message>
    <message>
        <source>I/O poort instellen</source>
        <translation>Set I/O port</translation>
    </message>
    <message>
        <source>Sleutel controleren</source>
        <translation>Check key</translation>
    </message>
    <message>
        <source>aanbieden Programmeersleutel</source>
        <translation>present programming key</translation>
    </message>
    <message>
        <source>Even geduld: de sleutel wordt nog geschreven</source>
        <translation>Please wait: the key is still being written</translation>
    </message>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
    <message>
        <source>aanbieden de sleutel om te controleren</source>
        <translation>present the key to check</translation>
    </message>
    <message>
        <source>er antwoordt geen sleutel (de lijn blijft laag)</source>
        <translation>no key answers (the line stays low)</translation>
    </message>
    <message>
        <source>onleesbaar: slecht contact of meer dan één sleutel</source>
        <translation>unreadable: bad contact or more than one key</translation>
    </message>
    <message>
        <source>twee sleutels tegelijk op de Probe</source>
        <translation>two keys on the Probe at once</translation>
    </message>
    <message>
        <source>Probe weg: controleer de kabel en kies opnieuw de poort</source>
        <translation>Probe gone: check the cable and choose the port again</translation>
    </message>
    <message>
        <source>geen sleutel</source>
        <translation>no key</translation>
    </message>
</context>
<context>
    <name>readers::ReaderGrid</name>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
    <message>
        <source>
De lezerslijst blijft leeg tot het bestand weer te lezen is.</source>
        <translation>
The list of readers stays empty until the file can be read again.</translation>
    </message>
    <message>
        <source>LezerNaam</source>
        <translation>ReaderName</translation>
    </message>
    <message>
        <source>aantalsleutels</source>
        <translation>numberofkeys</translation>
    </message>
    <message>
        <source>lezerkode</source>
        <translation>readercode</translation>
    </message>
    <message>
        <source>LED</source>
        <translation>LED</translation>
    </message>
    <message>
        <source>Relais</source>
        <translation>Relay</translation>
    </message>
    <message>
        <source>Tijd</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Er is geen geldige locatie gekozen.</source>
        <translation>No valid location has been chosen.</translation>
    </message>
    <message>
        <source>Programmeersleutel</source>
        <translation>Programming key</translation>
    </message>
    <message>
        <source>Sleutelhouders</source>
        <translation>Key holders</translation>
    </message>
    <message>
        <source>
De wijziging van lezer %1 staat alleen in de lijst en is niet opgeslagen.</source>
        <translation>
The change to reader %1 is only in the list and has not been saved.</translation>
    </message>
    <message>
        <source>Locatie gegevens weggooien</source>
        <translation>Discard location data</translation>
    </message>
    <message>
        <source>Wissen regel </source>
        <translation>Delete line </translation>
    </message>
    <message>
        <source>
Lezer %1 is niet verwijderd.</source>
        <translation>
Reader %1 has not been deleted.</translation>
    </message>
    <message>
        <source>Intern</source>
        <translation>Internal</translation>
    </message>
    <message>
        <source>Extern</source>
        <translation>External</translation>
    </message>
    <message>
        <source>Extern Invers</source>
        <translation>External Inverted</translation>
    </message>
    <message>
        <source>Houd</source>
        <translation>Hold</translation>
    </message>
</context>
<context>
    <name>programming::RoundWindow</name>
    <message>
        <source>Programmeerronde</source>
        <translation>Programming round</translation>
    </message>
    <message>
        <source>%1 %2 &quot;%3&quot;</source>
        <translation>%1 %2 &quot;%3&quot;</translation>
    </message>
    <message>
        <source>Lezer</source>
        <translation>Reader</translation>
    </message>
    <message>
        <source>lezer</source>
        <translation>reader</translation>
    </message>
    <message>
        <source>Naam</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Lezerkode</source>
        <translation>Reader code</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Sleutel</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>Tijd</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Overslaan</source>
        <translation>Skip</translation>
    </message>
    <message>
        <source>Stoppen</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Sleutel controleren</source>
        <translation>Check key</translation>
    </message>
    <message>
        <source>Afdrukken (PDF)</source>
        <translation>Print (PDF)</translation>
    </message>
    <message>
        <source>Sluiten</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Opslaan als PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>wachten</source>
        <translation>waiting</translation>
    </message>
    <message>
        <source>Neem de sleutel weg en bied de sleutel aan die u wilt controleren</source>
        <translation>Take the key away and present the key you want to check</translation>
    </message>
    <message>
        <source>Bied de sleutel aan die u wilt controleren</source>
        <translation>Present the key you want to check</translation>
    </message>
    <message>
        <source>De ronde is gestopt</source>
        <translation>The round has stopped</translation>
    </message>
    <message>
        <source>Geen gemarkeerde lezers</source>
        <translation>No marked readers</translation>
    </message>
    <message>
        <source>De ronde is klaar</source>
        <translation>The round is finished</translation>
    </message>
    <message>
        <source>Neem de sleutel weg; daarna %1</source>
        <translation>Take the key away; then %1</translation>
    </message>
    <message>
        <source>Bezig: %1</source>
        <translation>Busy: %1</translation>
    </message>
    <message>
        <source>%1: aanbieden Programmeersleutel</source>
        <translation>%1: present programming key</translation>
    </message>
    <message>
        <source>de adapter is nog bezig</source>
        <translation>the adapter is still busy</translation>
    </message>
    <message>
        <source>mislukt: </source>
        <translation>failed: </translation>
    </message>
    <message>
        <source>bezig</source>
        <translation>busy</translation>
    </message>
    <message>
        <source>geprogrammeerd op sleutel </source>
        <translation>programmed on key </translation>
    </message>
    <message>
        <source> (overschreven door lezer %1)</source>
        <translation> (overwritten by reader %1)</translation>
    </message>
    <message>
        <source>overgeslagen</source>
        <translation>skipped</translation>
    </message>
    <message>
        <source>Programmeerronde: welke sleutel voor welke deur</source>
        <translation>Programming round: which key for which door</translation>
    </message>
    <message>
        <source>Even geduld: de sleutel wordt nog geschreven</source>
        <translation>Please wait: the key is still being written</translation>
    </message>
    <message>
        <source>Probe weg: controleer de kabel en kies opnieuw de poort</source>
        <translation>Probe gone: check the cable and choose the port again</translation>
    </message>
</context>
<context>
    <name>app::StartWindow</name>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>X Help</source>
        <translation>X Help</translation>
    </message>
    <message>
        <source> In dit scherm kunt U een lezer toevoegen of verwijderen-</source>
        <translation> In this window you can add or delete a reader-</translation>
    </message>
    <message>
        <source>Kolom 1 [Click] = Programmeersleutel voor deze lezer laden</source>
        <translation>Column 1 [Click] = load the programming key for this reader</translation>
    </message>
    <message>
        <source>Rood kruis wil zeggen dat de gegevens gewijzigd zijn en de lezer dus opnieuw geprogrammeerd</source>
        <translation>A red cross means that the data has changed and so the reader has to be programmed</translation>
    </message>
    <message>
        <source>moet worden om met de programmagegevens overeen te stemmen</source>
        <translation>again to agree with the program data</translation>
    </message>
    <message>
        <source>Kolom 2 [Click] = Programma gaat naar Sleutel scherm en geeft de naam van deze lezer boven zijn kolom</source>
        <translation>Column 2 [Click] = program goes to the Key window and shows the name of this reader above its column</translation>
    </message>
    <message>
        <source>Kolom 3 [dbl Click] = wijzigen/ invoeren naam of lokatie van de lezer</source>
        <translation>Column 3 [dbl Click] = change/ enter the name or location of the reader</translation>
    </message>
    <message>
        <source>Kolom 4 geeft na het aanmaken van een Programmeersleutel, het aantal sleutels voor deze lezer</source>
        <translation>Column 4 shows, after a programming key has been made, the number of keys for this reader</translation>
    </message>
    <message>
        <source>Kolom 5 [dbl Click] = wijzigen/ invoeren Unieke HexCode van de Lezer (6 hexcijfers)</source>
        <translation>Column 5 [dbl Click] = change/ enter the unique hex code of the reader (6 hex digits)</translation>
    </message>
    <message>
        <source>Kolom 6 [Click] = Led werking (normaal= intern)</source>
        <translation>Column 6 [Click] = LED behaviour (normal= internal)</translation>
    </message>
    <message>
        <source>Kolom 7 [Click] = bij &apos;Tijd&apos; valt het relais na de ingestelde tijd [kolom 8] weer af</source>
        <translation>Column 7 [Click] = with &apos;Time&apos; the relay releases after the set time [column 8]</translation>
    </message>
    <message>
        <source>bij &apos;Puls&apos; : eerste keer aanbieden sleutel = aan, tweede keer = uit</source>
        <translation>with &apos;Pulse&apos; : first time the key is presented = on, second time = off</translation>
    </message>
    <message>
        <source>Kolom 8 [Click] = wijzigen/ invoeren Relais tijd</source>
        <translation>Column 8 [Click] = change/ enter the relay time</translation>
    </message>
    <message>
        <source>Kolom 9 =Datum </source>
        <translation>Column 9 =Date </translation>
    </message>
    <message>
        <source>Torvane Lezers </source>
        <translation>Torvane Readers </translation>
    </message>
    <message>
        <source>Torvane Lezers  (alleen lezen)</source>
        <translation>Torvane Readers  (read-only)</translation>
    </message>
    <message>
        <source>Locaties</source>
        <translation>Locations</translation>
    </message>
    <message>
        <source>Sleutelhouders</source>
        <translation>Key holders</translation>
    </message>
    <message>
        <source>Versie</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Einde</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Overzichten</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>Verwijderen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>
Kies een locatie.</source>
        <translation>
Choose a location.</translation>
    </message>
    <message>
        <source>Het bestand %1 eindigt met %2 bytes die geen heel record van %3 bytes vormen. Torvane gebruikt ze niet en laat ze staan; een reservekopie bewaart ze.</source>
        <translation>The file %1 ends with %2 bytes that do not make a whole record of %3 bytes. Torvane does not use them and leaves them in place; a backup keeps them.</translation>
    </message>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
    <message>
        <source>Programmeerronde</source>
        <translation>Programming round</translation>
    </message>
</context>
<context>
    <name>accessmatrix::SleutelFrm</name>
    <message>
        <source>sleutelhouders</source>
        <translation>key holders</translation>
    </message>
    <message>
        <source>Sluiten</source>
        <translation>Close</translation>
    </message>
    <message>
        <source> Zoeken</source>
        <translation> Search</translation>
    </message>
    <message>
        <source>Nieuw</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Naam</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Adres</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Plaats</source>
        <translation>Town</translation>
    </message>
    <message>
        <source>Deze regel heeft geen geldig volgnummer; er is niets opgeslagen.</source>
        <translation>This line has no valid sequence number; nothing has been saved.</translation>
    </message>
    <message>
        <source>Er is geen locatie gekozen; er is niets opgeslagen.</source>
        <translation>No location has been chosen; nothing has been saved.</translation>
    </message>
</context>
<context>
    <name>backup::Backup</name>
    <message>
        <source>De reservekopie kan niet worden gemaakt. %1</source>
        <translation>The backup cannot be made. %1</translation>
    </message>
    <message>
        <source>De reservekopie kan niet worden gemaakt: de map %1 kan niet worden hernoemd</source>
        <translation>The backup cannot be made: the folder %1 cannot be renamed</translation>
    </message>
    <message>
        <source>het terugzetten kan niet worden gecontroleerd. %1</source>
        <translation>the restore cannot be checked. %1</translation>
    </message>
    <message>
        <source>%1 daarna niet gelijk aan de reservekopie</source>
        <translation>%1 not equal to the backup afterwards</translation>
    </message>
    <message>
        <source>met de hand</source>
        <translation>by hand</translation>
    </message>
    <message>
        <source>Er is geen reservekopie &apos;%1&apos;</source>
        <translation>There is no backup &apos;%1&apos;</translation>
    </message>
    <message>
        <source>De reservekopie &apos;%1&apos; bevat geen autonoom.bst en geen asleutel.bst; er is niets hersteld.</source>
        <translation>The backup &apos;%1&apos; holds no autonoom.bst and no asleutel.bst; nothing has been restored.</translation>
    </message>
    <message>
        <source>Er is niets hersteld. %1</source>
        <translation>Nothing has been restored. %1</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden vervangen; de reservekopie is niet teruggezet.</source>
        <translation>The file %1 cannot be replaced; the backup has not been restored.</translation>
    </message>
    <message>
        <source> Niet in de oude toestand teruggezet: %1 (te vinden in de reservekopie %2).</source>
        <translation> Not put back in the old state: %1 (to be found in the backup %2).</translation>
    </message>
    <message>
        <source>De reservekopie &apos;%1&apos; is teruggezet, maar %2. De toestand ervoor staat in de reservekopie %3.</source>
        <translation>The backup &apos;%1&apos; has been restored, but %2. The state before it is in the backup %3.</translation>
    </message>
</context>
<context>
    <name>backupwindow::HerstelFrm</name>
    <message>
        <source>Reservekopie terugzetten</source>
        <translation>Restore backup</translation>
    </message>
    <message>
        <source>%1 (%2 lezers)</source>
        <translation>%1 (%2 readers)</translation>
    </message>
    <message>
        <source>%1 (%2 sleutelhouders)</source>
        <translation>%1 (%2 key holders)</translation>
    </message>
    <message>
        <source>Datum</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>Tijd</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Soort</source>
        <translation>Kind</translation>
    </message>
    <message>
        <source>Lezers</source>
        <translation>Readers</translation>
    </message>
    <message>
        <source>Sleutelhouders</source>
        <translation>Key holders</translation>
    </message>
    <message>
        <source>Terugzetten</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Sluiten</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>De reservekopie van %1 om %2 (%3: %4 lezers, %5 sleutelhouders) terugzetten?

</source>
        <translation>Restore the backup of %1 at %2 (%3: %4 readers, %5 key holders)?

</translation>
    </message>
    <message>
        <source>Vervangen worden: %1.</source>
        <translation>To be replaced: %1.</translation>
    </message>
    <message>
        <source>
Verwijderd wordt: %1 (de reservekopie heeft het niet).</source>
        <translation>
To be removed: %1 (the backup does not have it).</translation>
    </message>
    <message>
        <source>

Eerst wordt een automatische reservekopie van de huidige toestand gemaakt.</source>
        <translation>

First an automatic backup of the current state is made.</translation>
    </message>
    <message>
        <source>Sluit eerst het venster sleutelhouders en de gegevens van de sleutelhouder: zolang die open zijn, wordt er niets teruggezet.</source>
        <translation>First close the key holders window and the key holder details: while they are open, nothing is restored.</translation>
    </message>
    <message>
        <source>De reservekopie is teruggezet. De toestand ervoor staat in de reservekopie %1.</source>
        <translation>The backup has been restored. The state before it is in the backup %1.</translation>
    </message>
    <message>
        <source>Reservekopie maken</source>
        <translation>Make backup</translation>
    </message>
    <message>
        <source>Er is geen locatie gekozen.</source>
        <translation>No location has been chosen.</translation>
    </message>
    <message>
        <source>De reservekopie staat in %1.</source>
        <translation>The backup is in %1.</translation>
    </message>
    <message>
        <source>Logboek</source>
        <translation>Change log</translation>
    </message>
    <message>
        <source>Reden</source>
        <translation>Reason</translation>
    </message>
</context>
<context>
    <name>backupwindow::LogboekFrm</name>
    <message>
        <source>Logboek</source>
        <translation>Change log</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Filter</translation>
    </message>
    <message>
        <source>Tijd</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Gebruiker</source>
        <translation>User</translation>
    </message>
    <message>
        <source>Handeling</source>
        <translation>Action</translation>
    </message>
    <message>
        <source>Onderwerp</source>
        <translation>Subject</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Sluiten</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>changelog::Logboek</name>
    <message>
        <source>Het logboek %1 kan niet worden geschreven. %2</source>
        <translation>The change log %1 cannot be written. %2</translation>
    </message>
    <message>
        <source>Het logboek %1 kan niet worden geschreven: %2</source>
        <translation>The change log %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Het logboek %1 is onleesbaar. %2</source>
        <translation>The change log %1 is unreadable. %2</translation>
    </message>
</context>
<context>
    <name>demo::DemoSite</name>
    <message>
        <source>%1 bestaat al; de demo komt alleen in een map zonder gegevens.</source>
        <translation>%1 already exists; the demo goes only into a folder without data.</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden aangemaakt.</source>
        <translation>The folder %1 cannot be created.</translation>
    </message>
    <message>
        <source>De instellingen %1 kunnen niet worden geschreven.</source>
        <translation>The settings %1 cannot be written.</translation>
    </message>
</context>
<context>
    <name>image::ImageBuilder</name>
    <message>
        <source>Sleutelhouder %1 heeft geen sleutelcode (leeg, nooit ingevuld) maar wel toegang tot deze lezer. Open deze sleutelhouder en druk op &quot;O.K.&quot;, of haal zijn toegang weg, en probeer het opnieuw.</source>
        <translation>Key holder %1 has no key code (empty, never filled in) but does have access to this reader. Open this key holder and press &quot;O.K.&quot;, or take away the access, and try again.</translation>
    </message>
    <message>
        <source>Sleutelhouder %1 heeft de ongeldige sleutelcode &quot;%2&quot;: een sleutelcode begint met vier hexadecimale cijfers (0-9, A-F). Verbeter of wis de sleutelcode van deze sleutelhouder en probeer het opnieuw.</source>
        <translation>Key holder %1 has the invalid key code &quot;%2&quot;: a key code begins with four hexadecimal digits (0-9, A-F). Correct or clear the key code of this key holder and try again.</translation>
    </message>
    <message>
        <source>Lezer %1 bestaat niet: het bestand &quot;%2&quot; bevat %3 lezer(s).</source>
        <translation>Reader %1 does not exist: the file &quot;%2&quot; holds %3 reader(s).</translation>
    </message>
    <message>
        <source>Lezer %1 kan niet worden geprogrammeerd: alleen de lezers 1 tot en met %2 hebben toegangsrechten voor sleutelhouders.</source>
        <translation>Reader %1 cannot be programmed: only the readers 1 to %2 have access rights for key holders.</translation>
    </message>
    <message>
        <source>Lezer %1 heeft %2 sleutels, maar een Programmeersleutel bevat er ten hoogste %3. De sleutels na de %3e komen niet in de lezer.</source>
        <translation>Reader %1 has %2 keys, but a programming key holds at most %3. The keys after number %3 do not reach the reader.</translation>
    </message>
    <message>
        <source>De lezerkode &quot;%1&quot; van lezer %2 is ongeldig: een lezerkode bestaat uit 2, 4 of 6 hexadecimale cijfers (0-9, A-F). Verbeter de lezerkode en probeer het opnieuw.</source>
        <translation>The reader code &quot;%1&quot; of reader %2 is invalid: a reader code consists of 2, 4 or 6 hexadecimal digits (0-9, A-F). Correct the reader code and try again.</translation>
    </message>
    <message>
        <source>Geen programmeergegevens: &quot;%1&quot; ontbreekt</source>
        <translation>No programming data: &quot;%1&quot; is missing</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is te kort (%2 van %3 tekens)</source>
        <translation>&quot;%1&quot; is too short (%2 of %3 characters)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is ongeldig: teken %2 en %3 vormen geen hexadecimaal getal</source>
        <translation>&quot;%1&quot; is invalid: characters %2 and %3 do not make a hexadecimal number</translation>
    </message>
</context>
<context>
    <name>image::ImageDecode</name>
    <message>
        <source>Byte 5 (begin van de tweede lijst) is 00: een begin telt vanaf 01, of is FF bij een lege eerste lijst.</source>
        <translation>Byte 5 (start of the second list) is 00: a start counts from 01, or is FF with an empty first list.</translation>
    </message>
    <message>
        <source>De tweede lijst begint volgens byte 5 bij sleutel %1, maar het beeld bevat maar %2 sleutel(s).</source>
        <translation>According to byte 5 the second list starts at key %1, but the image holds only %2 key(s).</translation>
    </message>
    <message>
        <source>Byte 511 is %1, maar de CRC-8 van de bytes 0 tot en met 510 is %2: de inhoud van de sleutel is beschadigd of onvolledig.</source>
        <translation>Byte 511 is %1, but the CRC-8 of the bytes 0 to 510 is %2: the key&apos;s content is damaged or incomplete.</translation>
    </message>
    <message>
        <source>Byte 511 (CheckByte) is %1 in plaats van AA.</source>
        <translation>Byte 511 (CheckByte) is %1 instead of AA.</translation>
    </message>
    <message>
        <source>: leeg</source>
        <translation>: empty</translation>
    </message>
    <message>
        <source>%1: %2 sleutel(s)</source>
        <translation>%1: %2 key(s)</translation>
    </message>
    <message>
        <source>%1 regel(s) in plaats van 16 regels van 64 hexadecimale cijfers</source>
        <translation>%1 line(s) instead of 16 lines of 64 hexadecimal digits</translation>
    </message>
    <message>
        <source>regel %1 bestaat niet uit 64 hexadecimale cijfers</source>
        <translation>line %1 does not consist of 64 hexadecimal digits</translation>
    </message>
    <message>
        <source>Teken %1 en %2 (&quot;%3&quot;, byte %4) vormen geen byte: twee hexadecimale cijfers of twee spaties verwacht.</source>
        <translation>Characters %1 and %2 (&quot;%3&quot;, byte %4) do not make a byte: two hexadecimal digits or two spaces expected.</translation>
    </message>
    <message>
        <source>En nog %1 paar/paren zonder bytewaarde.</source>
        <translation>And %1 more pair(s) without a byte value.</translation>
    </message>
    <message>
        <source>Bytes 3 en 4 zijn %1%2 in plaats van 0001.</source>
        <translation>Bytes 3 and 4 are %1%2 instead of 0001.</translation>
    </message>
    <message>
        <source>geen sleutelinhoud: %1</source>
        <translation>no key content: %1</translation>
    </message>
    <message>
        <source>geen programmeerbeeld: verwacht 512 bytes sleutelinhoud, 16 regels van 64 hexadecimale cijfers of een autonoom.hex van %1 tekens, niet %2 byte(s)</source>
        <translation>no programming image: expected 512 bytes of key content, 16 lines of 64 hexadecimal digits or an autonoom.hex of %1 characters, not %2 byte(s)</translation>
    </message>
    <message>
        <source>Inhoud van een Programmeersleutel</source>
        <translation>Content of a programming key</translation>
    </message>
    <message>
        <source>Programmeerbeeld uit autonoom.hex</source>
        <translation>Programming image from autonoom.hex</translation>
    </message>
    <message>
        <source>Lezerkode: %1</source>
        <translation>Reader code: %1</translation>
    </message>
    <message>
        <source>Werking: 0x%1 (LED %2, relais %3)</source>
        <translation>Options: 0x%1 (LED %2, relay %3)</translation>
    </message>
    <message>
        <source>Relaistijd: %1</source>
        <translation>Relay time: %1</translation>
    </message>
    <message>
        <source>Eerste lijst</source>
        <translation>First list</translation>
    </message>
    <message>
        <source>Tweede lijst</source>
        <translation>Second list</translation>
    </message>
    <message>
        <source>Begin tweede lijst: FF (geen eerste lijst)</source>
        <translation>Start of second list: FF (no first list)</translation>
    </message>
    <message>
        <source>Begin tweede lijst: sleutel %1</source>
        <translation>Start of second list: key %1</translation>
    </message>
    <message>
        <source>Byte 510: %1, de eerste helft van een 252e sleutel</source>
        <translation>Byte 510: %1, the first half of a 252nd key</translation>
    </message>
    <message>
        <source>Byte 511: %1, de juiste CRC-8</source>
        <translation>Byte 511: %1, the right CRC-8</translation>
    </message>
    <message>
        <source>Byte 511: %1, NIET de juiste CRC-8 (%2)</source>
        <translation>Byte 511: %1, NOT the right CRC-8 (%2)</translation>
    </message>
    <message>
        <source>Byte 511: %1; de Programmeersleutel krijgt daar de CRC-8 %2</source>
        <translation>Byte 511: %1; the programming key gets the CRC-8 %2 there</translation>
    </message>
    <message>
        <source>FOUT: </source>
        <translation>FAULT: </translation>
    </message>
    <message>
        <source>geen sleutelinhoud: verwacht 512 bytes, 16 regels van 64 of één regel van 1024 hexadecimale cijfers</source>
        <translation>no key content: expected 512 bytes, 16 lines of 64 or one line of 1024 hexadecimal digits</translation>
    </message>
</context>
<context>
    <name>image::KeyCheck</name>
    <message>
        <source> (geen sleutelhouder)</source>
        <translation> (no key holder)</translation>
    </message>
    <message>
        <source>%1 (LED %2, relais %3)</source>
        <translation>%1 (LED %2, relay %3)</translation>
    </message>
    <message>
        <source>eerste lijst, erbij</source>
        <translation>first list, added</translation>
    </message>
    <message>
        <source>eerste lijst, eraf</source>
        <translation>first list, removed</translation>
    </message>
    <message>
        <source>tweede lijst, erbij</source>
        <translation>second list, added</translation>
    </message>
    <message>
        <source>tweede lijst, eraf</source>
        <translation>second list, removed</translation>
    </message>
    <message>
        <source>werking: op de sleutel %1, nu %2</source>
        <translation>options: on the key %1, now %2</translation>
    </message>
    <message>
        <source>relaistijd: op de sleutel %1, nu %2</source>
        <translation>relay time: on the key %1, now %2</translation>
    </message>
    <message>
        <source>de volgorde of indeling van de sleutellijsten is anders</source>
        <translation>the order or layout of the key lists is different</translation>
    </message>
    <message>
        <source>de sleutel is leeg: er is nooit een programmeerbeeld in geschreven</source>
        <translation>the key is empty: no programming image has ever been written to it</translation>
    </message>
    <message>
        <source>lezerkode op de sleutel: %1</source>
        <translation>reader code on the key: %1</translation>
    </message>
    <message>
        <source>CRC-8 (byte 511): goed</source>
        <translation>CRC-8 (byte 511): good</translation>
    </message>
    <message>
        <source>CRC-8 (byte 511): FOUT, %1 in plaats van %2</source>
        <translation>CRC-8 (byte 511): FAULT, %1 instead of %2</translation>
    </message>
    <message>
        <source>geen programmeerbeeld van een lezer (bytes 3 en 4 zijn %1%2, niet 0001)</source>
        <translation>no programming image of a reader (bytes 3 and 4 are %1%2, not 0001)</translation>
    </message>
    <message>
        <source>geen lezer van deze locatie heeft lezerkode %1</source>
        <translation>no reader of this location has reader code %1</translation>
    </message>
    <message>
        <source>lezer %1 &quot;%2&quot;: %3</source>
        <translation>reader %1 &quot;%2&quot;: %3</translation>
    </message>
    <message>
        <source>niet actueel</source>
        <translation>not up to date</translation>
    </message>
</context>
<context>
    <name>image::LinkAdapter</name>
    <message>
        <source>de sleutel kon niet worden gelezen</source>
        <translation>the key could not be read</translation>
    </message>
</context>
<context>
    <name>keyholders::PersoonFrm</name>
    <message>
        <source>Waarschuwing</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Nieuw</source>
        <translation>New</translation>
    </message>
    <message>
        <source>Personalia </source>
        <translation>Personal details </translation>
    </message>
    <message>
        <source>Naam</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Adres</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Woonplaats</source>
        <translation>Town</translation>
    </message>
    <message>
        <source>Telefoon nummer</source>
        <translation>Phone number</translation>
    </message>
    <message>
        <source>Mobiel nummer</source>
        <translation>Mobile number</translation>
    </message>
    <message>
        <source>Geldig</source>
        <translation>Valid</translation>
    </message>
    <message>
        <source>Sleutel onbekend</source>
        <translation>Key unknown</translation>
    </message>
    <message>
        <source>Wissen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>O.K.</source>
        <translation>O.K.</translation>
    </message>
    <message>
        <source>Vervang Sleutel</source>
        <translation>Replace Key</translation>
    </message>
    <message>
        <source>Volgnummer  </source>
        <translation>Number  </translation>
    </message>
    <message>
        <source>Niet in het Systeem</source>
        <translation>Not in the System</translation>
    </message>
    <message>
        <source>Gevonden nr </source>
        <translation>Found no. </translation>
    </message>
    <message>
        <source>Wijzigingen van nr %1 opslaan?</source>
        <translation>Save the changes to no. %1?</translation>
    </message>
    <message>
        <source>De sleutelcode &quot;%1&quot; is niet geldig: een sleutelcode bestaat uit 10 hexadecimale tekens (0 tot 9 en A tot F). Verbeter de code of maak het vak leeg; er is nog niets opgeslagen.</source>
        <translation>The key code &quot;%1&quot; is not valid: a key code consists of 10 hexadecimal characters (0 to 9 and A to F). Correct the code or empty the box; nothing has been saved yet.</translation>
    </message>
    <message>
        <source>Er is geen locatie gekozen; er is geen sleutelhouder gemaakt.</source>
        <translation>No location has been chosen; no key holder has been made.</translation>
    </message>
    <message>
        <source>Sleutel gegevens weggooien</source>
        <translation>Discard key data</translation>
    </message>
    <message>
        <source>Wissen regel </source>
        <translation>Delete line </translation>
    </message>
    <message>
        <source>Dezelfde sleutel</source>
        <translation>The same key</translation>
    </message>
    <message>
        <source>In gebruik bij record: </source>
        <translation>In use by record: </translation>
    </message>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
    <message>
        <source>Er is geen locatie gekozen; er is niets gelezen.</source>
        <translation>No location has been chosen; nothing has been read.</translation>
    </message>
</context>
<context>
    <name>locations::Locatiefrm</name>
    <message>
        <source>Locaties</source>
        <translation>Locations</translation>
    </message>
    <message>
        <source>Locaties </source>
        <translation>Locations </translation>
    </message>
    <message>
        <source>Wissen</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Wissen regel </source>
        <translation>Delete line </translation>
    </message>
    <message>
        <source>Locatie gegevens weggooien</source>
        <translation>Discard location data</translation>
    </message>
    <message>
        <source>
Vul bij Map een mapnaam in. De locatie is niet gekozen.</source>
        <translation>
Fill in a folder name under Map. The location has not been chosen.</translation>
    </message>
    <message>
        <source>
De locatie is niet gekozen.</source>
        <translation>
The location has not been chosen.</translation>
    </message>
</context>
<context>
    <name>app::Options</name>
    <message>
        <source>Torvane: beheer van offline deurlezers en hun sleutels.</source>
        <translation>Torvane: looking after offline door readers and their keys.</translation>
    </message>
    <message>
        <source>De programmamap (met &quot;bestanden&quot;).</source>
        <translation>The application folder (with &quot;bestanden&quot;).</translation>
    </message>
    <message>
        <source>Instellingen in dit bestand in plaats van die van de gebruiker.</source>
        <translation>Settings in this file instead of the user&apos;s.</translation>
    </message>
    <message>
        <source>Zonder adapter: een gesimuleerde Probe met virtuele sleutels.</source>
        <translation>Without an adapter: a simulated Probe with virtual keys.</translation>
    </message>
    <message>
        <source>Proberen zonder adapter: --simulate op een eigen demo in de gebruikersmap, de eerste keer gemaakt.</source>
        <translation>Try without an adapter: --simulate on a demo of its own in the user&apos;s folder, made the first time.</translation>
    </message>
    <message>
        <source>Stopt direct na het opstarten (om een installatie te testen).</source>
        <translation>Stops right after starting (to test an installation).</translation>
    </message>
    <message>
        <source>De taal van het programma: nl of en.</source>
        <translation>The program&apos;s language: nl or en.</translation>
    </message>
    <message>
        <source>--lang kent alleen nl en en.</source>
        <translation>--lang knows only nl and en.</translation>
    </message>
    <message>
        <source>map</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>bestand</source>
        <translation>file</translation>
    </message>
</context>
<context>
    <name>app::FolderLock</name>
    <message>
        <source>Torvane is alleen-lezen gestart: in de map %1 mag u niet schrijven (eigenaar: %2). Er is niets veranderd.</source>
        <translation>Torvane has started read-only: you may not write in the folder %1 (owner: %2). Nothing has been changed.</translation>
    </message>
    <message>
        <source>--demo kiest zelf zijn map en instellingen; laat --home en --settings weg. Torvane start niet.</source>
        <translation>--demo chooses its own folder and settings; leave out --home and --settings. Torvane does not start.</translation>
    </message>
    <message>
        <source>
Deze tweede start wordt beëindigd.</source>
        <translation>
This second start is ended.</translation>
    </message>
    <message>
        <source> Torvane start niet.</source>
        <translation> Torvane does not start.</translation>
    </message>
</context>
<context>
    <name>onewire::CommChannel</name>
    <message>
        <source>Poort COM%1 bestaat niet</source>
        <translation>Port COM%1 does not exist</translation>
    </message>
    <message>
        <source>Poort COM%1 (%2) kan niet worden geopend: </source>
        <translation>Port COM%1 (%2) cannot be opened: </translation>
    </message>
    <message>
        <source>kies onder &quot;I/O poort instellen&quot; de poort waarop hij zit</source>
        <translation>choose the port it is on under &quot;Set I/O port&quot;</translation>
    </message>
    <message>
        <source>deze computer heeft die poort niet. Sluit de adapter aan, of %1.</source>
        <translation>this computer does not have that port. Connect the adapter, or %1.</translation>
    </message>
    <message>
        <source>de poort is in gebruik bij een ander programma. Sluit dat programma en probeer het opnieuw.</source>
        <translation>the port is in use by another program. Close that program and try again.</translation>
    </message>
    <message>
        <source>de poort laat zich niet instellen op 115200 bit/s, 8 databits, geen pariteit en 1 stopbit.</source>
        <translation>the port cannot be set to 115200 bit/s, 8 data bits, no parity and 1 stop bit.</translation>
    </message>
</context>
<context>
    <name>onewire::SerialChannel</name>
    <message>
        <source>Deze adapter kan niet op %1 bit/s werken (hij werkt op %2 bit/s); daarmee wordt de resetpuls voor de sleutel niet goed. Gebruik een andere adapter.</source>
        <translation>This adapter cannot work at %1 bit/s (it works at %2 bit/s); with it the reset pulse for the key is not right. Use another adapter.</translation>
    </message>
</context>
<context>
    <name>onewire::SerialPortChannel</name>
    <message>
        <source>Poort COM%1 bestaat niet</source>
        <translation>Port COM%1 does not exist</translation>
    </message>
    <message>
        <source>Poort COM%1 (%2) kan niet worden geopend: </source>
        <translation>Port COM%1 (%2) cannot be opened: </translation>
    </message>
    <message>
        <source>de groep die eigenaar is van het apparaat (meestal &quot;dialout&quot;)</source>
        <translation>the group that owns the device (usually &quot;dialout&quot;)</translation>
    </message>
    <message>
        <source>de groep &quot;%1&quot;, die eigenaar is van het apparaat</source>
        <translation>the group &quot;%1&quot;, which owns the device</translation>
    </message>
    <message>
        <source>u hebt geen rechten op dit apparaat. Maak gebruiker &quot;%1&quot; lid van %2, bijvoorbeeld met &quot;sudo usermod -aG %3 %1&quot;, en meld u daarna af en opnieuw aan.</source>
        <translation>you have no rights on this device. Make user &quot;%1&quot; a member of %2, for example with &quot;sudo usermod -aG %3 %1&quot;, and then log out and in again.</translation>
    </message>
    <message>
        <source>het apparaat is in gebruik bij een ander programma. Sluit dat programma en probeer het opnieuw.</source>
        <translation>the device is in use by another program. Close that program and try again.</translation>
    </message>
    <message>
        <source>kies onder &quot;I/O poort instellen&quot; het apparaat waarop hij zit</source>
        <translation>choose the device it is on under &quot;Set I/O port&quot;</translation>
    </message>
    <message>
        <source>het apparaat bestaat niet. Sluit de adapter aan, of %1.</source>
        <translation>the device does not exist. Connect the adapter, or %1.</translation>
    </message>
</context>
<context>
    <name>onewire::WinCommApi</name>
    <message>
        <source>Windows-fout %1</source>
        <translation>Windows error %1</translation>
    </message>
</context>
<context>
    <name>owfs::OwfsWorker</name>
    <message>
        <source>geen sleutel op de adapter</source>
        <translation>no key on the adapter</translation>
    </message>
    <message>
        <source>de sleutel kon niet worden gelezen</source>
        <translation>the key could not be read</translation>
    </message>
</context>
<context>
    <name>owfs::Problems</name>
    <message>
        <source>-u voor een USB-adapter, /dev/ttyUSB0 voor een DS2480B, --passive=/dev/ttyS0 voor een passieve adapter, -s localhost:4304 voor een owserver</source>
        <translation>-u for a USB adapter, /dev/ttyUSB0 for a DS2480B, --passive=/dev/ttyS0 for a passive adapter, -s localhost:4304 for an owserver</translation>
    </message>
    <message>
        <source>Geen rechten op %1 (%2). Maak gebruiker &quot;%3&quot; lid van de groep &quot;%4&quot;, bijvoorbeeld met &quot;sudo usermod -aG %4 %3&quot;, en meld u daarna af en opnieuw aan.</source>
        <translation>No rights on %1 (%2). Make user &quot;%3&quot; a member of the group &quot;%4&quot;, for example with &quot;sudo usermod -aG %4 %3&quot;, and then log out and in again.</translation>
    </message>
    <message>
        <source>Geen owserver bereikbaar op %1. Start de owserver (&quot;sudo systemctl start owserver&quot;) of controleer het adres en de poort in &quot;I/O poort instellen&quot;.</source>
        <translation>No owserver reachable at %1. Start the owserver (&quot;sudo systemctl start owserver&quot;) or check the address and the port in &quot;Set I/O port&quot;.</translation>
    </message>
    <message>
        <source>Het apparaat %1 bestaat niet. Sluit de adapter aan, of kies in &quot;I/O poort instellen&quot; het apparaat waarop hij zit.</source>
        <translation>The device %1 does not exist. Connect the adapter, or choose the device it is on in &quot;Set I/O port&quot;.</translation>
    </message>
    <message>
        <source>de adapter</source>
        <translation>the adapter</translation>
    </message>
    <message>
        <source>De adapter op %1 antwoordt niet of is bezet. Controleer de kabel en de soort adapter in de argumenten (--passive= voor een passieve adapter), en of geen ander programma, zoals een owserver, het apparaat gebruikt.</source>
        <translation>The adapter on %1 does not answer or is busy. Check the cable and the kind of adapter in the arguments (--passive= for a passive adapter), and that no other program, such as an owserver, uses the device.</translation>
    </message>
    <message>
        <source>De USB-adapter is bezet: een owserver of de kernelmodule ds2490 gebruikt hem. Stop die owserver (&quot;sudo systemctl stop owserver&quot;) of gebruik hem met -s localhost:4304, of haal de module weg (&quot;sudo modprobe -r ds2490&quot;).</source>
        <translation>The USB adapter is busy: an owserver or the kernel module ds2490 uses it. Stop that owserver (&quot;sudo systemctl stop owserver&quot;) or use it with -s localhost:4304, or remove the module (&quot;sudo modprobe -r ds2490&quot;).</translation>
    </message>
    <message>
        <source>OWFS kan met &quot;%1&quot; geen adapter openen. Controleer de argumenten in &quot;I/O poort instellen&quot;: %2.</source>
        <translation>OWFS cannot open an adapter with &quot;%1&quot;. Check the arguments in &quot;Set I/O port&quot;: %2.</translation>
    </message>
    <message>
        <source>De OWFS-adapter (%1) antwoordt niet meer. Controleer of hij aangesloten is en, bij een owserver, of die nog draait.</source>
        <translation>The OWFS adapter (%1) no longer answers. Check that it is connected and, with an owserver, that it still runs.</translation>
    </message>
    <message>
        <source>De OWFS-ondersteuning is niet geïnstalleerd. Installeer het pakket torvane-owfs (&quot;sudo apt install ./torvane-owfs_*.deb&quot;) of kies &quot;Probe (seriële poort)&quot;.</source>
        <translation>OWFS support is not installed. Install the package torvane-owfs (&quot;sudo apt install ./torvane-owfs_*.deb&quot;) or choose &quot;Probe (serial port)&quot;.</translation>
    </message>
    <message>
        <source>Voor de OWFS-adapter zijn geen argumenten ingesteld. Vul ze in bij &quot;I/O poort instellen&quot;: %1.</source>
        <translation>No arguments have been set for the OWFS adapter. Fill them in under &quot;Set I/O port&quot;: %1.</translation>
    </message>
    <message>
        <source>OWFS is al in gebruik in dit programma. Sluit het andere venster dat de adapter gebruikt.</source>
        <translation>OWFS is already in use in this program. Close the other window that uses the adapter.</translation>
    </message>
</context>
<context>
    <name>programming::KeyCheckReport</name>
    <message>
        <source>Sleutel controleren</source>
        <translation>Check key</translation>
    </message>
    <message>
        <source>Sleutel %1: %2</source>
        <translation>Key %1: %2</translation>
    </message>
    <message>
        <source>Sleutel %1: %2

%3</source>
        <translation>Key %1: %2

%3</translation>
    </message>
    <message>
        <source>actueel</source>
        <translation>up to date</translation>
    </message>
    <message>
        <source>niet actueel</source>
        <translation>not up to date</translation>
    </message>
</context>
<context>
    <name>programming::SleutelLaden</name>
    <message>
        <source>Torvane</source>
        <translation>Torvane</translation>
    </message>
</context>
<context>
    <name>reports::Printing</name>
    <message>
        <source>Datum: %1</source>
        <translation>Date: %1</translation>
    </message>
    <message>
        <source>Lezers</source>
        <translation>Readers</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geschreven: %2</source>
        <translation>The file %1 cannot be written: %2</translation>
    </message>
</context>
<context>
    <name>reports::Tables</name>
    <message>
        <source>komt niet in de lezer: na de %1e sleutel</source>
        <translation>does not reach the reader: after key number %1</translation>
    </message>
    <message>
        <source>geen sleutelcode van vier tekens: blijft buiten de lezer</source>
        <translation>no key code of four characters: stays out of the reader</translation>
    </message>
    <message>
        <source>Lezer %1: %2</source>
        <translation>Reader %1: %2</translation>
    </message>
    <message>
        <source>lijst</source>
        <translation>list</translation>
    </message>
    <message>
        <source>nummer</source>
        <translation>number</translation>
    </message>
    <message>
        <source>naam</source>
        <translation>name</translation>
    </message>
    <message>
        <source>sleutelcode</source>
        <translation>key code</translation>
    </message>
    <message>
        <source>opmerking</source>
        <translation>remark</translation>
    </message>
    <message>
        <source>Lezerkode: %1</source>
        <translation>Reader code: %1</translation>
    </message>
    <message>
        <source>Gemarkeerd voor programmeren (%1)</source>
        <translation>Marked for programming (%1)</translation>
    </message>
    <message>
        <source>Niet gemarkeerd voor programmeren</source>
        <translation>Not marked for programming</translation>
    </message>
    <message>
        <source>Alleen de lezers 1 tot en met %1 hebben toegangsrechten.</source>
        <translation>Only the readers 1 to %1 have access rights.</translation>
    </message>
    <message>
        <source>Eerste lijst: %1 sleutel(s); tweede lijst: %2 sleutel(s)</source>
        <translation>First list: %1 key(s); second list: %2 key(s)</translation>
    </message>
    <message>
        <source>%1 sleutels, maar een Programmeersleutel bevat er ten hoogste %2.</source>
        <translation>%1 keys, but a programming key holds at most %2.</translation>
    </message>
    <message>
        <source>Sleutelhouder %1 heeft een ongeldige sleutelcode: de lezer kan zo niet worden geprogrammeerd. De lijsten stoppen voor deze sleutelhouder.</source>
        <translation>Key holder %1 has an invalid key code: the reader cannot be programmed like this. The lists stop before this key holder.</translation>
    </message>
    <message>
        <source>Sleutelhouder %1: %2</source>
        <translation>Key holder %1: %2</translation>
    </message>
    <message>
        <source>lezer</source>
        <translation>reader</translation>
    </message>
    <message>
        <source>Sleutelcode: %1</source>
        <translation>Key code: %1</translation>
    </message>
    <message>
        <source>Niet geldig: staat in geen enkele eerste lijst.</source>
        <translation>Not valid: in no first list at all.</translation>
    </message>
    <message>
        <source>Lezers gemarkeerd voor programmeren</source>
        <translation>Readers marked for programming</translation>
    </message>
    <message>
        <source>datum</source>
        <translation>date</translation>
    </message>
    <message>
        <source>Toegangsmatrix</source>
        <translation>Access matrix</translation>
    </message>
    <message>
        <source>1: eerste lijst, 2: tweede lijst</source>
        <translation>1: first list, 2: second list</translation>
    </message>
    <message>
        <source>Geen sleutelhouders met toegang tot deze lezer.</source>
        <translation>No key holders with access to this reader.</translation>
    </message>
    <message>
        <source>Geen lezers waartoe deze sleutelhouder toegang heeft.</source>
        <translation>No readers this key holder has access to.</translation>
    </message>
    <message>
        <source>Geen lezers gemarkeerd voor programmeren.</source>
        <translation>No readers marked for programming.</translation>
    </message>
    <message>
        <source>Geen sleutelhouders op deze locatie.</source>
        <translation>No key holders at this location.</translation>
    </message>
</context>
<context>
    <name>reportwindow::PageRun</name>
    <message>
        <source>Annuleren</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Bladzijden tellen…</source>
        <translation>Counting pages…</translation>
    </message>
    <message>
        <source>Bladzijde %1 van %2</source>
        <translation>Page %1 of %2</translation>
    </message>
</context>
<context>
    <name>reportwindow::ReportsWindow</name>
    <message>
        <source>Overzichten</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>Per lezer</source>
        <translation>Per reader</translation>
    </message>
    <message>
        <source>Per sleutelhouder</source>
        <translation>Per key holder</translation>
    </message>
    <message>
        <source>Gemarkeerde lezers</source>
        <translation>Marked readers</translation>
    </message>
    <message>
        <source>Toegangsmatrix</source>
        <translation>Access matrix</translation>
    </message>
    <message>
        <source>Afdrukken</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Opslaan als PDF</source>
        <translation>Save as PDF</translation>
    </message>
    <message>
        <source>Opslaan als CSV</source>
        <translation>Save as CSV</translation>
    </message>
    <message>
        <source>Sleutelhouders exporteren</source>
        <translation>Export key holders</translation>
    </message>
    <message>
        <source>Sleutelhouders importeren</source>
        <translation>Import key holders</translation>
    </message>
    <message>
        <source>Sluiten</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Gegevens</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Er is geen locatie gekozen (knop &quot;Locaties&quot; in het hoofdvenster).</source>
        <translation>No location has been chosen (button &quot;Locations&quot; in the main window).</translation>
    </message>
    <message>
        <source>Deze locatie heeft geen lezers.</source>
        <translation>This location has no readers.</translation>
    </message>
    <message>
        <source>Deze locatie heeft geen sleutelhouders.</source>
        <translation>This location has no key holders.</translation>
    </message>
    <message>
        <source>Dit overzicht beslaat %1 bladzijden (A4). Toch afdrukken?</source>
        <translation>This report covers %1 pages (A4). Print anyway?</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>CSV (*.csv)</source>
        <translation>CSV (*.csv)</translation>
    </message>
    <message>
        <source>
Er is niets geëxporteerd.</source>
        <translation>
Nothing has been exported.</translation>
    </message>
    <message>
        <source>Sluit eerst de sleutelhouders en de toegangsmatrix: zolang die open zijn, kunnen er geen sleutelhouders worden ingelezen.</source>
        <translation>First close the key holders and the access matrix: while they are open, no key holders can be imported.</translation>
    </message>
    <message>
        <source>CSV (*.csv *.txt);;Alle bestanden (*)</source>
        <translation>CSV (*.csv *.txt);;All files (*)</translation>
    </message>
    <message>
        <source>%1 nieuwe sleutelhouder(s) toevoegen aan &quot;%2&quot;? %3 lezer(s) krijgen de markering voor programmeren.</source>
        <translation>Add %1 new key holder(s) to &quot;%2&quot;? %3 reader(s) get the mark for programming.</translation>
    </message>
    <message>
        <source>… en nog %1 andere</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Er is niets ingelezen:
</source>
        <translation>Nothing has been imported:
</translation>
    </message>
    <message>
        <source>Het bestand bevat geen sleutelhouders; er is niets ingelezen.</source>
        <translation>The file holds no key holders; nothing has been imported.</translation>
    </message>
    <message>
        <source>Ingelezen: </source>
        <translation>Imported: </translation>
    </message>
    <message>
        <source>Lezers: </source>
        <translation>Readers: </translation>
    </message>
</context>
<context>
    <name>simwindow::SimProbeWindow</name>
    <message>
        <source>Gesimuleerde Probe</source>
        <translation>Simulated Probe</translation>
    </message>
    <message>
        <source>Aanbieden</source>
        <translation>Present</translation>
    </message>
    <message>
        <source>Wegnemen</source>
        <translation>Take away</translation>
    </message>
    <message>
        <source>Nieuwe sleutel</source>
        <translation>New key</translation>
    </message>
    <message>
        <source>Sleutels (dubbelklik: aanbieden)</source>
        <translation>Keys (double click: present)</translation>
    </message>
    <message>
        <source>Nieuwe sleutel %1</source>
        <translation>New key %1</translation>
    </message>
    <message>
        <source> (sleutelcode %1)</source>
        <translation> (key code %1)</translation>
    </message>
    <message>
        <source>Op de Probe: %1</source>
        <translation>On the Probe: %1</translation>
    </message>
    <message>
        <source>geen sleutel</source>
        <translation>no key</translation>
    </message>
    <message>
        <source>Geheugen van %1:</source>
        <translation>Memory of %1:</translation>
    </message>
    <message>
        <source>Nog niet beschreven.</source>
        <translation>Not written yet.</translation>
    </message>
</context>
<context>
    <name>site::Import</name>
    <message>
        <source>
Er is niets ingelezen.</source>
        <translation>
Nothing has been imported.</translation>
    </message>
</context>
<context>
    <name>site::KeyHolderCsv</name>
    <message>
        <source>is langer dan %1 tekens</source>
        <translation>is longer than %1 characters</translation>
    </message>
    <message>
        <source>bevat het teken &quot;%1&quot;, dat niet in het bestand kan</source>
        <translation>holds the character &quot;%1&quot;, which cannot go into the file</translation>
    </message>
    <message>
        <source>de tekst is geen UTF-8, maar het bestand wel; sla het bestand opnieuw op als &quot;CSV UTF-8&quot;</source>
        <translation>the text is not UTF-8, but the file is; save the file again as &quot;CSV UTF-8&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is geen lezernummer van 1 tot en met %2</source>
        <translation>&quot;%1&quot; is not a reader number from 1 to %2</translation>
    </message>
    <message>
        <source>lezer %1 bestaat niet (de laatste lezer is %2)</source>
        <translation>reader %1 does not exist (the last reader is %2)</translation>
    </message>
    <message>
        <source>rij %1: %2</source>
        <translation>row %1: %2</translation>
    </message>
    <message>
        <source>de kopregel bevat nul-bytes: het bestand is geen tekst, of UTF-16 zonder byte-order mark; sla het bestand op als &quot;CSV UTF-8&quot;</source>
        <translation>the header line holds zero bytes: the file is not text, or UTF-16 without a byte-order mark; save the file as &quot;CSV UTF-8&quot;</translation>
    </message>
    <message>
        <source>de kolommen zijn gescheiden door &quot;,&quot;; Torvane verwacht &quot;;&quot;. Sla het bestand op als CSV met &quot;;&quot; als scheidingsteken.</source>
        <translation>the columns are separated by &quot;,&quot;; Torvane expects &quot;;&quot;. Save the file as CSV with &quot;;&quot; as the separator.</translation>
    </message>
    <message>
        <source>onbekende kolom &quot;%1&quot;; bekend zijn: %2</source>
        <translation>unknown column &quot;%1&quot;; known are: %2</translation>
    </message>
    <message>
        <source>de kolom &quot;%1&quot; staat er twee keer in</source>
        <translation>the column &quot;%1&quot; is in it twice</translation>
    </message>
    <message>
        <source>de kolom &quot;naam&quot; ontbreekt</source>
        <translation>the column &quot;naam&quot; is missing</translation>
    </message>
    <message>
        <source>%1 sleutelhouder(s), %2 lezer(s) gemarkeerd</source>
        <translation>%1 key holder(s), %2 reader(s) marked</translation>
    </message>
    <message>
        <source>%1 velden, maar de kopregel heeft %2 kolommen</source>
        <translation>%1 fields, but the header line has %2 columns</translation>
    </message>
    <message>
        <source>geldig is &quot;%1&quot;; toegestaan zijn 1 en 0</source>
        <translation>geldig is &quot;%1&quot;; allowed are 1 and 0</translation>
    </message>
    <message>
        <source>de naam ontbreekt</source>
        <translation>the name is missing</translation>
    </message>
    <message>
        <source>sleutelcode &quot;%1&quot; is geen 10 hexadecimale cijfers</source>
        <translation>key code &quot;%1&quot; is not 10 hexadecimal digits</translation>
    </message>
    <message>
        <source>sleutelcode %1 hoort al bij sleutelhouder %2</source>
        <translation>key code %1 already belongs to key holder %2</translation>
    </message>
    <message>
        <source>sleutelcode %1 staat ook op rij %2</source>
        <translation>key code %1 is also on row %2</translation>
    </message>
    <message>
        <source>toegang1: </source>
        <translation>toegang1: </translation>
    </message>
    <message>
        <source>toegang2: </source>
        <translation>toegang2: </translation>
    </message>
    <message>
        <source>Het bestand is leeg: er staat geen kopregel in.</source>
        <translation>The file is empty: it has no header line.</translation>
    </message>
    <message>
        <source>Er passen ten hoogste %1 sleutelhouders in het bestand; er zijn er al %2, het bestand voegt er %3 toe.</source>
        <translation>At most %1 key holders fit in the file; there are %2 already, the file adds %3.</translation>
    </message>
</context>
<context>
    <name>site::Operations</name>
    <message>
        <source>Deze gegevens zijn intussen veranderd; er is niets opgeslagen.</source>
        <translation>This data has changed in the meantime; nothing has been saved.</translation>
    </message>
    <message>
        <source>Er passen ten hoogste %1 records in het bestand; record %2 kan niet worden gemaakt. Er is niets opgeslagen.</source>
        <translation>At most %1 records fit in the file; record %2 cannot be made. Nothing has been saved.</translation>
    </message>
    <message>
        <source>Deze regel heeft geen geldig volgnummer; er is niets opgeslagen.</source>
        <translation>This line has no valid sequence number; nothing has been saved.</translation>
    </message>
    <message>
        <source>Lezer %1 bestaat niet (meer); er is niets verwijderd.</source>
        <translation>Reader %1 does not exist (any more); nothing has been deleted.</translation>
    </message>
    <message>
        <source>Sleutelhouder %1 bestaat niet (meer); er is niets opgeslagen.</source>
        <translation>Key holder %1 does not exist (any more); nothing has been saved.</translation>
    </message>
    <message>
        <source>Sleutelhouder %1 bestaat niet (meer); er is niets verwijderd.</source>
        <translation>Key holder %1 does not exist (any more); nothing has been deleted.</translation>
    </message>
    <message>
        <source>Lezer %1 bestaat niet meer; er is geen markering gewist.</source>
        <translation>Reader %1 no longer exists; no mark has been cleared.</translation>
    </message>
    <message>
        <source>
Zonder reservekopie gaat de wijziging niet door; er is niets veranderd.</source>
        <translation>
Without a backup the change does not go ahead; nothing has been changed.</translation>
    </message>
    <message>
        <source>Locatie %1 bestaat niet (meer); er is niets verwijderd.</source>
        <translation>Location %1 does not exist (any more); nothing has been deleted.</translation>
    </message>
</context>
<context>
    <name>store::Csv</name>
    <message>
        <source>rij %1: een veld met &quot; is niet afgesloten.</source>
        <translation>row %1: a field with &quot; is not closed.</translation>
    </message>
</context>
<context>
    <name>store::DataFiles</name>
    <message>
        <source>
De lezer is niet verwijderd.</source>
        <translation>
The reader has not been deleted.</translation>
    </message>
</context>
<context>
    <name>store::FileSystemPosix</name>
    <message>
        <source>het nieuwe bestand is onvolledig geschreven</source>
        <translation>the new file was written incompletely</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden gelezen: %2</source>
        <translation>The file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>het is een symbolische koppeling; zet er het bestand zelf neer</source>
        <translation>it is a symbolic link; put the file itself there</translation>
    </message>
    <message>
        <source>het is een map, geen bestand</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>het is geen gewoon bestand</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>%1 van %2 bytes gelezen</source>
        <translation>%1 of %2 bytes read</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geschreven: %2</source>
        <translation>The file %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden gemaakt: %2</source>
        <translation>The folder %1 cannot be made: %2</translation>
    </message>
    <message>
        <source>er staat een symbolische koppeling</source>
        <translation>a symbolic link is there</translation>
    </message>
    <message>
        <source>er staat een bestand</source>
        <translation>a file is there</translation>
    </message>
</context>
<context>
    <name>store::FileSystemWindows</name>
    <message>
        <source>het is in gebruik bij een ander programma (bijvoorbeeld een rekenblad of een virusscanner) of u mag er niet in schrijven. Sluit dat programma en probeer het opnieuw</source>
        <translation>it is in use by another program (for example a spreadsheet or a virus scanner) or you may not write to it. Close that program and try again</translation>
    </message>
    <message>
        <source>het bestand is alleen-lezen</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>de schijf is vol</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>het bestand bestaat niet</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>de map bestaat niet</source>
        <translation>the folder does not exist</translation>
    </message>
    <message>
        <source>Windows-fout %1</source>
        <translation>Windows error %1</translation>
    </message>
    <message>
        <source>het nieuwe bestand is onvolledig geschreven</source>
        <translation>the new file was written incompletely</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden gelezen: %2</source>
        <translation>The file %1 cannot be read: %2</translation>
    </message>
    <message>
        <source>het is een symbolische koppeling; zet er het bestand zelf neer</source>
        <translation>it is a symbolic link; put the file itself there</translation>
    </message>
    <message>
        <source>het is een map, geen bestand</source>
        <translation>it is a folder, not a file</translation>
    </message>
    <message>
        <source>het is geen gewoon bestand</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>%1 van %2 bytes gelezen</source>
        <translation>%1 of %2 bytes read</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geschreven: %2</source>
        <translation>The file %1 cannot be written: %2</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geschreven: het is geen gewoon bestand</source>
        <translation>The file %1 cannot be written: it is not a regular file</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden gemaakt: %2</source>
        <translation>The folder %1 cannot be made: %2</translation>
    </message>
    <message>
        <source>er staat een symbolische koppeling</source>
        <translation>a symbolic link is there</translation>
    </message>
    <message>
        <source>er staat een bestand</source>
        <translation>a file is there</translation>
    </message>
</context>
<context>
    <name>store::Folders</name>
    <message>
        <source>De mapnaam &quot;%1&quot; kan niet worden gebruikt: %2</source>
        <translation>The folder name &quot;%1&quot; cannot be used: %2</translation>
    </message>
    <message>
        <source>hij bevat een stuurteken.</source>
        <translation>it holds a control character.</translation>
    </message>
    <message>
        <source>hij mag geen / of \ bevatten.</source>
        <translation>it may not hold / or \.</translation>
    </message>
    <message>
        <source>hij verwijst buiten de map &quot;bestanden&quot;.</source>
        <translation>it points outside the folder &quot;bestanden&quot;.</translation>
    </message>
    <message>
        <source>een stationsletter is niet toegestaan.</source>
        <translation>a drive letter is not allowed.</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden gelezen (%2): Torvane ziet niet welke bestanden er staan en schrijft er daarom niets in.</source>
        <translation>The folder %1 cannot be read (%2): Torvane does not see which files are in it and so writes nothing in it.</translation>
    </message>
    <message>
        <source>%1 kan niet worden hernoemd naar &quot;%2&quot;</source>
        <translation>%1 cannot be renamed to &quot;%2&quot;</translation>
    </message>
    <message>
        <source>De map %1 kan niet worden aangemaakt.</source>
        <translation>The folder %1 cannot be created.</translation>
    </message>
</context>
<context>
    <name>store::InstanceLock</name>
    <message>
        <source>gebruiker %1</source>
        <translation>user %1</translation>
    </message>
    <message>
        <source> op de computer %1</source>
        <translation> on the computer %1</translation>
    </message>
    <message>
        <source>De map %1 is vergrendeld door %2. Draait Torvane daar niet meer, dan kan deze vergrendeling worden overgenomen.
Overnemen?</source>
        <translation>The folder %1 is locked by %2. If Torvane no longer runs there, this lock can be taken over.
Take over?</translation>
    </message>
    <message>
        <source>de vergrendeling kan niet worden verwijderd</source>
        <translation>the lock cannot be removed</translation>
    </message>
    <message>
        <source>; draait Torvane daar niet meer, verwijder dan %1</source>
        <translation>; if Torvane no longer runs there, remove %1</translation>
    </message>
    <message>
        <source>Torvane draait al op de map %1 (%2).</source>
        <translation>Torvane is already running on the folder %1 (%2).</translation>
    </message>
    <message>
        <source>In de map %1 mag u niet schrijven (eigenaar: %2), dus kan er geen vergrendeling worden gemaakt.</source>
        <translation>You may not write in the folder %1 (owner: %2), so no lock can be made.</translation>
    </message>
    <message>
        <source>In de map %1 kan geen vergrendeling worden gemaakt.</source>
        <translation>No lock can be made in the folder %1.</translation>
    </message>
</context>
<context>
    <name>store::RecordFile</name>
    <message>
        <source>Het bestand %1 is een symbolische koppeling; Torvane leest er niet in.</source>
        <translation>The file %1 is a symbolic link; Torvane does not read it.</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geopend: %2</source>
        <translation>The file %1 cannot be opened: %2</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geopend: het is geen gewoon bestand.</source>
        <translation>The file %1 cannot be opened: it is not a regular file.</translation>
    </message>
    <message>
        <source>Ongeldig recordnummer %1 in %2</source>
        <translation>Invalid record number %1 in %2</translation>
    </message>
    <message>
        <source>Record %1 van %2 kan niet worden gelezen</source>
        <translation>Record %1 of %2 cannot be read</translation>
    </message>
    <message>
        <source>Record %1 van %2 kan niet worden gelezen: %3</source>
        <translation>Record %1 of %2 cannot be read: %3</translation>
    </message>
    <message>
        <source>Record %1 van %2 kan niet worden geschreven: %3</source>
        <translation>Record %1 of %2 cannot be written: %3</translation>
    </message>
</context>
<context>
    <name>store::SafeFile</name>
    <message>
        <source>Het bestand %1 kan niet worden geschreven: %2.
Het bestand is niet veranderd.</source>
        <translation>The file %1 cannot be written: %2.
The file has not been changed.</translation>
    </message>
    <message>
        <source>Een onderbroken wijziging in %1 kan niet worden afgemaakt: %2 kan niet worden verwijderd (%3).</source>
        <translation>An interrupted change in %1 cannot be finished: %2 cannot be removed (%3).</translation>
    </message>
    <message>
        <source>Een onderbroken wijziging in %1 kan niet worden afgemaakt: %2 kan niet worden vervangen (%3).</source>
        <translation>An interrupted change in %1 cannot be finished: %2 cannot be replaced (%3).</translation>
    </message>
    <message>
        <source>Een onderbroken wijziging in %1 is afgemaakt: %2 bijgewerkt.</source>
        <translation>An interrupted change in %1 has been finished: %2 brought up to date.</translation>
    </message>
    <message>
        <source> en </source>
        <translation> and </translation>
    </message>
    <message>
        <source>Het journaal %1 is onleesbaar; er is niets hersteld.</source>
        <translation>The journal %1 is unreadable; nothing has been restored.</translation>
    </message>
    <message>
        <source>het is geen gewoon bestand</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>het is %1 bytes groot, meer dan de %2 bytes die Torvane leest; er is niets gelezen of geschreven</source>
        <translation>it is %1 bytes large, more than the %2 bytes Torvane reads; nothing has been read or written</translation>
    </message>
    <message>
        <source>De map %1 is een symbolische koppeling; Torvane leest en schrijft er niet in. Zet er de map zelf neer.</source>
        <translation>The folder %1 is a symbolic link; Torvane does not read or write in it. Put the folder itself there.</translation>
    </message>
    <message>
        <source>Het bestand %1 is een symbolische koppeling; Torvane schrijft er niet in. Zet er het bestand zelf neer.</source>
        <translation>The file %1 is a symbolic link; Torvane does not write to it. Put the file itself there.</translation>
    </message>
    <message>
        <source>Het bestand %1 kan niet worden geopend om te schrijven: %2.</source>
        <translation>The file %1 cannot be opened for writing: %2.</translation>
    </message>
    <message>
        <source>het is een map</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>Het bestand %1 hoort bij de gegevens in %2; Torvane schrijft daar geen overzicht of export overheen. Kies een plek buiten &quot;bestanden&quot;.</source>
        <translation>The file %1 belongs to the data in %2; Torvane does not write a report or export over it. Choose a place outside &quot;bestanden&quot;.</translation>
    </message>
    <message>
        <source>
Torvane maakt de wijziging af bij de volgende start.</source>
        <translation>
Torvane finishes the change at the next start.</translation>
    </message>
</context>
<context>
    <name>tool::BackupCommands</name>
    <message>
        <source> lezers	</source>
        <translation> readers	</translation>
    </message>
    <message>
        <source> sleutelhouders
</source>
        <translation> key holders
</translation>
    </message>
    <message>
        <source>reservekopie </source>
        <translation>backup </translation>
    </message>
    <message>
        <source> teruggezet; de toestand ervoor staat in </source>
        <translation> restored; the state before it is in </translation>
    </message>
    <message>
        <source>--since verwacht een datum als 2026-12-18 of 2026-12-18T10:00:00, niet &apos;%1&apos;</source>
        <translation>--since expects a date such as 2026-12-18 or 2026-12-18T10:00:00, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>: waarschuwing: </source>
        <translation>: warning: </translation>
    </message>
</context>
<context>
    <name>tool::Command</name>
    <message>
        <source>DATAMAP</source>
        <translation>DATAFOLDER</translation>
    </message>
    <message>
        <source>maakt een reservekopie met de hand van autonoom.bst, asleutel.bst en autonoom.hex in reservekopie/ en toont haar map</source>
        <translation>makes a manual backup of autonoom.bst, asleutel.bst and autonoom.hex in reservekopie/ and shows its folder</translation>
    </message>
    <message>
        <source>toont de reservekopieën, de nieuwste eerst: naam, datum en tijd, soort, lezers, sleutelhouders</source>
        <translation>shows the backups, newest first: name, date and time, kind, readers, key holders</translation>
    </message>
    <message>
        <source>DATAMAP NAAM</source>
        <translation>DATAFOLDER NAME</translation>
    </message>
    <message>
        <source>zet de reservekopie NAAM terug (na een automatische reservekopie van de huidige toestand); afsluitcode 0 teruggezet, 1 mislukt en niets half vervangen, 2 gebruik</source>
        <translation>restores the backup NAME (after an automatic backup of the current state); exit code 0 restored, 1 failed and nothing half replaced, 2 usage</translation>
    </message>
    <message>
        <source>DATAMAP [--since DATUM]</source>
        <translation>DATAFOLDER [--since DATE]</translation>
    </message>
    <message>
        <source>toont het logboek (logboek.csv) van de locatie, vanaf DATUM (2026-12-18 of 2026-12-18T10:00:00) als gegeven</source>
        <translation>shows the location&apos;s change log (logboek.csv), from DATE (2026-12-18 or 2026-12-18T10:00:00) if given</translation>
    </message>
    <message>
        <source>optie --%1 is meer dan één keer gegeven</source>
        <translation>option --%1 is given more than once</translation>
    </message>
    <message>
        <source>optie --%1 verwacht een waarde</source>
        <translation>option --%1 expects a value</translation>
    </message>
    <message>
        <source>verwacht precies één map (zie --help)</source>
        <translation>expects exactly one folder (see --help)</translation>
    </message>
    <message>
        <source>verwacht precies één bestand (zie --help)</source>
        <translation>expects exactly one file (see --help)</translation>
    </message>
    <message>
        <source>verwacht precies één programmamap (zie --help)</source>
        <translation>expects exactly one application folder (see --help)</translation>
    </message>
    <message>
        <source>verwacht %1 (zie --help)</source>
        <translation>expects %1 (see --help)</translation>
    </message>
    <message>
        <source>Gebruik: torvane-tool %1 %2</source>
        <translation>Usage: torvane-tool %1 %2</translation>
    </message>
    <message>
        <source>map &apos;%1&apos; bestaat niet</source>
        <translation>folder &apos;%1&apos; does not exist</translation>
    </message>
    <message>
        <source>onbekende optie &apos;%1&apos; (zie --help)</source>
        <translation>unknown option &apos;%1&apos; (see --help)</translation>
    </message>
    <message>
        <source>optie --%1 neemt geen waarde</source>
        <translation>option --%1 takes no value</translation>
    </message>
    <message>
        <source>optie %1 verwacht een waarde</source>
        <translation>option %1 expects a value</translation>
    </message>
    <message>
        <source> Sluit Torvane en probeer het opnieuw</source>
        <translation> Close Torvane and try again</translation>
    </message>
    <message>
        <source>; er is niets geschreven.
</source>
        <translation>; nothing has been written.
</translation>
    </message>
    <message>
        <source>DATAMAP [--fields]</source>
        <translation>DATAFOLDER [--fields]</translation>
    </message>
    <message>
        <source>toont de lezers en sleutelhouders van een gegevensmap; met --fields elk veld van elk record (naam, plaats, breedte, waarde), de gereserveerde velden ook</source>
        <translation>shows the readers and key holders of a data folder; with --fields every field of every record (name, place, width, value), the reserved fields too</translation>
    </message>
    <message>
        <source>meldt wat in een gegevensmap opvalt (afwijkende lengte, dubbele of foute sleutelcodes, ...); afsluitcode 0 als er niets is, 1 als er iets is</source>
        <translation>reports what stands out in a data folder (odd length, duplicate or wrong key codes, ...); exit code 0 if there is nothing, 1 if there is something</translation>
    </message>
    <message>
        <source>BESTAND [--memory]</source>
        <translation>FILE [--memory]</translation>
    </message>
    <message>
        <source>ontleedt een programmeerbeeld: de 512 bytes van een Programmeersleutel (binair, de 16 regels van &apos;keyimage&apos; of de hexdump van OWFS: 1024 hexadecimale cijfers) of een autonoom.hex; --memory leest het bestand altijd als sleutelinhoud; afsluitcode 1 bij een fout (CRC-8, een tekenpaar zonder bytewaarde, een tweede lijst die na de sleutels begint)</source>
        <translation>takes a programming image apart: the 512 bytes of a programming key (binary, the 16 lines of &apos;keyimage&apos; or OWFS&apos;s hex dump: 1024 hexadecimal digits) or an autonoom.hex; --memory always reads the file as a key&apos;s memory; exit code 1 on a fault (CRC-8, a character pair without a byte value, a second list that begins after the keys)</translation>
    </message>
    <message>
        <source>PROGRAMMAMAP [--settings BESTAND]</source>
        <translation>APPFOLDER [--settings FILE]</translation>
    </message>
    <message>
        <source>maakt in een lege programmamap een demo: een locatie met drie lezers en vijf sleutelhouders, gekozen in de instellingen (standaard PROGRAMMAMAP/torvane.ini), en toont de opdracht die haar start</source>
        <translation>makes a demo in an empty application folder: a location with three readers and five key holders, chosen in the settings (by default APPFOLDER/torvane.ini), and shows the command that starts it</translation>
    </message>
    <message>
        <source>DATAMAP (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN]</source>
        <translation>DATAFOLDER (--port DEVICE | --owfs ARGUMENTS) [--timeout SECONDS]</translation>
    </message>
    <message>
        <source>wacht op een Programmeersleutel, leest hem helemaal en zegt voor welke lezer hij is, of zijn CRC-8 klopt en of hij actueel is (wat de lezer nu zou krijgen, veld voor veld); schrijft niets; afsluitcode 0 actueel, 1 niet actueel of geen beeld van een lezer, 2 gebruik, 3 geen Programmeersleutel</source>
        <translation>waits for a programming key, reads all of it and says which reader it is for, whether its CRC-8 is right and whether it is up to date (what the reader would get now, field by field); writes nothing; exit code 0 up to date, 1 not up to date or no image of a reader, 2 usage, 3 no programming key</translation>
    </message>
    <message>
        <source>programmeert alle gemarkeerde lezers na elkaar: per lezer wacht hij (ten hoogste SECONDEN, standaard 30) op een Programmeersleutel, schrijft en controleert hem, wist de markering, en wacht tot de sleutel is weggenomen; een regel per lezer; afsluitcode 0 alle geprogrammeerd, 1 een lezer mislukt of geen adapter, 2 gebruik, 3 gewacht zonder sleutel</source>
        <translation>programs all marked readers one after the other: for each reader it waits (at most SECONDS, by default 30) for a programming key, writes and checks it, clears the mark, and waits until the key has been taken away; one line per reader; exit code 0 all programmed, 1 a reader failed or no adapter, 2 usage, 3 waited without a key</translation>
    </message>
    <message>
        <source>DATAMAP N</source>
        <translation>DATAFOLDER N</translation>
    </message>
    <message>
        <source>maakt het programmeerbeeld van lezer N (autonoom.hex en het aantal sleutels), zoals een klik in kolom 1 van het hoofdscherm</source>
        <translation>makes the programming image of reader N (autonoom.hex and the number of keys), like a click in column 1 of the main window</translation>
    </message>
    <message>
        <source>toont de 512 bytes die een Programmeersleutel uit autonoom.hex krijgt (16 pagina&apos;s, de laatste byte de CRC-8)</source>
        <translation>shows the 512 bytes a programming key gets from autonoom.hex (16 pages, the last byte the CRC-8)</translation>
    </message>
    <message>
        <source>DATAMAP N (--port APPARAAT | --owfs ARGUMENTEN) [--timeout SECONDEN]</source>
        <translation>DATAFOLDER N (--port DEVICE | --owfs ARGUMENTS) [--timeout SECONDS]</translation>
    </message>
    <message>
        <source>maakt het programmeerbeeld van lezer N, wacht (standaard 30 s) op een Programmeersleutel op de adapter (de Probe op APPARAAT, of via OWFS met zijn apparaatargumenten, zoals &quot;-u&quot; of &quot;-s localhost:4304&quot;) en schrijft en controleert hem; afsluitcode 0 gelukt, 1 geweigerd of mislukt, 2 gebruik, 3 geen Programmeersleutel</source>
        <translation>makes the programming image of reader N, waits (by default 30 s) for a programming key on the adapter (the Probe on DEVICE, or through OWFS with its device arguments, such as &quot;-u&quot; or &quot;-s localhost:4304&quot;) and writes and checks it; exit code 0 done, 1 refused or failed, 2 usage, 3 no programming key</translation>
    </message>
    <message>
        <source>DATAMAP [--out BESTAND] [--matrix]</source>
        <translation>DATAFOLDER [--out FILE] [--matrix]</translation>
    </message>
    <message>
        <source>schrijft de sleutelhouders als CSV (of met --matrix de toegangsmatrix) naar BESTAND of de standaarduitvoer; afsluitcode 1 als een bestand niet te lezen is</source>
        <translation>writes the key holders as CSV (or with --matrix the access matrix) to FILE or standard output; exit code 1 if a file cannot be read</translation>
    </message>
    <message>
        <source>DATAMAP BESTAND [--dry-run]</source>
        <translation>DATAFOLDER FILE [--dry-run]</translation>
    </message>
    <message>
        <source>voegt de sleutelhouders uit een CSV-bestand toe en markeert hun lezers; --dry-run toont alleen wat er zou gebeuren; afsluitcode 1 als het bestand wordt geweigerd (dan verandert er niets)</source>
        <translation>adds the key holders from a CSV file and marks their readers; --dry-run only shows what would happen; exit code 1 if the file is refused (then nothing changes)</translation>
    </message>
    <message>
        <source>DATAMAP (--reader N | --holder K | --marked) [--csv | --pdf BESTAND]</source>
        <translation>DATAFOLDER (--reader N | --holder K | --marked) [--csv | --pdf FILE]</translation>
    </message>
    <message>
        <source>toont de sleutellijsten van lezer N, de lezers van sleutelhouder K of de gemarkeerde lezers, als tekst, CSV of PDF</source>
        <translation>shows the key lists of reader N, the readers of key holder K or the marked readers, as text, CSV or PDF</translation>
    </message>
</context>
<context>
    <name>tool::DataCommands</name>
    <message>
        <source>%1: lengte %2 is geen veelvoud van %3; de laatste %4 bytes tellen niet mee</source>
        <translation>%1: length %2 is not a multiple of %3; the last %4 bytes do not count</translation>
    </message>
    <message>
        <source>autonoom.bst: lezers %1 tot en met %2 liggen boven 128 en hebben geen toegangsbits</source>
        <translation>autonoom.bst: readers %1 to %2 lie above 128 and have no access bits</translation>
    </message>
    <message>
        <source>lezer %1: lezerkode &quot;%2&quot; geeft een tekenpaar zonder bytewaarde</source>
        <translation>reader %1: reader code &quot;%2&quot; gives a character pair without a byte value</translation>
    </message>
    <message>
        <source>sleutelhouder %1: sleutelcode &quot;%2&quot; is geen 10 hexadecimale cijfers</source>
        <translation>key holder %1: key code &quot;%2&quot; is not 10 hexadecimal digits</translation>
    </message>
    <message>
        <source>sleutelcode %1 staat bij meer dan één sleutelhouder: %2</source>
        <translation>key code %1 belongs to more than one key holder: %2</translation>
    </message>
    <message>
        <source>lezer %1: %2 sleutels, meer dan de %3 die in een programmeersleutel passen</source>
        <translation>reader %1: %2 keys, more than the %3 that fit in a programming key</translation>
    </message>
</context>
<context>
    <name>tool::DemoCommand</name>
    <message>
        <source>demo aangemaakt in </source>
        <translation>demo made in </translation>
    </message>
    <message>
        <source>; start met: </source>
        <translation>; start with: </translation>
    </message>
</context>
<context>
    <name>tool::KeySession</name>
    <message>
        <source>er antwoordt geen sleutel (de lijn blijft laag)</source>
        <translation>no key answers (the line stays low)</translation>
    </message>
    <message>
        <source>twee sleutels tegelijk op de Probe</source>
        <translation>two keys on the Probe at once</translation>
    </message>
    <message>
        <source>onleesbaar: slecht contact of meer dan één sleutel</source>
        <translation>unreadable: bad contact or more than one key</translation>
    </message>
    <message>
        <source>de adapter antwoordt niet</source>
        <translation>the adapter does not answer</translation>
    </message>
    <message>
        <source>Probe weg: controleer de kabel en kies opnieuw de poort</source>
        <translation>Probe gone: check the cable and choose the port again</translation>
    </message>
    <message>
        <source>geef met --port het apparaat waarop hij zit</source>
        <translation>name the device it is on with --port</translation>
    </message>
    <message>
        <source>via OWFS (%1)</source>
        <translation>through OWFS (%1)</translation>
    </message>
    <message>
        <source>waarschuwing: </source>
        <translation>warning: </translation>
    </message>
    <message>
        <source>op %1</source>
        <translation>on %1</translation>
    </message>
    <message>
        <source>Programmeersleutel </source>
        <translation>Programming key </translation>
    </message>
    <message>
        <source>) gevonden
</source>
        <translation>) found
</translation>
    </message>
    <message>
        <source>sleutel </source>
        <translation>key </translation>
    </message>
    <message>
        <source> is een </source>
        <translation> is a </translation>
    </message>
    <message>
        <source> (familie </source>
        <translation> (family </translation>
    </message>
    <message>
        <source>), geen Programmeersleutel; wacht verder
</source>
        <translation>), not a programming key; waiting on
</translation>
    </message>
    <message>
        <source>pagina </source>
        <translation>page </translation>
    </message>
    <message>
        <source> van </source>
        <translation> of </translation>
    </message>
    <message>
        <source>de adapter is nog bezig</source>
        <translation>the adapter is still busy</translation>
    </message>
</context>
<context>
    <name>tool::ProgramCommands</name>
    <message>
        <source>lezernummer &apos;%1&apos; is geen geheel getal vanaf 1</source>
        <translation>reader number &apos;%1&apos; is not a whole number from 1</translation>
    </message>
    <message>
        <source>--timeout verwacht een geheel aantal seconden vanaf 1, niet &apos;%1&apos;</source>
        <translation>--timeout expects a whole number of seconds from 1, not &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--port APPARAAT of --owfs ARGUMENTEN ontbreekt</source>
        <translation>--port DEVICE or --owfs ARGUMENTS is missing</translation>
    </message>
    <message>
        <source>--port en --owfs sluiten elkaar uit</source>
        <translation>--port and --owfs exclude each other</translation>
    </message>
    <message>
        <source>waarschuwing: </source>
        <translation>warning: </translation>
    </message>
    <message>
        <source>wacht op een Programmeersleutel </source>
        <translation>waiting for a programming key </translation>
    </message>
    <message>
        <source> (ten hoogste </source>
        <translation> (at most </translation>
    </message>
    <message>
        <source>geen Programmeersleutel binnen </source>
        <translation>no programming key within </translation>
    </message>
    <message>
        <source>alle </source>
        <translation>all </translation>
    </message>
    <message>
        <source> bytes teruggelezen en gelijk; lezer </source>
        <translation> bytes read back and equal; reader </translation>
    </message>
    <message>
        <source> is geprogrammeerd
</source>
        <translation> is programmed
</translation>
    </message>
    <message>
        <source>sleutel: </source>
        <translation>key: </translation>
    </message>
    <message>
        <source>neem de sleutel weg
</source>
        <translation>take the key away
</translation>
    </message>
    <message>
        <source>de sleutel is niet weggenomen binnen %1 s</source>
        <translation>the key was not taken away within %1 s</translation>
    </message>
    <message>
        <source>geen gemarkeerde lezers
</source>
        <translation>no marked readers
</translation>
    </message>
    <message>
        <source>lezer %1 &quot;%2&quot;: </source>
        <translation>reader %1 &quot;%2&quot;: </translation>
    </message>
    <message>
        <source>aan de beurt
</source>
        <translation>next
</translation>
    </message>
    <message>
        <source>mislukt: </source>
        <translation>failed: </translation>
    </message>
    <message>
        <source>niet geprogrammeerd: de vorige sleutel is niet weggenomen
</source>
        <translation>not programmed: the previous key has not been taken away
</translation>
    </message>
    <message>
        <source>geprogrammeerd op sleutel </source>
        <translation>programmed on key </translation>
    </message>
    <message>
        <source> (het beeld van lezer </source>
        <translation> (the image of reader </translation>
    </message>
    <message>
        <source> op deze sleutel is overschreven)</source>
        <translation> on this key has been overwritten)</translation>
    </message>
    <message>
        <source>lezer: </source>
        <translation>reader: </translation>
    </message>
    <message>
        <source>lezerkode: </source>
        <translation>reader code: </translation>
    </message>
    <message>
        <source>eerste lijst: </source>
        <translation>first list: </translation>
    </message>
    <message>
        <source>tweede lijst: </source>
        <translation>second list: </translation>
    </message>
    <message>
        <source>mislukt: de adapter antwoordt niet</source>
        <translation>failed: the adapter does not answer</translation>
    </message>
    <message>
        <source>geen Programmeersleutel aangeboden</source>
        <translation>no programming key presented</translation>
    </message>
</context>
<context>
    <name>tool::ReportCommands</name>
    <message>
        <source>niets ingelezen</source>
        <translation>nothing imported</translation>
    </message>
    <message>
        <source>Niets in te lezen: het bestand bevat geen sleutelhouders (niets geschreven)</source>
        <translation>Nothing to import: the file holds no key holders (nothing written)</translation>
    </message>
    <message>
        <source>Zou inlezen: %1 (niets geschreven)</source>
        <translation>Would import: %1 (nothing written)</translation>
    </message>
    <message>
        <source>: waarschuwing: </source>
        <translation>: warning: </translation>
    </message>
    <message>
        <source>Ingelezen: %1</source>
        <translation>Imported: %1</translation>
    </message>
    <message>
        <source>kies precies één van --reader N, --holder K en --marked</source>
        <translation>choose exactly one of --reader N, --holder K and --marked</translation>
    </message>
    <message>
        <source>--csv en --pdf gaan niet samen</source>
        <translation>--csv and --pdf do not go together</translation>
    </message>
    <message>
        <source>verwacht een nummer na %1</source>
        <translation>expects a number after %1</translation>
    </message>
    <message>
        <source>lezer %1 bestaat niet: er zijn %2 lezer(s)</source>
        <translation>reader %1 does not exist: there are %2 reader(s)</translation>
    </message>
    <message>
        <source>sleutelhouder %1 bestaat niet: er zijn %2 sleutelhouder(s)</source>
        <translation>key holder %1 does not exist: there are %2 key holder(s)</translation>
    </message>
</context>
<context>
    <name>tool::main</name>
    <message>
        <source>torvane-tool - hulpmiddel bij de gegevens van Torvane, zonder vensters</source>
        <translation>torvane-tool - a helper with Torvane&apos;s data, without windows</translation>
    </message>
    <message>
        <source>Gebruik: torvane-tool &lt;opdracht&gt; [argumenten]</source>
        <translation>Usage: torvane-tool &lt;command&gt; [arguments]</translation>
    </message>
    <message>
        <source>         torvane-tool [opdracht] --help</source>
        <translation>       torvane-tool [command] --help</translation>
    </message>
    <message>
        <source>torvane-tool leest en schrijft de gegevens van een locatie van Torvane zonder vensters. DATAMAP is de map van een locatie, met autonoom.bst, asleutel.bst en autonoom.hex. Uitvoer voor programma&apos;s (CSV, dump, report --csv en keyimage) heeft een vaste vorm.</source>
        <translation>torvane-tool reads and writes the data of a Torvane location without windows. DATAFOLDER is the folder of a location, with autonoom.bst, asleutel.bst and autonoom.hex. Output for programs (CSV, dump, report --csv and keyimage) has a fixed form.</translation>
    </message>
    <message>
        <source>Opdrachten:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>Opties:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>toont de hulp; na een opdracht de hulp bij die opdracht</source>
        <translation>shows the help; after a command the help for that command</translation>
    </message>
    <message>
        <source>meldingen en hulp in het Engels (zonder deze optie Nederlands); mag overal op de regel staan; CSV, dump, report --csv en keyimage blijven ongewijzigd</source>
        <translation>messages and help in English (without this option Dutch); may stand anywhere on the line; CSV, dump, report --csv and keyimage stay as they are</translation>
    </message>
    <message>
        <source>Afsluitcode: 0 gelukt, 1 mislukt of gevonden (zie de opdracht), 2 een fout in het gebruik.</source>
        <translation>Exit code: 0 done, 1 failed or found (see the command), 2 a fault in the usage.</translation>
    </message>
    <message>
        <source>torvane-tool: onbekende opdracht &apos;%1&apos; (zie torvane-tool --help)</source>
        <translation>torvane-tool: unknown command &apos;%1&apos; (see torvane-tool --help)</translation>
    </message>
    <message>
        <source>torvane-tool: --lang kent alleen nl en en.
</source>
        <translation>torvane-tool: --lang knows only nl and en.
</translation>
    </message>
</context>
<context>
    <name>ui::MessageService</name>
    <message>
        <source>Ja</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nee</source>
        <translation>No</translation>
    </message>
</context>
</TS>
