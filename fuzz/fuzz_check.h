#pragma once
// What the fuzz targets share: the failure report, and the entry point that
// either libFuzzer or the corpus replay test (tests/robustness) calls.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

// A broken property: names it with the input that broke it (in hex). Under
// libFuzzer it aborts, so that the input is saved as a crash; the replay test
// gets it as an exception and fails the row.
[[noreturn]] inline void FuzzFailure(const char* property, const std::string& input, const char* file, int line)
{
    std::string message = std::string(file) + ":" + std::to_string(line) + ": property broken: " + property
                          + "\ninput (" + std::to_string(input.size()) + " bytes):";
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : input.substr(0, 512)) {
        message += ' ';
        message += hex[c >> 4];
        message += hex[c & 15];
    }
    if (input.size() > 512)
        message += " ...";
#ifdef NALF_FUZZ_REPLAY
    throw std::runtime_error(message);
#else
    std::fprintf(stderr, "%s\n", message.c_str());
    std::abort();
#endif
}

#define FUZZ_REQUIRE(condition, input)                                                                      \
    do {                                                                                                    \
        if (!(condition))                                                                                   \
            FuzzFailure(#condition, (input), __FILE__, __LINE__);                                           \
    } while (false)

// Each target defines its body as a plain function, so that the replay test
// can link all of them together; only the fuzzer build adds libFuzzer's
// entry point.
#ifdef NALF_FUZZ_REPLAY
#define NALF_FUZZ_TARGET(function)
#else
#define NALF_FUZZ_TARGET(function)                                                                          \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)                     \
    {                                                                                                       \
        function(data, size);                                                                               \
        return 0;                                                                                           \
    }
#endif
