// The plugin: the only code that calls the OWFS library, so that the program itself neither
// links it nor needs it installed.
#include "owfs/Api.h"

#include <cstdlib>
#include <owcapi.h>

namespace {

class OwcApi : public owfs::Api {
public:
    bool init(const QByteArray& arguments) override { return OW_init(arguments.constData()) >= 0; }

    bool get(const QByteArray& path, QByteArray* data) override {
        char* buffer = nullptr;
        size_t length = 0;
        const ssize_t got = OW_get(path.constData(), &buffer, &length);
        if (got >= 0 && buffer)
            *data = QByteArray(buffer, qsizetype(length));
        std::free(buffer);
        return got >= 0;
    }

    bool put(const QByteArray& path, const QByteArray& data) override {
        return OW_put(path.constData(), data.constData(), size_t(data.size())) == ssize_t(data.size());
    }

    void finish() override { OW_finish(); }
};

} // namespace

extern "C" __attribute__((visibility("default"))) owfs::Api* torvane_owfs_api() {
    static OwcApi api;
    return &api;
}
