/*
 * Converts macro events between their JSON form, the four-byte device record and plain structs,
 * and manages a device's macro library file together with the ".mac" files it names. MacroLibrary
 * keeps the parsed library document and the macro list side by side. Every changing operation
 * reloads the file first, changes the list, then rewrites the library so that entries keep unknown
 * members by position. Adding or importing writes the macro file before the library names it,
 * while deleting writes the library before removing the file. DeleteMacroWithFixup wraps deletion
 * with confirmations and renumbers macro key assignments.
 */
#include "data/macro_store.h"

#include <cstdio>

#include "data/json_access.h"
#include "data/profile_data.h"
#include "plat/file_util.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace data {

namespace {

constexpr size_t kMaxLibraryBytes = 1u << 20;

constexpr MacroMouseRow kMacroMouseRows[] = {
    {0x0201, 0x10, 0x01, 0x81, "mouse_key_left"},     // 0 left down
    {0x0202, 0x10, 0x01, 0x01, "mouse_key_left"},     // 1 left up
    {0x0204, 0x10, 0x02, 0x81, "mouse_key_right"},    // 2 right down
    {0x0205, 0x10, 0x02, 0x01, "mouse_key_right"},    // 3 right up
    {0x0207, 0x10, 0x04, 0x81, "mouse_key_middle"},   // 4 middle down
    {0x0208, 0x10, 0x04, 0x01, "mouse_key_middle"},   // 5 middle up
    {0x020B, 0x10, 0x10, 0x81, "mouse_key_forward"},  // 6 extra button 2 down
    {0x020C, 0x10, 0x10, 0x01, "mouse_key_forward"},  // 7 extra button 2 up
    {0x020B, 0x10, 0x08, 0x81, "mouse_key_back"},     // 8 extra button 1 down
    {0x020C, 0x10, 0x08, 0x01, "mouse_key_back"},     // 9 extra button 1 up
    {0x0200, 0x15, 0x00, 0x84, "mouse_move_to_left_text"},
    {0x0200, 0x15, 0x00, 0x04, "mouse_move_to_right_text"},
    {0x0200, 0x15, 0x00, 0x85, "mouse_move_to_up_text"},
    {0x0200, 0x15, 0x00, 0x05, "mouse_move_to_down_text"},
    {0x020A, 0x12, 0x00, 0x00, "mouse_cursor_text"},  // 14 wheel
};
// Ties the table to the 15 rows MacroMouseTable promises.
static_assert(std::size(kMacroMouseRows) == 15);

}  // namespace

// ---- events ----

MacroEvent ParseMacroEvent(const Json::Value& event) {
  MacroEvent e;
  // Only the exact text "down" marks a press; any other text, another case or an absent member
  // reads as a release.
  e.down = AsString(Member(event, "Action")) == "down";
  e.button = AsInt32(Member(event, "Button"));
  e.type = AsInt32(Member(event, "Type"));
  // AsDecimal accepts text or an integer and saturates: "250" and 250 both give 250, and "70000"
  // gives 65535.
  e.delay = AsDecimal(Member(event, "Delay"), kMaxMacroDelay);
  return e;
}

Json::Value MacroEventToJson(const MacroEvent& e, bool delayAsText) {
  Json::Value event(Json::objectValue);
  event["Action"] = e.down ? "down" : "up";
  event["Button"] = e.button;
  event["Type"] = e.type;
  // Delays above the limit are written as 65535, the same value ParseMacroEvent would read back.
  const uint32_t delay = std::min(e.delay, kMaxMacroDelay);
  if (delayAsText) {
    event["Delay"] = std::to_string(delay);
  } else {
    event["Delay"] = delay;
  }
  return event;
}

std::optional<std::vector<MacroEvent>> ParseMacroEvents(const Json::Value& document, bool strict,
                                                        int maxEvents) {
  const Json::Value& list = Member(document, "Events");
  // The count check runs before any element is inspected, so 4001 entries are refused even when
  // some are not objects and would be skipped.
  if (!list.isArray() || ArraySize(list) > maxEvents) return std::nullopt;
  std::vector<MacroEvent> events;
  events.reserve(list.size());
  for (const Json::Value& item : list) {
    if (!item.isObject()) {
      if (strict) return std::nullopt;
      continue;
    }
    events.push_back(ParseMacroEvent(item));
  }
  return events;
}

std::array<uint8_t, 4> UploadRecord(const MacroEvent& e) {
  const uint32_t delay = std::min(e.delay, kMaxMacroDelay);
  // The delay is little-endian across the first two bytes, e.g. 300 (0x012C) gives 0x2C then 0x01.
  // The type keeps seven bits so that bit 7 carries only the direction: a press of type 10 gives
  // 0x8A. The button keeps its low byte.
  return {static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
          static_cast<uint8_t>((e.type & 0x7F) | (e.down ? 0x80 : 0x00)),
          static_cast<uint8_t>(e.button)};
}

