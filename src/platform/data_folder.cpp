/*
 * Decides where a data file lives: beside the executable for a copy that is not installed, or in a
 * NALF_it folder under the user's data folder. The executable's folder comes from its path; on
 * Windows that is everything before the last backslash preceding the first ".exe". A copy counts
 * as installed on Windows when an installer mark file sits beside it; on POSIX it counts as
 * installed when its folder is the install folder. RunningProgramDataFilePath chains these steps
 * for the running program.
 */
#include "platform/data_folder.h"

#include "platform/file_system.h"
#include "platform/io_error.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace platform {

namespace {

bool EqualsIgnoringCase(char c, char lower)
{
    // lower must be a lowercase letter, and its uppercase form is derived by offset, so 'e'
    // matches both 'e' and 'E'.
    return c == lower || c == lower - 'a' + 'A';
}

#if !defined(_WIN32) && defined(NALF_INSTALL_BINDIR)
// The same folder, whatever path leads there (/bin and /usr/bin are one
// folder on a merged /usr).
bool SameFolder(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    // Compares device and inode; if either stat fails, the folders count as different.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}
#endif

} // namespace

std::string ExeDirectoryOfWindowsPath(std::string_view exePath)
{
    // Positions are counted from 1 as in the rule; the last character is
    // never examined, which cannot change the outcome.
    const std::size_t length = exePath.size();
    std::size_t lastSeparator = 1;
    bool found = false;
    // Past the end, at gives '\0', which matches no letter, so a trailing ".ex" is never read
    // beyond the string.
    auto at = [&](std::size_t position) { return position <= length ? exePath[position - 1] : '\0'; };
    // The scan stops at the first ".exe": "C:\x.exe.d\y.exe" gives "C:", and "C:\a\b.exe" gives
    // "C:\a".
    for (std::size_t i = 1; i < length && !found; ++i) {
        if (at(i) == '\\')
            lastSeparator = i;
        else if (at(i) == '.' && EqualsIgnoringCase(at(i + 1), 'e') && EqualsIgnoringCase(at(i + 2), 'x')
                 && EqualsIgnoringCase(at(i + 3), 'e'))
            found = true;
    }
    if (!found)
        return {};
    // With no backslash before ".exe", lastSeparator stays 1 and the result is empty.
    return std::string(exePath.substr(0, lastSeparator - 1));
}

std::string ExeDirectory()
{
    const std::string exePath = ExecutablePath();
#ifdef _WIN32
    return ExeDirectoryOfWindowsPath(exePath);
#else
    // POSIX executables have no ".exe": the directory is the text before the
    // last '/'.
    const std::size_t slash = exePath.rfind('/');
    // A bare name with no '/' yields an empty folder, which DataFilePathCreatingFolder rejects.
    if (slash == std::string::npos)
        return {};
    return exePath.substr(0, slash);
#endif
}

bool HasInstallerMark(const std::string& exeDirectory)
{
    // An empty folder gives false rather than a lookup of a relative mark path.
    return !exeDirectory.empty() && FileExists(exeDirectory + PathSeparator() + kInstallerMarkName);
}

bool IsInstalledCopy([[maybe_unused]] const std::string& exeDirectory)
{
#if defined(_WIN32)
    return HasInstallerMark(exeDirectory);
#elif defined(NALF_INSTALL_BINDIR)
    return !exeDirectory.empty() && SameFolder(exeDirectory, NALF_INSTALL_BINDIR);
#else
    return false;
#endif
}

std::string DataFilePathCreatingFolder(const std::string& exeDirectory, const std::string& userDataDirectory,
                                       bool installed, const std::string& fileName)
{
    if (exeDirectory.empty())
        throw PlatformError("The program's own folder is unknown: no place for " + fileName);
    if (installed && userDataDirectory.empty())
        throw PlatformError("The user's data folder is unknown: no place for " + fileName);
    const char separator = PathSeparator();
    const std::string beside = exeDirectory + separator + fileName;
    if (!installed) {
        const bool exists = FileExists(beside);
        // When no user folder exists to fall back to, the file stays beside the executable even if
        // it cannot be written there.
        if ((exists && MayWrite(beside)) || (!exists && MayWrite(exeDirectory)) || userDataDirectory.empty())
            return beside;
    }
    const std::string own = userDataDirectory + separator + "NALF_it";
    MakeDirectories(own); // a failure shows at the save, as "Invalid filename"
    return own + separator + fileName;
}

std::string RunningProgramDataFilePath(const std::string& fileName)
{
    const std::string exeDirectory = ExeDirectory();
    return DataFilePathCreatingFolder(exeDirectory, UserDataDirectory(), IsInstalledCopy(exeDirectory), fileName);
}

} // namespace platform
