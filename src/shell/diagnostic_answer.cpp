/*
 * Answers the diagnostic request by packing fixed constants and the device option table into a
 * 1024-byte record and sending it to the peer found by the diagnostic window title. The record is
 * rebuilt from the tables on every request.
 */
#include "shell/diagnostic_answer.h"

#include <algorithm>
#include <vector>

#include "device/device_catalogue.h"
#include "plat/debug_log.h"
#include "plat/ipc/server.h"

namespace shell {

namespace {

constexpr std::array<int32_t, 4> kProgramConstants = {2, 0, 3, 2};

}  // namespace

DiagnosticRecord BuildDiagnosticRecord() {
  std::vector<int32_t> values(kProgramConstants.begin(), kProgramConstants.end());
  const auto options = device::OptionTable();
  // After the four constants, the count comes at byte 16, followed by three values per option.
  values.push_back(static_cast<int32_t>(options.size()));
  for (const device::DeviceOptionEntry& option : options) {
    values.push_back(static_cast<int32_t>(option.vendorId));
    values.push_back(static_cast<int32_t>(option.productId));
    values.push_back(static_cast<int32_t>(option.type));
  }
  const std::vector<uint8_t> packed = plat::ipc::PackInt32(values.data(), values.size());
  DiagnosticRecord record{};
  // The record is zero-filled first and the packed bytes are cut at 1024. Each option takes 12
  // bytes after the 20-byte header, so only the first 83 options fit whole.
  std::copy_n(packed.begin(), std::min(packed.size(), record.size()), record.begin());
  return record;
}

bool AnswerDiagnosticRequest(plat::ipc::Server& server, const plat::ipc::Message& message) {
  // Other messages are rejected before any peer lookup, so the caller can try other handlers.
  if (message.name != kDiagnosticRequestMessage) return false;
  const plat::ipc::PeerId peer = server.FindPeer("", kDiagnosticWindowTitle);
  if (peer == plat::ipc::kNoPeer) {
    plat::DebugLog("diagnostic request: no \"%s\" peer connected", kDiagnosticWindowTitle);
    return false;
  }
  const DiagnosticRecord record = BuildDiagnosticRecord();
  // The result is the send's own result; a failed or timed-out send returns false.
  return server.SendData(peer, kDiagnosticDataType, record.data(), record.size(),
                         kDiagnosticTimeoutMs);
}

}  // namespace shell
