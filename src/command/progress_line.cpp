/*
 * Builds and draws a terminal progress line. ProgressText formats the rows done, an estimated
 * total, the rate and the time left, and ProgressLine redraws that text from its own thread.
 * Advance stores the counts under the mutex. Run first wakes at start_ plus after_, then every
 * every_, formats the stored counts and overwrites the previous line after a carriage return.
 * Message and Stop clear the line first through ClearLocked, which expects the mutex to be held.
 * shown_ is the on-screen length, shared by all three.
 */
#include "command/progress_line.h"

#include "text/number_format.h"

namespace command {
namespace {

// "m:ss", or "h:mm:ss" from an hour on.
std::string Duration(double seconds)
{
    // Rounds to the nearest second, so 59.6 seconds gives 60 and then "1:00".
    const long long total = static_cast<long long>(seconds + 0.5);
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long secs = total % 60;
    // Only values below 10 get a leading zero; minutes and seconds here are always 0 to 59.
    const auto twoDigits = [](long long v) { return (v < 10 ? "0" : "") + text::FormatInteger(v); };
    return hours > 0 ? text::FormatInteger(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(secs)
                     : text::FormatInteger(minutes) + ":" + twoDigits(secs);
}

} // namespace

std::string ProgressText(long long rows, std::uint64_t bytesDone, std::uint64_t inputBytes, double seconds,
                         const Program& program)
{
    std::string text = std::string(program.name) + ": " + std::string(program.counted) + " "
                       + text::FormatInteger(rows);
    // Both sizes are needed to form a share, and a bytesDone of 0 would also divide by zero below.
    const bool estimate = inputBytes > 0 && bytesDone > 0;
    if (estimate) {
        // The share is capped at 1 once bytesDone reaches inputBytes, so the estimated total never
        // falls below rows. Example: 1200 rows after 24% of the bytes gives 1200 / 0.24 = 5000.
        const double share = bytesDone >= inputBytes ? 1.0 : static_cast<double>(bytesDone) / inputBytes;
        text += " di circa " + text::FormatInteger(static_cast<long long>(rows / share + 0.5));
    }
    if (seconds > 0)
        text += ", " + text::FormatInteger(static_cast<long long>(rows / seconds + 0.5)) + " al secondo";
    // Elapsed time is scaled by the bytes left over the bytes done. For example, 3 seconds for
    // 1000 of 3000 bytes gives 3 * 2000 / 1000 = 6 seconds, shown as "0:06".
    if (estimate && bytesDone < inputBytes)
        text += ", tempo residuo "
                + Duration(seconds * static_cast<double>(inputBytes - bytesDone) / bytesDone);
    return text;
}

// One column is kept free, and columns of 1 or less fall back to 79. thread_ is the last member
// declared, so every other member is initialized before Run starts.
ProgressLine::ProgressLine(std::FILE* terminal, int columns, std::uint64_t inputBytes, const Program& program,
                           std::chrono::milliseconds after, std::chrono::milliseconds every)
    : terminal_(terminal), width_(columns > 1 ? static_cast<std::size_t>(columns) - 1 : 79),
      inputBytes_(inputBytes), start_(std::chrono::steady_clock::now()), after_(after), every_(every),
      program_(program), thread_([this] { Run(); })
{
}

ProgressLine::~ProgressLine() { Stop(); }

void ProgressLine::Advance(long long cases, std::uint64_t bytesDone)
{
    const std::lock_guard lock(mutex_);
    cases_ = cases;
    bytesDone_ = bytesDone;
}

void ProgressLine::Message(std::string_view message)
{
    const std::lock_guard lock(mutex_);
    ClearLocked();
    std::fwrite(message.data(), 1, message.size(), terminal_);
    std::fflush(terminal_);
}

// Only the first call goes on. stopping_ is set under the lock so that Run's wait predicate sees
// it. The lock is released before join so that Run can leave its wait.
void ProgressLine::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    const std::lock_guard lock(mutex_);
    ClearLocked();
}

void ProgressLine::Run()
{
    std::unique_lock lock(mutex_);
    auto next = start_ + after_;
    // The loop ends when stopping_ is set; a timeout returns false and draws a line. Because next
    // is timed from now, a slow write cannot cause back-to-back redraws.
    while (!wake_.wait_until(lock, next, [this] { return stopping_; })) {
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
        std::string line = ProgressText(cases_, bytesDone_, inputBytes_, elapsed.count(), program_);
        if (line.size() > width_)
            line.resize(width_);
        // Spaces cover what remains of a longer line before.
        const std::size_t length = line.size();
        if (shown_ > length)
            line.append(shown_ - length, ' ');
        // The carriage return puts the cursor back at column zero, so the new text overwrites the
        // old.
        line.insert(line.begin(), '\r');
        std::fwrite(line.data(), 1, line.size(), terminal_);
        std::fflush(terminal_);
        // shown_ records the text's length without the padding, which is already blank on screen.
        shown_ = length;
        next = std::chrono::steady_clock::now() + every_;
    }
}

void ProgressLine::ClearLocked()
{
    if (shown_ == 0)
        return;
    // Overwrites the shown characters with spaces and returns the cursor, so the next text starts
    // at column zero.
    const std::string blank = "\r" + std::string(shown_, ' ') + "\r";
    std::fwrite(blank.data(), 1, blank.size(), terminal_);
    std::fflush(terminal_);
    shown_ = 0;
}

} // namespace command
