/*
 * The locale's decimal separator as one ASCII character, with '.' when it is longer or not ASCII.
 */
#include "platform/system_locale.h"

#include <QLocale>
#include <QString>

namespace platform {

char SystemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() < 128)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

} // namespace platform
