#pragma once
// The user's regional settings as Qt Core reads them, for every front end:
// the windows and the batch command alike. Needs no QCoreApplication and no
// display; on Unix Qt takes the locale from LC_ALL, LC_NUMERIC or LANG even
// when the C library has not generated it.

namespace platform {

// The decimal separator of QLocale::system(); '.' when it is not a single
// ASCII character.
char SystemDecimalSeparator();

} // namespace platform
