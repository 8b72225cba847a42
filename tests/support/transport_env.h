// Sets a variable the HID transports read (PELKA_VHID_DIR, PELKA_HID_TRANSPORTS, XDG_RUNTIME_DIR)
// for one test. The transports read the environment once, so the values are read again when the
// variable is set and again after it is restored.
#pragma once

#include <optional>
#include <string>

#include "plat/hid/transport.h"
#include "support/temp_folder.h"

namespace testing_support {

class ScopedTransportEnv {
 public:
  ScopedTransportEnv(const char* name, const char* value) {
    env_.emplace(name, value);
    plat::hid::ReloadTransportEnvironment();
  }
  ScopedTransportEnv(const char* name, const std::string& value)
      : ScopedTransportEnv(name, value.c_str()) {}
  ~ScopedTransportEnv() {
    env_.reset();
    plat::hid::ReloadTransportEnvironment();
  }
  ScopedTransportEnv(const ScopedTransportEnv&) = delete;
  ScopedTransportEnv& operator=(const ScopedTransportEnv&) = delete;

 private:
  std::optional<ScopedEnv> env_;
};

}  // namespace testing_support
