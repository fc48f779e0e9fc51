/*
 * Holds the state the windows share and picks the 1-Wire adapter they use. adapter() hands out one
 * lasting wrapper, and chooseAdapter() puts a newly made adapter behind it when the kind or the
 * arguments in the settings have changed. SiteBinding remembers the data folder a window was
 * opened on and refuses writes while another one is active.
 */
#include "program/Program.h"

#include "image/LinkAdapter.h"
#include "onewire/Adapter.h"
#include "ui/MessageService.h"

#include <QCoreApplication>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(program::Program)
};
} // namespace

namespace program {

Program::Program(QSettings& settings, const store::Folders& folders, onewire::SerialChannel& serial,
                 onewire::PortIo& ports, onewire::Link* link, ui::MessageService& messages)
    : m_settings(settings), m_folders(folders), m_serial(serial), m_ports(ports), m_link(link), m_messages(messages) {}

// Defined here because the header only forward-declares the adapter classes, and unique_ptr needs
// them complete to delete them.
Program::~Program() = default;

void Program::setLink(onewire::Link* link) {
    m_link = link;
    // chooseAdapter() does not compare links, so a probe adapter already made has to be handed the
    // new one here.
    if (auto* probe = qobject_cast<image::LinkAdapter*>(m_made.get()))
        probe->setLink(link);
}

adapters::Kind Program::adapterKind() const {
    if (probeOnly)
        return adapters::Kind::Probe;
    return adapters::kindOf(setting(settings::AdapterKind));
}

bool Program::owfsAvailable() const {
    return owfsInstalled ? owfsInstalled() : adapters::installed(adapters::Kind::Owfs);
}

onewire::Adapter& Program::adapter() {
    if (!m_adapter)
        chooseAdapter();
    return *m_adapter;
}

void Program::chooseAdapter() {
    if (!m_adapter)
        m_adapter = std::make_unique<onewire::ChosenAdapter>();
    const adapters::Kind kind = adapterKind();
    QString arguments;
    if (kind == adapters::Kind::Owfs)
        arguments = setting(settings::OwfsArguments);
    // For the probe the arguments stay empty, so a change of the OWFS arguments alone rebuilds
    // nothing; under OWFS, going from "-u" to "/dev/ttyUSB0" does.
    if (!m_made || kind != m_madeKind || arguments != m_madeArguments) {
        // Detached first, so the wrapper is not left pointing at the adapter destroyed below.
        m_adapter->choose(nullptr);
        // The one before lets go of its adapter (an OWFS engine closes) before the next one opens.
        m_made.reset();
        m_made = adapters::make(kind, m_link, arguments);
        m_madeKind = kind;
        m_madeArguments = arguments;
    }
    m_adapter->choose(m_made.get());
}

void SiteBinding::bind(const Program& program) {
    m_dataDir = program.DataDir();
    m_site = program.SubDir.trimmed();
}

store::Status SiteBinding::mayWrite(const Program& program) const {
    // The folders are compared, not the names; the refusal names the bound site, not the active
    // one.
    if (program.DataDir() == m_dataDir)
        return store::Status::ok();
    return store::Status::fail(Text::tr("Dit venster hoort bij locatie %1; er is niets opgeslagen.").arg(m_site));
}

void Program::reportMissingWindow(const QString& name) {
    m_messages.report(mainWindow ? mainWindow->widget() : nullptr, Text::tr("Torvane"),
                      Text::tr("Het venster %1 is nog niet beschikbaar.").arg(name),
                      ui::MessageService::Icon::Information);
}

void Program::noteLogged(const store::Status& logged) {
    if (logged || m_logFailureShown)
        return;
    m_logFailureShown = true;
    m_messages.report(mainWindow ? mainWindow->widget() : nullptr, Text::tr("Logboek"),
                      logged.message() + Text::tr("\nDe wijziging zelf is wel opgeslagen. Deze melding komt "
                                                  "niet terug zolang het programma open is."),
                      ui::MessageService::Icon::Exclamation);
}

} // namespace program
