/*
 * Stores the process's backend and attaches it to the loop core; Backend() returns it.
 */
#include "ui/backend.h"

#include "ui/message_loop_core.h"

namespace ui {

namespace {
IBackend* g_backend = nullptr;
}

void SetBackend(IBackend* backend) {
  g_backend = backend;
  LoopCore::Instance().AttachBackend(backend);
}

IBackend* Backend() { return g_backend; }

}  // namespace ui
