#pragma once
// The standard streams and the terminal of a console program, in plain C++.

namespace platform {

// Makes standard input, output and error pass bytes unchanged. On Windows
// their text mode would write LF as CR LF (so a CR LF written becomes
// CR CR LF), read CR LF as LF and stop reading at a Ctrl-Z byte; elsewhere
// they are binary already and nothing changes. Call before any I/O on them.
void UseBinaryStandardStreams();

// The width in columns of the terminal (on Windows, the console window) that
// file descriptor fd writes to; 0 when it is none or the width is unknown.
int TerminalColumns(int fd);

} // namespace platform
