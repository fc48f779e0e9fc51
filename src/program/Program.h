#pragma once

#include "adapters/AdapterKind.h"
#include "settings/Settings.h"
#include "store/Folders.h"
#include "store/Records.h"
#include "store/Status.h"

#include <QSettings>
#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace onewire {
class SerialChannel;
class PortIo;
class Link;
class Adapter;
class ChosenAdapter;
} // namespace onewire

namespace ui {
class MessageService;
}

namespace program {

// What the windows ask of the main window without knowing its class.
class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    virtual QWidget* widget() = 0;
    // The numeric value of column 1 of the reader grid's current row.
    virtual int currentReaderNumber() = 0;
    virtual int readerRowCount() = 0; // rows of the reader grid, title and new-reader rows included
    virtual void setUsable(bool usable) = 0;
    virtual void activate() = 0;      // bring to the front; its activation handling follows
    virtual void reloadReaders() = 0; // the reader grid's load
    virtual void setLocationLabel(const QString& text) = 0;
};

// How the key-holder editor is opened from the access matrix.
enum class EditorOpening { Record, New, Search };

class Program;

// The data folder a window was opened on. While another one is active, the window writes nothing.
class SiteBinding {
public:
    void bind(const Program& program);
    // Ok while the bound data folder is the active one; otherwise the refusal to show.
    store::Status mayWrite(const Program& program) const;

private:
    QString m_dataDir;
    QString m_site;
};

// The program-wide state every window receives. Tests build a fresh one per case.
class Program {
public:
    Program(QSettings& settings, const store::Folders& folders, onewire::SerialChannel& serial, onewire::PortIo& ports,
            onewire::Link* link, ui::MessageService& messages);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The active data set: the selected sub-folder's name, as stored.
    QString SubDir;
    // A transfer succeeded; the main window clears the reader's mark when it comes back.
    bool Prog_Ok = false;
    // The one key-holder record every read fills and every write stores.
    store::SleutelRecord SleutelBuffer;

    // The active data folder ("…/bestanden/<subdir>/"), empty when SubDir is refused.
    QString DataDir() const { return m_folders.dataDir(SubDir); }
    QString baseDir() const { return m_folders.baseDir(); }
    store::Folders& folders() { return m_folders; }

    QSettings& settings() { return m_settings; }
    // A setting of the table, `n` the number of a numbered key.
    QString setting(const settings::Text& row, int n = settings::Single) const {
        return settings::text(m_settings, row, n);
    }
    int setting(const settings::Number& row, int n = settings::Single) const {
        return settings::number(m_settings, row, n);
    }
    void setSetting(const settings::Text& row, const QString& value, int n = settings::Single) {
        settings::setText(m_settings, row, value, n);
    }
    void setSetting(const settings::Number& row, int value, int n = settings::Single) {
        settings::setNumber(m_settings, row, value, n);
    }

    onewire::SerialChannel& serial() { return m_serial; } // the program's one serial channel
    onewire::PortIo& ports() { return m_ports; }
    onewire::Link& link() { return *m_link; } // the 1-Wire link on serial()
    bool hasLink() const { return m_link != nullptr; }
    void setLink(onewire::Link* link);
    // The adapter that the settings choose (settings::AdapterKind): "probe" (the link on
    // serial(), the default) or "owfs" (OWFS with the device arguments settings::OwfsArguments). Windows
    // connect to it once; chooseAdapter() follows a changed setting.
    onewire::Adapter& adapter();
    void chooseAdapter();
    adapters::Kind adapterKind() const;
    // Set with --simulate: the simulated Probe is the adapter, whatever the settings say.
    bool probeOnly = false;
    // Whether the OWFS plugin is installed; owfsInstalled, when set, answers instead (tests).
    bool owfsAvailable() const;
    std::function<bool()> owfsInstalled;
    ui::MessageService& messages() { return m_messages; }

    // Set by the main window once it exists.
    MainWindowLink* mainWindow = nullptr;

    // Window openers, wired by the program's start so window libraries need not know each other.
    std::function<void(bool modal)> openLocations;
    std::function<void()> openAccessMatrix; // starts at the main grid's current reader
    std::function<void(EditorOpening how)> openKeyHolderEditor;
    std::function<void(int readerNumber)> programReader; // build the image, then the programming window
    std::function<void()> openReports;                   // the window "Overzichten"
    std::function<void()> openRound;                     // the window "Programmeerronde"
    // Runs before another site becomes the active one: the windows of the old site store or drop
    // what is typed in them and close. False keeps the old site (a store failed and was reported).
    std::function<bool()> leavingSite;

    // Tells the user that the window `name` is not part of this build (its opener was never wired).
    void reportMissingWindow(const QString& name);

    // Reports, once while the program runs, that a change's log line could not be written: the
    // log never stops the change it describes.
    void noteLogged(const store::Status& logged);

private:
    QSettings& m_settings;
    store::Folders m_folders;
    onewire::SerialChannel& m_serial;
    onewire::PortIo& m_ports;
    onewire::Link* m_link;
    ui::MessageService& m_messages;
    bool m_logFailureShown = false;
    std::unique_ptr<onewire::ChosenAdapter> m_adapter;
    // What the factory made last, and for what: it is made again only when either changes.
    std::unique_ptr<onewire::Adapter> m_made;
    adapters::Kind m_madeKind = adapters::Kind::Probe;
    QString m_madeArguments;
};

} // namespace program
