// The save routine's Windows half, run for real under Wine by ctest in the
// Windows build (tests/windows/CMakeLists.txt). One line per row, "ok <row>"
// or "FAIL <row>: <why>"; the exit status is 1 when a row failed. A row the
// system cannot show prints "skip <row>: <why>".
//
//   save_probe [FOLDER]                     the rows, in FOLDER (a Windows
//                                           path) or a new folder in %TEMP%
//   save_probe --hold FILE READY RELEASE    holds FILE open without sharing
//                                           until the event RELEASE is set,
//                                           after setting READY (the "another
//                                           process" of the sharing row)
//   save_probe --fill FILE                  saves into a FILE on a full disk:
//                                           prints the error code and whether
//                                           the old bytes and no temporary
//                                           file remain (tests/windows/
//                                           full_disk.sh)

#include <windows.h>

#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/io_error.h"

namespace {

int failures = 0;

void Row(const std::string& name, bool ok, const std::string& why = {})
{
    if (ok) {
        std::printf("ok   %s\n", name.c_str());
    } else {
        std::printf("FAIL %s: %s\n", name.c_str(), why.c_str());
        ++failures;
    }
    std::fflush(stdout);
}

std::wstring Wide(const std::string& utf8)
{
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

// The file's bytes through the wide API, or "<missing>".
std::string Bytes(const std::string& path)
{
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return "<missing>";
    std::string bytes;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(h, buffer, sizeof buffer, &n, nullptr) && n > 0)
        bytes.append(buffer, n);
    CloseHandle(h);
    return bytes;
}

void Put(const std::string& path, const std::string& bytes)
{
    SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    const HANDLE h = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// The save's temporary files for path ("<path>.tmp<process>-<serial>") that
// are left behind.
std::vector<std::string> Temporaries(const std::string& path)
{
    std::vector<std::string> found;
    WIN32_FIND_DATAW data;
    const HANDLE h = FindFirstFileW(Wide(path + ".tmp*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE)
        return found;
    do
        found.emplace_back(data.cFileName, data.cFileName + wcslen(data.cFileName));
    while (FindNextFileW(h, &data));
    FindClose(h);
    return found;
}

// The save's outcome: 0, or the I/O code it threw.
int Save(const std::string& path, const std::string& bytes)
{
    try {
        platform::SaveFileContents(path, bytes);
        return 0;
    } catch (const platform::IoError& e) {
        return e.Code();
    }
}

// The owner and access list of a file, in the SDDL text form.
std::string SecurityText(const std::string& path)
{
    DWORD needed = 0;
    const SECURITY_INFORMATION what = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    GetFileSecurityW(Wide(path).c_str(), what, nullptr, 0, &needed);
    std::vector<char> sd(needed ? needed : 1);
    if (!GetFileSecurityW(Wide(path).c_str(), what, sd.data(), needed, &needed))
        return "<none>";
    LPWSTR text = nullptr;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(sd.data(), SDDL_REVISION_1, what, &text, nullptr))
        return "<none>";
    const std::wstring wide(text);
    LocalFree(text);
    return std::string(wide.begin(), wide.end());
}

bool SetSecurityText(const std::string& path, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
        return false;
    const bool ok = SetFileSecurityW(Wide(path).c_str(), DACL_SECURITY_INFORMATION, sd);
    LocalFree(sd);
    return ok;
}

int Hold(const std::string& path, const std::string& ready, const std::string& release)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    const HANDLE readyEvent = OpenEventW(EVENT_MODIFY_STATE, FALSE, Wide(ready).c_str());
    const HANDLE releaseEvent = OpenEventW(SYNCHRONIZE, FALSE, Wide(release).c_str());
    if (file == INVALID_HANDLE_VALUE || !readyEvent || !releaseEvent)
        return 1;
    SetEvent(readyEvent);
    WaitForSingleObject(releaseEvent, INFINITE);
    CloseHandle(file);
    return 0;
}

int Fill(const std::string& path)
{
    const std::string before = Bytes(path);
    const int code = Save(path, std::string(1 << 20, 'x'));
    std::printf("code %d, old bytes %s, temporaries %zu\n", code, Bytes(path) == before ? "kept" : "lost",
                Temporaries(path).size());
    return 0;
}

// Another process that holds path open without sharing while the save runs.
void SharingViolationRow(const std::string& self, const std::string& folder)
{
    const std::string path = folder + "\\held.txt";
    Put(path, "held");
    const std::wstring ready = L"nalf_it_save_probe_ready", release = L"nalf_it_save_probe_release";
    const HANDLE readyEvent = CreateEventW(nullptr, TRUE, FALSE, ready.c_str());
    const HANDLE releaseEvent = CreateEventW(nullptr, TRUE, FALSE, release.c_str());
    std::wstring command = L"\"" + Wide(self) + L"\" --hold \"" + Wide(path) + L"\" " + ready + L" " + release;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        Row("a file another process holds open: sharing violation (32), old bytes kept", false,
            "cannot start the holding process");
        return;
    }
    const HANDLE waits[2] = {readyEvent, pi.hProcess};
    const bool held = WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0;
    const int code = held ? Save(path, "new") : -1;
    SetEvent(releaseEvent);
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    const std::string bytes = Bytes(path);
    Row("a file another process holds open: sharing violation (32), old bytes kept",
        held && code == 32 && bytes == "held" && Temporaries(path).empty(),
        "code " + std::to_string(code) + ", bytes \"" + bytes + "\", temporaries "
            + std::to_string(Temporaries(path).size()));
}

// A new folder in %TEMP% (UTF-8), empty on failure.
std::string NewTemporaryFolder()
{
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH)
        return {};
    const std::wstring folder = std::wstring(temp, n) + L"nalf_save_probe_" + std::to_wstring(GetCurrentProcessId());
    if (!CreateDirectoryW(folder.c_str(), nullptr))
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, folder.data(), static_cast<int>(folder.size()), utf8.data(), size, nullptr,
                        nullptr);
    return utf8;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::string(argv[1]) == "--hold")
        return Hold(argv[2], argv[3], argv[4]);
    if (argc == 3 && std::string(argv[1]) == "--fill")
        return Fill(argv[2]);
    if (argc > 2) {
        std::fprintf(stderr, "usage: save_probe [FOLDER]\n");
        return 2;
    }
    const std::string folder = argc == 2 ? std::string(argv[1]) : NewTemporaryFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "save_probe: cannot make a folder in %%TEMP%%\n");
        return 2;
    }

    const std::string created = folder + "\\new.txt";
    int code = Save(created, "abc\r\n");
    Row("a new file is created with the bytes", code == 0 && Bytes(created) == "abc\r\n" && Temporaries(created).empty(),
        "code " + std::to_string(code) + ", bytes \"" + Bytes(created) + "\"");

    const std::string replaced = folder + "\\old.txt";
    Put(replaced, "old bytes, longer than the new ones");
    code = Save(replaced, "new");
    Row("an existing file is replaced, no temporary left", code == 0 && Bytes(replaced) == "new" && Temporaries(replaced).empty(),
        "code " + std::to_string(code) + ", bytes \"" + Bytes(replaced) + "\"");

    const std::string named = folder + "\\risultati \xC3\xA0\xC3\xA8 \xE2\x82\xAC \xE6\x97\xA5.txt";
    code = Save(named, "x");
    Row("a name outside the ANSI code page", code == 0 && Bytes(named) == "x", "code " + std::to_string(code));

    const std::string readOnly = folder + "\\readonly.txt";
    Put(readOnly, "kept");
    SetFileAttributesW(Wide(readOnly).c_str(), FILE_ATTRIBUTE_READONLY);
    code = Save(readOnly, "new");
    Row("a read-only file is refused (5), its bytes kept", code == 5 && Bytes(readOnly) == "kept" && Temporaries(readOnly).empty(),
        "code " + std::to_string(code) + ", bytes \"" + Bytes(readOnly) + "\"");
    SetFileAttributesW(Wide(readOnly).c_str(), FILE_ATTRIBUTE_NORMAL);

    SharingViolationRow(argv[0], folder);

    // An access list of its own (protected, so nothing is inherited) must
    // survive the replacement: ReplaceFileW keeps it, a rename of the
    // temporary file would bring the folder's inherited one. Wine keeps no
    // access list as set (it maps them to Unix modes), so there the row
    // cannot be shown.
    const std::string secured = folder + "\\secured.txt";
    Put(secured, "secured");
    const std::string wanted = "D:P(A;;FA;;;WD)(A;;FR;;;BU)";
    if (!SetSecurityText(secured, Wide(wanted).c_str())
        || SecurityText(secured).find(wanted) == std::string::npos) {
        std::printf("skip the file's owner and access list are kept: this system does not keep an access list "
                    "as set (%s read back as %s)\n",
                    wanted.c_str(), SecurityText(secured).c_str());
    } else {
        const std::string before = SecurityText(secured);
        code = Save(secured, "new");
        const std::string after = SecurityText(secured);
        Row("the file's owner and access list are kept", code == 0 && after == before && Bytes(secured) == "new",
            "before " + before + ", after " + after + ", code " + std::to_string(code));
    }
    return failures == 0 ? 0 : 1;
}