std::span<const MacroMouseRow> MacroMouseTable() { return kMacroMouseRows; }

// ---- library ----

MacroLibrary::MacroLibrary(std::string folder, std::string libraryName)
    : folder_(std::move(folder)), library_name_(std::move(libraryName)) {}

std::string MacroLibrary::LibraryPath() const { return JoinPath(folder_, library_name_); }

void MacroLibrary::ParseLibrary() {
  macros_.clear();
  const Json::Value& list = Member(document_, "MacroInfo");
  // A non-array "MacroInfo" is walked as an empty array. Array items that are not objects still
  // give an entry, with an empty name and guid.
  for (const Json::Value& item : list.isArray() ? list : Json::Value(Json::arrayValue)) {
    macros_.push_back({AsString(Member(item, "MacroName")), AsString(Member(item, "Guid"))});
  }
}

std::vector<MacroInfo> MacroLibrary::Load() {
  document_ = plat::ReadJsonFile(LibraryPath(), kMaxLibraryBytes);
  ParseLibrary();
  return macros_;
}

std::vector<std::string> MacroLibrary::Names() const {
  std::vector<std::string> names;
  for (const MacroInfo& m : macros_) names.push_back(m.name);
  return names;
}

std::string MacroLibrary::MacroPath(int index) const {
  // Both the range check and the plain-name check must pass before a path is built.
  if (index < 0 || index >= Count()) return {};
  const std::string& guid = macros_[static_cast<size_t>(index)].guid;
  if (!plat::IsPlainFileName(guid)) return {};
  return JoinPath(folder_, guid + kMacroFileSuffix);
}

bool MacroLibrary::WriteLibrary() {
  // When the loaded document is not an object, the library is rewritten from a fresh object after
  // KeepAside has kept the old bytes.
  if (!document_.isObject()) {
    KeepAside(LibraryPath());  // an unreadable library is kept next to the new one
    document_ = Json::Value(Json::objectValue);
  }
  Json::Value list(Json::arrayValue);
  const Json::Value& old = Member(document_, "MacroInfo");
  for (size_t i = 0; i < macros_.size(); ++i) {
    // Keep members of an entry that the program does not know.
    Json::Value item = Element(old, static_cast<int64_t>(i));
    if (!item.isObject()) item = Json::Value(Json::objectValue);
    item["MacroName"] = macros_[i].name;
    item["Guid"] = macros_[i].guid;
    list.append(item);
  }
  document_["MacroInfo"] = list;
  return plat::WriteJsonFile(document_, LibraryPath());
}

bool MacroLibrary::GuidTaken(const std::string& guid) const {
  for (const MacroInfo& m : macros_) {
    if (m.guid == guid) return true;
  }
  // A stem also counts as taken when its file already exists without a library entry, so a
  // leftover file's stem is not offered as free.
  return plat::FileExists(JoinPath(folder_, guid + kMacroFileSuffix));
}

std::string MacroLibrary::NewName() const {
  // Picks the smallest free number, comparing without case: with "macro_1" and "MACRO_2" present
  // it returns "macro_3". The list is finite, so the loop ends.
  for (int n = 1;; ++n) {
    std::string name = "macro_" + std::to_string(n);
    bool taken = false;
    for (const MacroInfo& m : macros_) taken = taken || EqualsNoCase(m.name, name);
    if (!taken) return name;
  }
}

std::string MacroLibrary::AddMacro() {
  // Reloads so the new entry is appended to what is on disk now. A failed write reloads again,
  // dropping the unsaved entry from macros_.
  Load();
  if (Count() >= kMaxMacros) return {};
  MacroInfo info;
  info.name = NewName();
  info.guid = UniqueTimestampName([this](const std::string& g) { return GuidTaken(g); });
  macros_.push_back(info);
  if (!WriteLibrary()) {
    Load();
    return {};
  }
  return info.name;
}

RenameResult MacroLibrary::RenameMacro(int index, const std::string& name) {
  Load();
  // Checks run in this order: index, blank name, then a case-insensitive clash with any other
  // entry. Renaming an entry to another case of its own name is therefore allowed.
  if (index < 0 || index >= Count()) return kRenameFailed;
  if (IsBlank(name)) return kRenameBlank;
  for (int i = 0; i < Count(); ++i) {
    if (i != index && EqualsNoCase(macros_[static_cast<size_t>(i)].name, name)) return kRenameTaken;
  }
  macros_[static_cast<size_t>(index)].name = name;
  return WriteLibrary() ? kRenameDone : kRenameFailed;
}

bool MacroLibrary::DeleteMacro(int index) {
  Load();
  if (index < 0 || index >= Count()) return false;
  // The path is taken before the entry is erased, because MacroPath reads macros_[index].
  const std::string path = MacroPath(index);
  macros_.erase(macros_.begin() + index);
  Json::Value& old = ObjectMember(document_, "MacroInfo");
  if (old.isArray() && index < static_cast<int>(old.size())) {
    Json::Value removed;
    old.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
  }
  if (!WriteLibrary()) return false;
  // The file is removed only after the library no longer names it; a failed remove is not
  // reported.
  if (!path.empty()) std::remove(path.c_str());
  return true;
}

