// torvane-owfs-helper: the only code that calls the OWFS library. It runs as a process of its
// own, started by the plugin, so that a crash inside libow ends this process and not Torvane.
#include "owfs/Pipe.h"

#include <cstdlib>
#include <owcapi.h>

using namespace owfs::pipe;

int main() {
    const int fd = HelperFd;
    for (;;) {
        char op = 0;
        std::string path, data;
        if (!readAll(fd, &op, 1) || !readBlock(fd, path) || !readBlock(fd, data))
            break; // the plugin has gone
        bool done = false;
        std::string answer;
        if (op == 'I') {
            done = OW_init(path.c_str()) >= 0;
        } else if (op == 'G') {
            char* buffer = nullptr;
            size_t length = 0;
            done = OW_get(path.c_str(), &buffer, &length) >= 0;
            if (done && buffer)
                answer.assign(buffer, length);
            std::free(buffer);
        } else if (op == 'P') {
            done = OW_put(path.c_str(), data.data(), data.size()) == ssize_t(data.size());
        } else if (op == 'F') {
            OW_finish();
            done = true;
        }
        const char status = done ? 1 : 0;
        if (!writeAll(fd, &status, 1) || !writeBlock(fd, answer))
            break;
    }
    OW_finish();
    return 0;
}
