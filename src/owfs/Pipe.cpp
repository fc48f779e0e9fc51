/*
 * Moves raw bytes and length-prefixed blocks over a socket, for both ends of the pipe. The block
 * functions build on two loops that run until the full count has passed, because a stream socket
 * may take or give less per call. A false result can leave the stream in the middle of a message,
 * so the connection cannot be used further.
 */
#include "owfs/Pipe.h"

#include <cerrno>
#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace owfs::pipe {

bool readAll(int fd, void* data, size_t size) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false; // the other side has gone
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // No SIGPIPE when the other side has gone: the call fails instead.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool readBlock(int fd, std::string& block) {
    unsigned char length[4];
    if (!readAll(fd, length, sizeof length))
        return false;
    // A length of 300 arrives as 2C 01 00 00 and becomes 44 + 256. Each byte is widened first, as
    // a top byte of 128 or more shifted by 24 would overflow int.
    const uint32_t n = uint32_t(length[0]) | uint32_t(length[1]) << 8 | uint32_t(length[2]) << 16 |
                       uint32_t(length[3]) << 24;
    if (n > (64u << 20))
        return false;
    block.resize(n);
    return n == 0 || readAll(fd, block.data(), n);
}

bool writeBlock(int fd, const std::string& block) {
    const auto n = uint32_t(block.size());
    const unsigned char length[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    return writeAll(fd, length, sizeof length) && writeAll(fd, block.data(), block.size());
}

} // namespace owfs::pipe
