/*
 * Keeps editable copies of the built-in interface and option tables, so that an override file can
 * change vendor and product IDs in the copies. FromEnvironment builds the copies and applies the
 * file named by PELKA_CATALOGUE. Lookups then read the edited copies by index or by a key match.
 */
#include "app/catalogue.h"

#include <cstdlib>

#include "plat/debug_log.h"
#include "plat/json_file.h"

namespace app {
namespace {

// Reads {"row", "vid", "pid"}; false when a field is missing or out of range.
bool ReadIdEntry(const Json::Value& entry, size_t rowCount, int* row, uint16_t* vid,
                 uint16_t* pid) {
  if (!entry.isObject()) return false;
  const Json::Value& r = plat::JsonMember(entry, "row");
  const Json::Value& v = plat::JsonMember(entry, "vid");
  const Json::Value& p = plat::JsonMember(entry, "pid");
  // Every field must be integral. Otherwise the entry is rejected and the caller skips it.
  if (!r.isIntegral() || !v.isIntegral() || !p.isIntegral()) return false;
  const int rowValue = plat::JsonInt(r, -1);
  const int vidValue = plat::JsonInt(v, -1);
  const int pidValue = plat::JsonInt(p, -1);
  // The row must index an existing entry: in a 5-row table, row 5 fails.
  if (rowValue < 0 || static_cast<size_t>(rowValue) >= rowCount) return false;
  // IDs must fit 16 bits. For example, vid 70000 rejects the whole entry.
  if (vidValue < 0 || vidValue > 0xFFFF || pidValue < 0 || pidValue > 0xFFFF) return false;
  *row = rowValue;
  *vid = static_cast<uint16_t>(vidValue);
  *pid = static_cast<uint16_t>(pidValue);
  return true;
}

}  // namespace

Catalogue::Catalogue() {
  auto rows = device::InterfaceCatalogue();
  interfaces_.assign(rows.begin(), rows.end());
  auto options = device::OptionTable();
  options_.assign(options.begin(), options.end());
}

int Catalogue::ApplyOverride(const std::string& path) {
  const Json::Value doc = plat::ReadJsonFile(path);
  // A file that is unreadable or not a JSON object changes nothing and returns 0.
  if (!doc.isObject()) return 0;
  int changed = 0;
  const Json::Value& rows = plat::JsonMember(doc, "interfaces");
  // The isArray test makes a missing or non-array "interfaces" skip the loop.
  for (Json::ArrayIndex i = 0; rows.isArray() && i < rows.size(); ++i) {
    int row = 0;
    uint16_t vid = 0;
    uint16_t pid = 0;
    if (!ReadIdEntry(plat::JsonElement(rows, i), interfaces_.size(), &row, &vid, &pid)) continue;
    interfaces_[row].vendorId = vid;
    interfaces_[row].productId = pid;
    // A row named twice is overwritten by the later entry and counted twice. The result therefore
    // counts applied entries, not distinct rows.
    ++changed;
  }
  const Json::Value& options = plat::JsonMember(doc, "options");
  for (Json::ArrayIndex i = 0; options.isArray() && i < options.size(); ++i) {
    int row = 0;
    uint16_t vid = 0;
    uint16_t pid = 0;
    if (!ReadIdEntry(plat::JsonElement(options, i), options_.size(), &row, &vid, &pid)) continue;
    options_[row].vendorId = vid;
    options_[row].productId = pid;
    ++changed;
  }
  return changed;
}

Catalogue Catalogue::FromEnvironment() {
  Catalogue catalogue;
  const char* path = std::getenv("PELKA_CATALOGUE");
  // An unset or empty variable leaves the built-in IDs, and nothing is logged.
  if (path != nullptr && *path != '\0') {
    int changed = catalogue.ApplyOverride(path);
    plat::DebugLog("catalogue override %s: %d rows\n", path, changed);
  }
  return catalogue;
}

const device::DeviceSlot* Catalogue::Row(int index) const {
  // Out-of-range indices, negative ones included, give nullptr instead of a pointer into the
  // table.
  if (index < 0 || static_cast<size_t>(index) >= interfaces_.size()) return nullptr;
  return &interfaces_[index];
}

const device::DeviceOptionEntry* Catalogue::Option(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= options_.size()) return nullptr;
  return &options_[index];
}

int Catalogue::FindRow(uint16_t vendorId, uint16_t productId, uint16_t type, uint16_t role) const {
  return device::FindCatalogueRow(interfaces_, vendorId, productId, type, role);
}

int Catalogue::FindOption(uint32_t vendorId, uint32_t productId, uint32_t type,
                          uint32_t subKey) const {
  // A linear scan where the first match wins. If an override makes two rows equal, the lower index
  // is returned. -1 means no match.
  for (size_t i = 0; i < options_.size(); ++i) {
    const auto& o = options_[i];
    if (o.vendorId == vendorId && o.productId == productId && o.type == type &&
        o.subKey == subKey) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace app
