#pragma once
// The progress line of a long run, on a terminal: the rows done (named by
// the program: cases, scenarios), of about how many when the input's size
// is known, rows per second and time left,
// redrawn a few times a second over itself with a carriage return and
// cleared at the end. Nothing is drawn before the run has lasted a while.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "command/command_io.h"

namespace command {

// The line's text: "nalf_it-batch: casi elaborati 1200 di circa 5000, 600
// al secondo, tempo residuo 0:06". inputBytes 0: the input's size is
// unknown (a pipe); then neither the total nor the time left is shown.
// Otherwise the total is estimated from the share of the input's bytes done
// so far.
std::string ProgressText(long long rows, std::uint64_t bytesDone, std::uint64_t inputBytes, double seconds,
                         const Program& program);

class ProgressLine {
public:
    // Draws program's line on terminal (at most `columns` - 1 characters a
    // line), first once `after` has passed, then every `every`, from a
    // thread of its own.
    ProgressLine(std::FILE* terminal, int columns, std::uint64_t inputBytes, const Program& program,
                 std::chrono::milliseconds after,
                 std::chrono::milliseconds every = std::chrono::milliseconds(250));
    ~ProgressLine();  // Stop()
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // Rows written so far, and the input's bytes up to the last of them.
    void Advance(long long cases, std::uint64_t bytesDone);
    // Writes message (whole lines) to the terminal, clearing the progress
    // line first; it comes back at the next redraw.
    void Message(std::string_view message);
    // Stops redrawing and clears the line.
    void Stop();

private:
    void Run();
    void ClearLocked();

    std::FILE* terminal_;
    std::size_t width_;
    std::uint64_t inputBytes_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::milliseconds after_;
    std::chrono::milliseconds every_;
    Program program_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    long long cases_ = 0;
    std::uint64_t bytesDone_ = 0;
    std::size_t shown_ = 0;  // characters of the line on screen
    std::thread thread_;
};

} // namespace command
