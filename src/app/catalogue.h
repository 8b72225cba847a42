// The catalogue the program runs with: the built-in interface and option rows, optionally with
// vendor and product IDs entered from a file named by $PELKA_CATALOGUE (for kinds whose rows carry
// the IDs 0, and for tests). The page table is always the built-in one.
//
// Override file (JSON): {"interfaces": [{"row": 2, "vid": 12815, "pid": 20566}, ...],
//                         "options": [{"row": 0, "vid": ..., "pid": ...}]}
// Rows outside the tables, and entries that are not objects with integer IDs in 0..65535, are
// ignored; the rest of the file still applies.
#pragma once

#include <string>
#include <vector>

#include "device/device_catalogue.h"

namespace app {

class Catalogue {
 public:
  // The built-in tables.
  Catalogue();
  // Applies an override document; returns the number of rows changed.
  int ApplyOverride(const std::string& path);
  // The built-in tables plus $PELKA_CATALOGUE when set.
  static Catalogue FromEnvironment();

  const std::vector<device::DeviceSlot>& Interfaces() const { return interfaces_; }
  const std::vector<device::DeviceOptionEntry>& Options() const { return options_; }
  const device::DeviceSlot* Row(int index) const;
  const device::DeviceOptionEntry* Option(int index) const;
  // First row / option row with all keys equal, or -1.
  int FindRow(uint16_t vendorId, uint16_t productId, uint16_t type, uint16_t role) const;
  int FindOption(uint32_t vendorId, uint32_t productId, uint32_t type, uint32_t subKey) const;

 private:
  std::vector<device::DeviceSlot> interfaces_;
  std::vector<device::DeviceOptionEntry> options_;
};

}  // namespace app
