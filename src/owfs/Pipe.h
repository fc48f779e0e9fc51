#pragma once

#include <string>

// The protocol between the plugin and its helper process, on one two-way pipe (a socket pair):
// a request is one letter (I init, G get, P put, F finish) and two blocks (the path or the
// device arguments, and the data); an answer is one byte (1 done, 0 not) and one block. A block
// is its length (4 bytes, little-endian) and its bytes.
namespace owfs::pipe {

constexpr int HelperFd = 3; // where the helper finds its end of the pipe

bool readAll(int fd, void* data, size_t size);
bool writeAll(int fd, const void* data, size_t size);
bool readBlock(int fd, std::string& block);
bool writeBlock(int fd, const std::string& block);

} // namespace owfs::pipe
