#include "platform/worker_thread.h"

namespace platform {

// A POSIX thread starts with its creator's floating-point environment.
void PrepareWorkerThread() noexcept {}

}  // namespace platform
