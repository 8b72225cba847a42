// The macro library of one device ("macro.config": the macros in order, each a name and a file
// stem) and the macro files (stem + ".mac") with their events.
#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "data/profile_records.h"
#include "data/store_util.h"

namespace data {

class CBasicProfiledata;

inline constexpr char kMacroLibraryFileName[] = "macro.config";
// Library read by the headset and mousepad pages; nothing writes it.
inline constexpr char kReadOnlyMacroLibraryFileName[] = "vorna_macro.config";
inline constexpr char kMacroFileSuffix[] = ".mac";
inline constexpr int kMaxMacros = 50;
inline constexpr int kMaxMacroEvents = 4000;
inline constexpr int kMacroFileVersion = 64;
inline constexpr uint32_t kMaxMacroDelay = 65535;
// Macro files larger than this are not read.
inline constexpr size_t kMaxMacroFileBytes = 2u << 20;

// Event types.
enum MacroEventType {
  kEventMouseButton = 1,
  kEventMoveX = 4,  // "down" = to the left, "up" = to the right
  kEventMoveY = 5,  // "down" = upwards, "up" = downwards
  kEventModifier = 9,
  kEventKey = 10,
};

// One macro event: {"Action": "down"/"up", "Button", "Type", "Delay": decimal text}.
struct MacroEvent {
  bool down = false;
  int button = 0;
  int type = 0;
  uint32_t delay = 0;  // milliseconds after the event, 0..65535
  bool operator==(const MacroEvent&) const = default;
};

// Reads one event object (absent members read 0 / "up"; "Delay" as text or integer).
MacroEvent ParseMacroEvent(const Json::Value& event);
// The event object with "Delay" as decimal text (macro files) or as an integer (recoil files).
Json::Value MacroEventToJson(const MacroEvent& event, bool delayAsText = true);
// Events of a macro or recoil document: nothing when the document is not an object with an
// "Events" array, or holds more than maxEvents events. Elements that are not objects are
// skipped unless `strict`, when they make the document invalid.
std::optional<std::vector<MacroEvent>> ParseMacroEvents(const Json::Value& document,
                                                        bool strict = false,
                                                        int maxEvents = kMaxMacroEvents);

// The four bytes sent to the device for one event: delay low, delay high,
// type with bit 7 set for "down", button.
std::array<uint8_t, 4> UploadRecord(const MacroEvent& event);

// Rows of the macro mouse table: mouse message, type, p1 (button bit), p2 (event type, bit 7
// for "down"), name key.
struct MacroMouseRow {
  uint16_t message;
  uint8_t type;
  uint8_t p1;
  uint8_t p2;
  const char* name;
};
std::span<const MacroMouseRow> MacroMouseTable();  // 15 rows

struct MacroInfo {
  std::string name;  // UTF-8 display name
  std::string guid;  // file stem
  bool operator==(const MacroInfo&) const = default;
};

class MacroLibrary {
 public:
  explicit MacroLibrary(std::string folder, std::string libraryName = kMacroLibraryFileName);

  // Reads the library file and returns the macros in order.
  std::vector<MacroInfo> Load();
  const std::vector<MacroInfo>& macros() const { return macros_; }
  int Count() const { return static_cast<int>(macros_.size()); }
  std::vector<std::string> Names() const;
  // Macro file of entry index; empty outside the list or for a stem that is not a plain name.
  std::string MacroPath(int index) const;

  // Each operation re-reads the library first and writes it when it changes it.
  // New macro "macro_" + n; its name, or "" when the library holds 50 macros.
  std::string AddMacro();
  RenameResult RenameMacro(int index, const std::string& name);
  // Removes entry index and its file (callers run the assignment fix-up first).
  bool DeleteMacro(int index);
  // Writes the macro file of entry index; refused above 4000 events.
  bool SaveMacro(int index, const std::vector<MacroEvent>& events);
  // The events of entry index; nothing when its file is missing, unreadable, oversized or holds
  // more than 4000 events.
  std::optional<std::vector<MacroEvent>> LoadMacro(int index) const;
  // Adds a macro whose file is a byte copy of source. The new index, or -1 when source is not a
  // macro file (an object with an "Events" array of at most 4000 events) or the library is full.
  int ImportMacro(const std::string& source);
  bool ExportMacro(int index, const std::string& target) const;

  std::string LibraryPath() const;

 private:
  bool WriteLibrary();
  bool GuidTaken(const std::string& guid) const;
  std::string NewName() const;
  void ParseLibrary();

  std::string folder_;
  std::string library_name_;
  Json::Value document_;
  std::vector<MacroInfo> macros_;
};

// The user's answer to a confirmation.
enum class Answer { kOk, kCancel };
// Asks a question given by its language key ("message_text_4", "message_text_2").
using ConfirmFn = std::function<Answer(const std::string& messageKey)>;

// After deleting macro m: keys assigned to m fall back to their default assignment, keys assigned
// to a later macro move down by one. True when anything changed.
bool FixKeysForDeletedMacro(std::vector<KeyEntry>* keys, int m);

struct MacroDeletion {
  bool deleted = false;              // the macro and its file are gone
  bool workingTableChanged = false;  // give the working key table back to the device
};

// Deletes macro m after the user's confirmations, renumbering the macro assignments of every
// other profile (otherProfilePaths, loaded through `profile` as its second object) and of the
// working key table. Nothing changes unless every question is answered OK.
MacroDeletion DeleteMacroWithFixup(MacroLibrary* library, int m,
                                   std::vector<KeyEntry>* workingTable,
                                   const std::vector<std::string>& otherProfilePaths,
                                   CBasicProfiledata* profile, const ConfirmFn& confirm);

}  // namespace data
