// The tests marked SEPARATOR run a second time under the Italian locale
// (ctest's *_it entries, with NALF_TEST_DECIMAL_COMMA set). Qt sets the C locale from the
// environment when the application object starts; this checks, right then,
// that the run really has the comma, and stops it loudly when the locale is
// missing instead of letting it pass as a second run under the point.

#include <QCoreApplication>
#include <QLocale>
#include <QtGlobal>

#include <clocale>
#include <cstring>

namespace {

void CheckDecimalComma()
{
    if (qEnvironmentVariableIsEmpty("NALF_TEST_DECIMAL_COMMA"))
        return;
    const std::lconv* c = std::localeconv();
    const bool cComma = c && std::strcmp(c->decimal_point, ",") == 0;
    const bool qtComma = QLocale::system().decimalPoint() == QStringLiteral(",");
    if (!cComma || !qtComma)
        qFatal("This run needs the Italian locale (it_IT.UTF-8) and did not get it "
               "(C library: %s, Qt: %s). Install it with scripts/setup.sh.",
               cComma ? "comma" : "no comma", qtComma ? "comma" : "no comma");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(CheckDecimalComma)
