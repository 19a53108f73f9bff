/*
 * Runs a body in a forked child and sends back the text it returns through a pipe, and lets a
 * process take a private mount namespace with a size-capped tmpfs or drop from root to nobody. The
 * parent reads the pipe to its end before reaping the child, so a child that writes more than a
 * pipe holds does not block. These namespace, mount and identity changes last only as long as the
 * process that makes them, so the callers make them inside the child.
 */
#include "support/isolated_child.h"

#ifdef __linux__

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace testsupport {

namespace {

bool WriteProcFile(const char* path, const std::string& text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

bool EnterPrivateMountNamespace(std::string& why)
{
    // Without root this unshare fails. errno is kept now because the second unshare overwrites it,
    // and the ids are read before the new user namespace would report them unmapped.
    if (unshare(CLONE_NEWNS) != 0) {
        const int rootError = errno;
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            why = std::string("no mount namespace available (") + std::strerror(rootError)
                  + "; user namespace: " + std::strerror(errno) + ")";
            return false;
        }
        // An unprivileged process may write gid_map only after setgroups is denied, so this write
        // must come first.
        WriteProcFile("/proc/self/setgroups", "deny"); // absent on old kernels
        // Maps root inside the namespace to the caller's own id, one id wide: for uid 1000 the
        // text is "0 1000 1".
        if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            why = "cannot map the user into the new user namespace";
            return false;
        }
    }
    // Recursively private mounts keep the tmpfs from propagating back into the parent's namespace
    // through shared mounts.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        why = std::string("cannot make the mounts private: ") + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

ChildOutput RunInChild(const std::function<std::string()>& body)
{
    ChildOutput result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return result;
    }
    if (pid == 0) {
        close(fds[0]);
        try {
            // _exit skips atexit handlers and static destructors. Status 2 means the text was not
            // fully written and 3 that body threw; both leave finished false.
            _exit(WriteAll(fds[1], body()) ? 0 : 2);
        } catch (...) {
            _exit(3);
        }
    }
    // The parent closes its write end so that ReadAll reaches end of file once the child exits.
    close(fds[1]);
    ReadAll(fds[0], result.text);
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

bool MountPrivateTmpfs(const std::string& folder, long long bytes, std::string& why)
{
    if (!EnterPrivateMountNamespace(why))
        return false;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        why = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool DropToNobody(std::string& why)
{
    if (geteuid() != 0)
        return true;
    // The groups and the gid are changed first, while still root; after setuid the process could
    // no longer change them.
    if (setgroups(0, nullptr) != 0 || setgid(NobodyId) != 0 || setuid(NobodyId) != 0) {
        why = std::string("cannot drop root privileges: ") + std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadAll(int fd, std::string& bytes)
{
    char buffer[65536];
    ssize_t n;
    // Retries reads interrupted by a signal and stops at end of file or at any other error; true
    // only at end of file.
    while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
    return n == 0;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A write returning 0 or -1 fails at once; an interrupted write is not retried.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace testsupport

#endif
