// The answer to the outside diagnostic tool: when a peer of the program's ipc endpoint sends the
// diagnostic request message, the peer titled "VuzoVuze" (if one is connected) gets a 1024-byte
// data block of type 5 naming the program's constants and the device kinds it selects among.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "plat/ipc/block.h"

namespace plat::ipc {
class Server;
}

namespace shell {

inline constexpr char kDiagnosticRequestMessage[] = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
inline constexpr char kDiagnosticWindowTitle[] = "VuzoVuze";
inline constexpr uint32_t kDiagnosticDataType = 5;
inline constexpr uint32_t kDiagnosticTimeoutMs = 1500;

// The record: little-endian int32 values, zero after the last one.
//   0: 2, 0, 3, 2 (the program's constants)
//  16: the number of device options
//  20: per option, in table order: vendor ID, product ID, device type (12 bytes each)
inline constexpr size_t kDiagnosticRecordSize = 1024;
inline constexpr size_t kDiagnosticOptionCountOffset = 16;
inline constexpr size_t kDiagnosticOptionsOffset = 20;
using DiagnosticRecord = std::array<uint8_t, kDiagnosticRecordSize>;

DiagnosticRecord BuildDiagnosticRecord();

// True when `message` is the request and the diagnostic peer was found and sent the record.
// Runs on any thread (the record comes from constant tables).
bool AnswerDiagnosticRequest(plat::ipc::Server& server, const plat::ipc::Message& message);

}  // namespace shell
