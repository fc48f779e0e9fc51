#pragma once

#include <QByteArray>

namespace owfs {

// The OWFS calls as the plugin library offers them (it makes them in a helper process of its
// own). Plain C++ on purpose: the plugin is loaded at run time, and no Qt object of this program
// crosses into it or out of it.
class Api {
public:
    virtual ~Api() = default;
    virtual bool init(const QByteArray& arguments) = 0; // OW_init
    virtual bool get(const QByteArray& path, QByteArray* data) = 0;
    virtual bool put(const QByteArray& path, const QByteArray& data) = 0;
    virtual void finish() = 0; // OW_finish; harmless when nothing is open
    // The process that holds the OWFS library ended during the last call (libow crashed); the
    // next init starts a new one.
    virtual bool stopped() const { return false; }
};

} // namespace owfs

// The one symbol the plugin exports.
extern "C" owfs::Api* torvane_owfs_api();
#define TORVANE_OWFS_ENTRY "torvane_owfs_api"
