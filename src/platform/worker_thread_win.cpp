#include "platform/worker_thread.h"

#include <float.h>

namespace platform {

// _fpreset puts the C runtime's start-up state back: MinGW-w64's has the x87
// precision at 64 bits, as the main thread has it.
void PrepareWorkerThread() noexcept { _fpreset(); }

}  // namespace platform
