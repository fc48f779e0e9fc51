#pragma once

#include "onewire/Adapter.h"

#include <QString>

class QThread;

namespace owfs {

class Api;
class OwfsWorker;

// An adapter that OWFS drives (USB, active serial, I²C, passive, or an owserver), named by
// OWFS's own device arguments. The OWFS calls run on a thread of their own.
class OwfsAdapter : public onewire::Adapter {
    Q_OBJECT
public:
    explicit OwfsAdapter(const QString& arguments, QObject* parent = nullptr);
    ~OwfsAdapter() override;

    // The plugin that holds the OWFS calls, loaded once; null when it is not installed.
    static Api* api();
    static bool available() { return api() != nullptr; }

    QString arguments() const { return m_arguments; }

    bool probeKey(const void* owner) override;
    bool readRom(const void* owner) override;
    bool writeImage(const QByteArray& image, const void* owner) override;
    bool readMemory(const void* owner) override;
    void release(const void*) override {}
    bool busy() const override { return m_busy; }
    bool claimedByOther(const void*) const override { return false; }

private:
    bool start(const void* owner);

    QString m_arguments;
    QThread* m_thread;
    OwfsWorker* m_worker;
    bool m_busy = false;
};

} // namespace owfs
