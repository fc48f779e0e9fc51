#include "program/Program.h"

#include "image/LinkAdapter.h"
#include "onewire/Adapter.h"
#include "owfs/OwfsAdapter.h"
#include "ui/MessageService.h"

#include <QCoreApplication>

namespace {
struct Text {
    Q_DECLARE_TR_FUNCTIONS(Program)
};
} // namespace

Program::Program(QSettings& settings, const store::Folders& folders, onewire::SerialChannel& serial,
                 onewire::PortIo& ports, onewire::Link* link, ui::MessageService& messages)
    : m_settings(settings), m_folders(folders), m_serial(serial), m_ports(ports), m_link(link), m_messages(messages) {}

Program::~Program() = default;

void Program::setLink(onewire::Link* link) {
    m_link = link;
    if (m_probe)
        m_probe->setLink(link);
}

bool Program::usesOwfs() const {
    return !probeOnly && setting(settings::AdapterKind) == u"owfs";
}

bool Program::owfsAvailable() const {
    return owfsInstalled ? owfsInstalled() : owfs::OwfsAdapter::available();
}

onewire::Adapter& Program::adapter() {
    if (!m_adapter)
        chooseAdapter();
    return *m_adapter;
}

void Program::chooseAdapter() {
    if (!m_adapter)
        m_adapter = std::make_unique<onewire::ChosenAdapter>();
    if (!m_probe)
        m_probe = std::make_unique<image::LinkAdapter>();
    m_probe->setLink(m_link);
    if (!usesOwfs()) {
        m_adapter->choose(m_probe.get());
        m_owfs.reset(); // OWFS lets go of the adapter, for the serial port or anyone else
        return;
    }
    const QString arguments = setting(settings::OwfsArguments);
    if (!m_owfs || m_owfs->arguments() != arguments) {
        m_adapter->choose(nullptr);
        m_owfs.reset(); // its engine closes before the next one opens
        m_owfs = std::make_unique<owfs::OwfsAdapter>(arguments);
    }
    m_adapter->choose(m_owfs.get());
}

void SiteBinding::bind(const Program& program) {
    m_dataDir = program.DataDir();
    m_site = program.SubDir.trimmed();
}

store::Status SiteBinding::mayWrite(const Program& program) const {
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