bool MacroLibrary::SaveMacro(int index, const std::vector<MacroEvent>& events) {
  Load();
  const std::string path = MacroPath(index);
  // An out-of-range index gives an empty path here, which also guards the macros_[index] reads
  // below.
  if (path.empty() || events.size() > static_cast<size_t>(kMaxMacroEvents)) return false;
  // A file that cannot be read any more is kept next to the new one rather than replaced.
  if (!ParseMacroEvents(plat::ReadJsonFile(path, kMaxMacroFileBytes))) KeepAside(path);
  Json::Value document(Json::objectValue);
  document["MacroName"] = macros_[static_cast<size_t>(index)].name;
  document["Guid"] = macros_[static_cast<size_t>(index)].guid;
  document["Version"] = kMacroFileVersion;
  Json::Value& list = document["Events"] = Json::Value(Json::arrayValue);
  for (const MacroEvent& e : events) list.append(MacroEventToJson(e));
  return plat::WriteJsonFile(document, path);
}

std::optional<std::vector<MacroEvent>> MacroLibrary::LoadMacro(int index) const {
  const std::string path = MacroPath(index);
  if (path.empty()) return std::nullopt;
  // Reads the entry as currently loaded, without reloading the library, and parses the file in
  // non-strict mode.
  return ParseMacroEvents(plat::ReadJsonFile(path, kMaxMacroFileBytes));
}

int MacroLibrary::ImportMacro(const std::string& source) {
  std::optional<std::string> bytes = plat::ReadWholeFile(source, kMaxMacroFileBytes);
  // The source is validated in strict mode before the library is touched. Its bytes are copied
  // unchanged, so unknown members and formatting survive.
  if (!bytes || !ParseMacroEvents(plat::ParseJson(*bytes), /*strict=*/true)) return -1;
  Load();
  if (Count() >= kMaxMacros) return -1;
  MacroInfo info;
  info.name = NewName();
  info.guid = UniqueTimestampName([this](const std::string& g) { return GuidTaken(g); });
  // The macro file is in place before the library names it.
  if (!plat::WriteFileAtomic(JoinPath(folder_, info.guid + kMacroFileSuffix), *bytes)) return -1;
  macros_.push_back(info);
  // If the library cannot be written, the new macro file is removed again and the list is
  // reloaded.
  if (!WriteLibrary()) {
    std::remove(JoinPath(folder_, info.guid + kMacroFileSuffix).c_str());
    Load();
    return -1;
  }
  // The new macro is the last entry.
  return Count() - 1;
}

bool MacroLibrary::ExportMacro(int index, const std::string& target) const {
  const std::string path = MacroPath(index);
  if (path.empty()) return false;
  return CopyFileAtomic(path, target, kMaxMacroFileBytes);
}

// ---- deleting a macro ----

bool FixKeysForDeletedMacro(std::vector<KeyEntry>* keys, int m) {
  bool changed = false;
  for (KeyEntry& key : *keys) {
    if (!IsMacroType(key.current.type)) continue;
    // With m = 2, a key on macro 2 goes back to its default, one on macro 5 becomes 4, and one on
    // macro 1 stays. Keys of other types are not looked at.
    if (key.current.p1 == m) {
      key.current = key.defaults;
      changed = true;
    } else if (key.current.p1 > m) {
      --key.current.p1;
      changed = true;
    }
  }
  return changed;
}

MacroDeletion DeleteMacroWithFixup(MacroLibrary* library, int m,
                                   std::vector<KeyEntry>* workingTable,
                                   const std::vector<std::string>& otherProfilePaths,
                                   CBasicProfiledata* profile, const ConfirmFn& confirm) {
  MacroDeletion result;
  library->Load();
  if (m < 0 || m >= library->Count()) return result;
  // The first question is always asked; the second only when the working table has a key on macro
  // m.
  if (confirm("message_text_4") != Answer::kOk) return result;
  for (const KeyEntry& key : *workingTable) {
    if (IsMacroType(key.current.type) && key.current.p1 == m) {
      if (confirm("message_text_2") != Answer::kOk) return result;
      break;
    }
  }
  // Other profiles are rewritten first, each saved only when a key changed, and empty paths are
  // skipped. The working table and the library follow.
  for (const std::string& path : otherProfilePaths) {
    if (path.empty()) continue;
    profile->LoadSecondObject(path);
    std::vector<KeyEntry> keys = profile->GetSecondKeyList();
    if (FixKeysForDeletedMacro(&keys, m)) {
      profile->SetSecondKeyList(keys);
      profile->SaveSecondObject(path);
    }
  }
  result.workingTableChanged = FixKeysForDeletedMacro(workingTable, m);
  result.deleted = library->DeleteMacro(m);
  return result;
}

}  // namespace data
