// The long double functions of the maths library that the statistics call,
// with the arguments the Student t distribution gives them, and the
// distribution itself (StudentTCdf). One line per call:
//   <function> <argument> <result, all its bits> <result as a double>
// in hex: an 80-bit x87 value as 20 digits, a double as 16; the argument of
// "cdf" is its degrees of freedom and t. bench/libm_report.sh runs the
// Linux build's (glibc's libm) and the Windows build's (MinGW-w64's own
// libm, under Wine) and compares the two outputs line by line, so that a
// difference in the last bits of either library shows even where the
// doubles the statistics keep hide it. A report, not a test.
//
//   nalf_libm_report [COUNT]   (COUNT pairs of degrees of freedom and t; 100000)

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "stats/student_t.h"

namespace {

using Extended = long double;

// An x87 extended value's 80 bits: sign and exponent, then the mantissa.
void PrintExtended(Extended value)
{
    unsigned char bytes[sizeof(Extended)] = {};
    std::memcpy(bytes, &value, 10);
    for (int i = 9; i >= 0; --i)
        std::printf("%02x", bytes[i]);
}

unsigned long long Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

void Print(const char* name, Extended argument, Extended result)
{
    std::printf("%s ", name);
    PrintExtended(argument);
    std::printf(" ");
    PrintExtended(result);
    std::printf(" %016llx\n", Bits(static_cast<double>(result)));
}

// The calls StudentTCdf makes for df and t, in its order and types, then
// StudentTCdf itself.
void Probe(int df, double t)
{
    const Extended root = std::sqrt(static_cast<Extended>(df));
    Print("sqrtl", static_cast<Extended>(df), root);
    const Extended ratio = static_cast<Extended>(t) / root;
    const Extended angle = std::atan(ratio);
    Print("atanl", ratio, angle);
    const double theta = static_cast<double>(angle);
    Print("sinl", theta, std::sin(static_cast<Extended>(theta)));
    Print("cosl", theta, std::cos(static_cast<Extended>(theta)));
    const double cdf = StudentTCdf(df, t);
    std::printf("cdf %d:%016llx %016llx %016llx\n", df, Bits(t), Bits(cdf), Bits(cdf));
}

// A fixed sequence of pseudo-random 64-bit numbers (splitmix64).
std::uint64_t Next(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

} // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // LF line ends, as on Linux
#endif
    const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
    // Edges: t zero, tiny, huge and infinite; the smallest and the largest
    // degrees of freedom of a six-digit sample.
    for (const double t : {0.0, 5e-324, 1e-300, 1e-8, 1.0, 1e8, 1e300, HUGE_VAL})
        for (const int df : {1, 2, 3, 999997, 999998})
            Probe(df, t);
    // Where the two libraries were seen to give the distribution other bits:
    // cosl one bit apart at theta 1.0877..., c one bit apart as a double.
    Probe(31, std::bit_cast<double>(std::uint64_t {0x40255B38E476C758u}));  // t = 10.678168...
    std::uint64_t state = 20240601;
    for (long i = 0; i < count; ++i) {
        const std::uint64_t a = Next(state);
        const std::uint64_t b = Next(state);
        // Most degrees of freedom small, as in practice; a few up to a
        // million (the distribution's cost grows with them).
        const int df = 1 + static_cast<int>(i % 256 == 0 ? a % 999998 : a % 1000);
        // t from 2^-20 to 2^14 (about 1e-6 to 16,000), evenly over its
        // binary exponent, made from bits so that no library function
        // shapes the arguments.
        const std::uint64_t exponent = 1023 - 20 + (b >> 58) % 34;
        const double t = std::bit_cast<double>(exponent << 52 | (b & 0xFFFFFFFFFFFFFu));
        Probe(df, t);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
