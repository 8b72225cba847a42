// Key captions of the keyboard's and the mouse's pages: each key button's tooltip names the key
// and what it is assigned to, and the page's key information list ("device_setkeyinfo_list",
// where the page has one) shows the same pairs row by row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/assign_code.h"
#include "data/profile_records.h"

namespace devices {

class CTarvolenUSBDevice;

// Captions the current assignment of every key of `keys` that has a key button on `page`; a
// key whose assignment has no caption gets an empty tooltip and no list row. `titleKey` gives
// the language key of key k's own name (empty: none). Window thread.
void ShowKeyCaptions(CTarvolenUSBDevice& page, const std::vector<data::KeyEntry>& keys,
                     data::PageKind kind, const std::vector<std::string>& macroNames,
                     const std::function<std::string(int key)>& titleKey);

}  // namespace devices
