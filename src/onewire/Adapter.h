#pragma once

#include "onewire/ProbeResult.h"

#include <QByteArray>
#include <QObject>
#include <QString>

namespace onewire {

// A 1-Wire adapter as the windows use it: the passive link or an adapter behind OWFS. Every
// request is answered by a signal and none waits for the bus, so a window's timer can ask again
// at its next tick. A request made while another is still under way is refused (false).
class Adapter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Looks for a programming key; answered by found().
    virtual bool probeKey(const void* owner) = 0;
    // Reads the ROM code of the one key on the adapter, of any family; answered by found().
    virtual bool readRom(const void* owner) = 0;
    // Writes the 512 bytes into the key last found and verifies them: pageDone() after each of
    // the 16 pages, then written().
    virtual bool writeImage(const QByteArray& image, const void* owner) = 0;
    // Reads the whole memory (512 bytes) of the key last found; answered by memoryRead().
    virtual bool readMemory(const void* owner) = 0;
    // The owner stops asking; the next owner may start.
    virtual void release(const void* owner) = 0;
    virtual bool busy() const = 0;
    // Another owner's polling holds the adapter now.
    virtual bool claimedByOther(const void* owner) const = 0;
    // Whether the answers now given are to `owner`'s request: every window hears every answer.
    bool answersTo(const void* owner) const { return m_requester == owner; }

signals:
    void found(const onewire::ProbeResult& result);
    void pageDone(int page, bool ok);
    void written(bool ok, const QString& why);
    void memoryRead(bool ok, const QByteArray& memory, const QString& why);
    // The adapter cannot be used: what is wrong and what to do about it, in Dutch.
    void problem(const QString& message);

protected:
    // Called by each request that is taken on, before its first answer.
    void setRequester(const void* owner) { m_requester = owner; }

private:
    const void* m_requester = nullptr;
};

// The adapter the settings chose, behind one object that the windows connect to once, so that
// the choice can change while they are open.
class ChosenAdapter : public Adapter {
    Q_OBJECT
public:
    using Adapter::Adapter;
    void choose(Adapter* adapter); // not owned; null for none
    Adapter* current() const { return m_current; }

    bool probeKey(const void* owner) override { return take(owner) && m_current->probeKey(owner); }
    bool readRom(const void* owner) override { return take(owner) && m_current->readRom(owner); }
    bool writeImage(const QByteArray& image, const void* owner) override {
        return take(owner) && m_current->writeImage(image, owner);
    }
    bool readMemory(const void* owner) override { return take(owner) && m_current->readMemory(owner); }
    void release(const void* owner) override;
    bool busy() const override { return m_current && m_current->busy(); }
    bool claimedByOther(const void* owner) const override { return m_current && m_current->claimedByOther(owner); }

private:
    bool take(const void* owner);

    Adapter* m_current = nullptr;
};

} // namespace onewire
