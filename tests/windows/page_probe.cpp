// Waits for a page of a dialog program (the setup) to show, for the checks
// that drive it by keyboard under Wine (tests/windows/installers.sh): Wine
// shows a top-level window to the X server, not its controls, so the
// window's state is read here, from its controls, through Win32.
//
//   page_probe TITLE CLASS TEXT [checked]
//
// waits, up to 60 s, until the top-level window whose title is TITLE
// (trailing blanks aside) holds a visible, enabled control of the window
// class CLASS (such as Button) whose text is TEXT (its '&' accelerator marks
// aside), checked if "checked" is given (a radio button or a check box).
// Exit status 0 then; 1 when the time is up, after listing the controls seen
// last, one "class, enabled, checked, text" a line.

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// WM_GETTEXT, not GetWindowText, which gives another process's controls no
// text.
std::string Text(HWND window)
{
    const LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data()))));
    return Utf8(text);
}

std::string ClassName(HWND window)
{
    wchar_t name[256];
    return Utf8(std::wstring(name, static_cast<std::size_t>(GetClassNameW(window, name, 256))));
}

std::string WithoutAccelerators(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;  // "&&" is a '&' shown
        out += text[i];
    }
    return out;
}

std::string TrimmedRight(std::string text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

struct Control {
    std::string className;
    bool enabled;
    bool checked;
    std::string text;
};

struct Search {
    std::string title;
    HWND found = nullptr;
    std::vector<Control> controls;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    if (IsWindowVisible(window) && TrimmedRight(Text(window)) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CollectControl(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    if (IsWindowVisible(window))
        search->controls.push_back({ClassName(window), IsWindowEnabled(window) != FALSE,
                                    SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED,
                                    WithoutAccelerators(Text(window))});
    return TRUE;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 5 && std::string(argv[4]) == "checked")) {
        std::fprintf(stderr, "usage: page_probe TITLE CLASS TEXT [checked]\n");
        return 2;
    }
    const std::string className = argv[2];
    const std::string text = argv[3];
    const bool checked = argc == 5;
    Search search;
    search.title = argv[1];
    for (int tries = 0; tries < 600; ++tries) {
        search.found = nullptr;
        search.controls.clear();
        EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            EnumChildWindows(search.found, CollectControl, reinterpret_cast<LPARAM>(&search));
            for (const Control& c : search.controls)
                if (c.className == className && c.text == text && c.enabled && (!checked || c.checked))
                    return 0;
        }
        Sleep(100);
    }
    std::printf("no %s control \"%s\"%s in the window \"%s\"%s\n", className.c_str(), text.c_str(),
                checked ? " checked" : "", search.title.c_str(), search.found ? "; it holds:" : ", not shown");
    for (const Control& c : search.controls)
        std::printf("  %s, %s, %s, \"%s\"\n", c.className.c_str(), c.enabled ? "enabled" : "disabled",
                    c.checked ? "checked" : "not checked", c.text.c_str());
    return 1;
}
