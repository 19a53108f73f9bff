#pragma once
// What a thread the program starts for a computation must do first.

namespace platform {

// Gives the calling thread the floating-point state the program's main
// thread has. On Windows a thread started through _beginthreadex (as
// QThread starts them) gets the x87 precision control at 53 bits, where the
// main thread and std::thread have 64: the statistics' extended-precision
// steps would then round to double on the way, and a result computed on such
// a thread would differ in its last bits from the batch command's. Elsewhere
// every thread starts with the main thread's state, and this does nothing.
void PrepareWorkerThread() noexcept;

}  // namespace platform
