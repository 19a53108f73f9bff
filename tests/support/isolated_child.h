#pragma once
// Process isolation for tests that change what a process may do: a forked
// child whose privileges, namespaces and mounts end with it, a small tmpfs in
// a private mount namespace, and the unprivileged user 'nobody'. Linux only.

#ifdef __linux__

#include <sys/types.h>

#include <functional>
#include <string>

namespace testsupport {

constexpr uid_t NobodyId = 65534; // user and group 'nobody'

// What a forked child wrote, and whether it exited with status 0.
struct ChildOutput {
    bool finished = false;
    std::string text;
};

// Runs body in a forked child and collects the text it returns. Buffered
// standard output and error are flushed first, so the child writes nothing
// twice. The child never returns into the caller: it ends with body.
ChildOutput RunInChild(const std::function<std::string()>& body);

// Gives the calling (single-threaded) process its own mount namespace, as
// root directly, otherwise inside a new user namespace, and mounts a tmpfs
// of `bytes` bytes (mode 0755) on folder. The mount vanishes when the
// process ends. False, with the reason in why, when either step fails.
bool MountPrivateTmpfs(const std::string& folder, long long bytes, std::string& why);

// Makes the calling process the unprivileged user 'nobody' when it runs as
// root, since permission bits do not bind root.
bool DropToNobody(std::string& why);

// Appends what fd holds up to its end to bytes; false on a read error.
bool ReadAll(int fd, std::string& bytes);

// Writes all of bytes to fd; false when a write fails.
bool WriteAll(int fd, const std::string& bytes);

} // namespace testsupport

#endif
