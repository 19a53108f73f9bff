#include "platform/system_locale.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace platform {

// The user's decimal separator as Control Panel sets it (LOCALE_SDECIMAL of
// the user's default locale, with the user's own changes), as Qt's
// QLocale::system() reads it on Windows.
char SystemDecimalSeparator()
{
    wchar_t point[8] = {};
    const int length = GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, point, 8);
    // length counts the terminating null: 2 for a single character.
    if (length == 2 && point[0] > 0 && point[0] < 128)
        return static_cast<char>(point[0]);
    return '.';
}

} // namespace platform
