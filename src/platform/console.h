#pragma once
// The standard streams and the terminal of a console program, in plain C++.

#include <cstddef>
#include <cstdint>

namespace platform {

// Makes standard input, output and error pass bytes unchanged. On Windows
// their text mode would write LF as CR LF (so a CR LF written becomes
// CR CR LF), read CR LF as LF and stop reading at a Ctrl-Z byte; elsewhere
// they are binary already and nothing changes. Call before any I/O on them.
void UseBinaryStandardStreams();

// The width in columns of the terminal (on Windows, the console window) that
// file descriptor fd writes to; 0 when it is none or the width is unknown.
int TerminalColumns(int fd);

// Whether file descriptor fd is a terminal (a console on Windows).
bool IsTerminal(int fd);

// The bytes left to read from fd when it is a regular file (from where it
// stands now to its end); 0 for a pipe, a terminal or a device.
std::uint64_t RegularFileBytesLeft(int fd);

// Reads up to size bytes from fd, again after an interrupting signal: the
// count read, 0 at the end of the input, -1 on an error (errno says which).
long ReadSome(int fd, char* data, std::size_t size);

} // namespace platform
