#pragma once
// The user's regional settings, for every front end: the windows and the
// batch command alike. Needs no QCoreApplication and no display. On Windows
// they come from Win32 (win_system_locale.cpp), which needs no Qt; elsewhere
// from Qt Core (qt_system_locale.cpp), which on Unix takes the locale from
// LC_ALL, LC_NUMERIC or LANG even when the C library has not generated it.

namespace platform {

// The decimal separator of the user's settings; '.' when it is not a single
// ASCII character.
char SystemDecimalSeparator();

} // namespace platform
