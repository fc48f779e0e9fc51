#include "owfs/OwfsAdapter.h"

#include "owfs/Api.h"
#include "owfs/OwfsWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <QThread>

namespace owfs {

namespace {

// Where the plugin is: beside an installation's programs, or in the build tree for the
// programs built there (only those: an installed program never looks into a build folder).
QStringList pluginFolders() {
    const QString programs = QCoreApplication::applicationDirPath();
    QStringList folders = {QDir::cleanPath(programs + QStringLiteral("/" TORVANE_PLUGIN_RELATIVE_DIR))};
    const QString build = QStringLiteral(TORVANE_BUILD_DIR);
    if (QDir::cleanPath(programs).startsWith(build + u'/'))
        folders << QStringLiteral(TORVANE_BUILD_PLUGIN_DIR);
    return folders;
}

Api* loadApi() {
    for (const QString& folder : pluginFolders()) {
        // Kept for the program's lifetime: the plugin is never unloaded.
        static QLibrary* const library = new QLibrary;
        library->setFileName(folder + QStringLiteral("/torvane-owfs"));
        if (auto entry = reinterpret_cast<Api* (*)()>(library->resolve(TORVANE_OWFS_ENTRY)))
            return entry();
    }
    return nullptr;
}

constexpr unsigned long StopWaitMs = 10000;

} // namespace

Api* OwfsAdapter::api() {
    static Api* const loaded = loadApi();
    return loaded;
}

OwfsAdapter::OwfsAdapter(const QString& arguments, QObject* parent)
    : onewire::Adapter(parent), m_arguments(arguments), m_thread(new QThread),
      m_worker(new OwfsWorker(api(), arguments)) {
    m_worker->moveToThread(m_thread);
    // The engine is closed on the worker's own thread, as every other OWFS call.
    connect(m_thread, &QThread::finished, m_worker, &OwfsWorker::close, Qt::DirectConnection);
    connect(m_worker, &OwfsWorker::found, this, [this](const onewire::ProbeResult& r) {
        m_busy = false;
        emit found(r);
    });
    connect(m_worker, &OwfsWorker::pageDone, this, &OwfsAdapter::pageDone);
    connect(m_worker, &OwfsWorker::written, this, [this](bool ok, const QString& why) {
        m_busy = false;
        emit written(ok, why);
    });
    connect(m_worker, &OwfsWorker::memoryRead, this, [this](bool ok, const QByteArray& memory, const QString& why) {
        m_busy = false;
        emit memoryRead(ok, memory, why);
    });
    connect(m_worker, &OwfsWorker::problem, this, &OwfsAdapter::problem);
    m_thread->start();
}

OwfsAdapter::~OwfsAdapter() {
    m_thread->quit();
    if (!m_thread->wait(StopWaitMs))
        return; // stuck inside OWFS on a device that never answers: left to the program's end
    delete m_worker;
    delete m_thread;
}

bool OwfsAdapter::start(const void* owner) {
    if (m_busy)
        return false;
    m_busy = true;
    setRequester(owner);
    return true;
}

bool OwfsAdapter::probeKey(const void* owner) {
    if (!start(owner))
        return false;
    QMetaObject::invokeMethod(m_worker, &OwfsWorker::probe, Qt::QueuedConnection);
    return true;
}

bool OwfsAdapter::readRom(const void* owner) {
    return probeKey(owner);
}

bool OwfsAdapter::writeImage(const QByteArray& image, const void* owner) {
    if (!start(owner))
        return false;
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, image] { w->write(image); }, Qt::QueuedConnection);
    return true;
}

bool OwfsAdapter::readMemory(const void* owner) {
    if (!start(owner))
        return false;
    QMetaObject::invokeMethod(m_worker, &OwfsWorker::read, Qt::QueuedConnection);
    return true;
}

} // namespace owfs
