#include "program/Program.h"

#include "backup/Backup.h"
#include "backup/Logboek.h"
#include "ui/MessageService.h"

void SiteBinding::bind(const Program& program) {
    m_dataDir = program.DataDir();
    m_site = program.SubDir.trimmed();
}

store::Status SiteBinding::mayWrite(const Program& program) const {
    if (program.DataDir() == m_dataDir)
        return store::Status::ok();
    return store::Status::fail(QStringLiteral("Dit venster hoort bij locatie %1; er is niets opgeslagen.").arg(m_site));
}

int Program::intSetting(const QString& section, const QString& key, int fallback) const {
    bool ok = false;
    const double v = setting(section, key, QString::number(fallback)).trimmed().toDouble(&ok);
    return ok && v > -1e9 && v < 1e9 ? int(v) : fallback;
}

void Program::reportMissingWindow(const QString& name) {
    m_messages.report(mainWindow ? mainWindow->widget() : nullptr, QStringLiteral("Torvane"),
                      QStringLiteral("Het venster %1 is nog niet beschikbaar.").arg(name),
                      ui::MessageService::Icon::Information);
}

void Program::logChange(const backup::Change& change) {
    const QString dir = SubDir.trimmed().isEmpty() ? QString() : DataDir();
    if (dir.isEmpty())
        return;
    const store::Status status = backup::appendLog(dir, change);
    if (status || m_logFailureShown)
        return;
    m_logFailureShown = true;
    m_messages.report(mainWindow ? mainWindow->widget() : nullptr, QStringLiteral("Logboek"),
                      status.message() + QStringLiteral("\nDe wijziging zelf is wel opgeslagen. Deze melding komt "
                                                        "niet terug zolang het programma open is."),
                      ui::MessageService::Icon::Exclamation);
}

store::Status Program::automaticBackup() {
    const QString dir = SubDir.trimmed().isEmpty() ? QString() : DataDir();
    if (dir.isEmpty())
        return store::Status::ok();
    const store::Status s = backup::makeBackup(dir, backup::Kind::Auto);
    if (s)
        return s;
    return store::Status::fail(
        s.message() + QStringLiteral("\nZonder reservekopie gaat de wijziging niet door; er is niets veranderd."));
}
