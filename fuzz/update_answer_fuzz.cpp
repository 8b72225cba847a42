// Feeds arbitrary bytes to the update answer handling as if they were the service's answer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "update/update_query.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > update::kAnswerCapacity) size = update::kAnswerCapacity;
  // The answer buffer's text ends at its first zero byte, as the query reads it.
  const char* text = reinterpret_cast<const char*>(data);
  std::string_view answer(text, strnlen(text, size));
  int32_t local = 0;
  if (size >= 4) std::memcpy(&local, data + size - 4, 4);
  for (bool hex : {true, false}) {
    update::UpdateInfo info = update::ParseUpdateAnswer(answer, static_cast<int32_t>(answer.size()),
                                                        local, hex);
    if (info.state != update::kNeedUpdate && info.state != update::kUpdateOk) __builtin_trap();
    update::ParseUpdateAnswer(answer, 0, local, hex);
    update::ParseVersionNumber(answer, hex);
  }
  return 0;
}
