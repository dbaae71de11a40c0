// The program's helper processes (the decoder helper and the scanner helper are one executable beside the
// program, run in a mode): starting one on a socket, and whole reads and writes of its file descriptors.
#pragma once

#include <QString>
#include <cstddef>
#include <sys/types.h>

namespace kv::helperio {

// Reads or writes exactly n bytes, retrying after signals; false at the end of the stream or on an error.
bool readFully(int fd, void* data, size_t n);
bool writeFully(int fd, const void* data, size_t n);

// Starts `exe mode` with `fd` as its standard input and output and its errors thrown away; the child's
// process id, or -1 when it could not be started.
pid_t spawnHelper(const QString& exe, const char* mode, int fd);

} // namespace kv::helperio
