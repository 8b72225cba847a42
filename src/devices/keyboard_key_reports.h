// The keyboard's own key presses, for the lighting modes that light from them (8 and 10 reactive
// keys, 9 and 16 ripples, 44 wipes).
//
// Where the presses come from. Beside its command and event collections the keyboard's interface
// carries a standard keyboard collection (generic desktop page, usage 6) whose input reports list
// the keys held: modifier bits and up to six key usages. Those reports are read here. Every
// reader of the node gets its own copy (hidraw, and vhid alike), so the system's keyboard driver
// still types as before. This gives exactly the keys of this keyboard, whether or not our window
// has the focus, and nothing typed on another keyboard; the program's key capture would see every
// keyboard and only while our window is focused, so it is not used for lighting. The reports are
// read only while the keyboard shows one of these modes, and only usages are kept, never text.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "data/profile_records.h"
#include "device/hid_interface.h"
#include "plat/worker.h"

namespace devices {

// The modes whose effect is driven by key presses.
bool IsKeyPressLightMode(int mode);

struct KeyChange {
  uint8_t usage = 0;  // keyboard page (0x07)
  bool down = false;
  bool operator==(const KeyChange&) const = default;
};

// Turns the held-key lists of successive reports into presses and releases.
class HeldKeys {
 public:
  // `held`: the keyboard-page usages one report lists. A report in the rollover state (usages
  // 1-3, "too many keys") changes nothing. Releases come first, then presses, each in usage order.
  std::vector<KeyChange> Update(std::span<const uint16_t> held);
  // Everything released (the device went away): the releases of what was held.
  std::vector<KeyChange> ReleaseAll();

 private:
  std::bitset<256> held_;
};

// The logical key position (0-169) of the key that sends `usage`: the position whose current
// assignment in `keys` is that keyboard key (a remapped key sends its new usage), else the
// position whose factory code it is, when `keys` does not list that position. -1 when no key
// sends it.
int KeyPositionOfUsage(uint8_t usage, const std::vector<data::KeyEntry>& keys);

// Reads the keyboard collection of one device node on a worker thread and hands every press and
// release to `sink` (on that thread). Start and Stop run on the window thread; a read in progress
// is woken by the interface's cancel event, so Stop never waits for a key.
class CKeyReportReader {
 public:
  using Sink = std::function<void(const KeyChange&)>;

  CKeyReportReader() = default;
  ~CKeyReportReader();
  CKeyReportReader(const CKeyReportReader&) = delete;
  CKeyReportReader& operator=(const CKeyReportReader&) = delete;

  // Reads the keyboard collection on the node of `commandPath` (the command interface in use).
  // A running reader on another node is stopped first; on the same node it keeps running.
  void Start(const std::string& commandPath, Sink sink);
  void Stop();
  bool Running() const { return worker_.Running(); }
  // Whether the keyboard collection is open (tests wait for it before pressing keys).
  bool Open() const;
  // Reports read since the start.
  uint32_t ReportsRead() const;

 private:
  void Run(plat::Worker::StartBlock& block);
  // Opens the node's collection with the keyboard usage; false when there is none (yet).
  bool OpenKeyCollection();
  void Deliver(const std::vector<KeyChange>& changes);

  device::HidInterface hid_;
  plat::Worker worker_;
  std::string commandPath_;
  Sink sink_;
  HeldKeys held_;
  mutable std::mutex stateLock_;
  bool open_ = false;
  uint32_t reports_ = 0;
};

}  // namespace devices
