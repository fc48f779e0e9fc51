<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="nl">
<context>
    <name>AboutWindow</name>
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
    <name>AppFolder</name>
    <message>
        <source>In %1 staan gegevens van Torvane. Die worden niet meer gebruikt: in de map waarin het programma is geïnstalleerd horen geen gegevens.
Torvane werkt nu met %2.

Om de oude gegevens te gebruiken: sluit Torvane, haal de nieuwe, lege map %3 weg en verplaats de oude:
    mv &apos;%4&apos; &apos;%5/&apos;
Of start Torvane met --home en een map van uzelf waarin u &quot;bestanden&quot; zet.</source>
        <translation>There is Torvane data in %1. It is no longer used: data does not belong in the folder where the program is installed.
Torvane now works with %2.

To use the old data: close Torvane, remove the new, empty folder %3 and move the old one:
    mv &apos;%4&apos; &apos;%5/&apos;
Or start Torvane with --home and a folder of your own in which you put &quot;bestanden&quot;.</translation>
    </message>
    <message>
        <source>De map %1 bij --home bestaat niet, en de map erboven ook niet. Controleer de naam; Torvane start niet.</source>
        <translation>The folder %1 given with --home does not exist, nor does the folder above it. Check the name; Torvane does not start.</translation>
    </message>
</context>
<context>
    <name>DemoStart</name>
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
    <name>StartWindow</name>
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
        <source>De map %1 kan niet worden aangemaakt.</source>
        <translation>The folder %1 cannot be created.</translation>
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
</context>
<context>
    <name>main</name>
    <message>
        <source>Torvane: beheer van offline deurlezers en hun sleutels.</source>
        <translation>Torvane: looking after offline door readers and their keys.</translation>
    </message>
    <message>
        <source>De programmamap (met &quot;bestanden&quot;).</source>
        <translation>The application folder (with &quot;bestanden&quot;).</translation>
    </message>
    <message>
        <source>map</source>
        <translation>folder</translation>
    </message>
    <message>
        <source>Instellingen in dit bestand in plaats van die van de gebruiker.</source>
        <translation>Settings in this file instead of the user&apos;s.</translation>
    </message>
    <message>
        <source>bestand</source>
        <translation>file</translation>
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
</TS>
