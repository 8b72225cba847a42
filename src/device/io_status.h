// Why a transfer or a command ended, kept next to the numeric result codes: a 0 from a command
// may mean that the device stayed silent, that its answer was unusable, that the caller was
// woken, or that the device went away, and the program reacts to each differently.
#pragma once

#include <cstdint>

namespace device {

enum class IoStatus : uint8_t {
  kDone,      // the transfer or command completed and the device accepted it
  kNoReply,   // nothing came back within the time-out (or the wireless device is silent)
  kBadReply,  // an answer came but is unusable: error status, a foreign echo
  kWoken,     // the caller was woken (worker stopping, a newer request) before it completed
  kGone,      // the interface is closed or the channel not open: the device went away
  kFailed,    // refused before any I/O (suspended, bad argument) or an I/O error
};

// A short English name for logs and test output.
const char* IoStatusName(IoStatus status);

}  // namespace device
