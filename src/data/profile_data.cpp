/*
 * Maps one device's part of a profile file to fixed records and back. A profile file holds a
 * "Device" array. The element at slot_index_ is loaded into current_object_, or into
 * second_object_ when another profile is edited, and is taken from the default file when missing.
 * Getters read a group into a record and cache it in a member, while setters update the cache and
 * the object in memory. Nothing reaches disk until SaveCurrentObject or SaveSecondObject stores
 * the object back into its slot, directly or through the write queue; the keyboard, mouse and
 * headset classes add their own groups.
 */
#include "data/profile_data.h"

#include "plat/json_write_queue.h"

#include "data/json_access.h"
#include "data/light_data.h"
#include "data/store_util.h"
#include "plat/json_file.h"
#include "plat/json_write_queue.h"

namespace data {

namespace {

// Only the low byte of the saturated integer is kept, so 256 reads as 0.
uint8_t Byte(const Json::Value& group, const char* key) {
  return static_cast<uint8_t>(AsInt64(Member(group, key)));
}

// Any non-zero number or true gives 1 (5 gives 1); strings and absent members give 0.
uint8_t Flag(const Json::Value& group, const char* key) {
  return AsBool(Member(group, key)) ? 1 : 0;
}

// Byte 0 is the lowest: for 0x11223344, index 1 gives 0x33.
uint8_t ByteOf(uint32_t word, int index) { return static_cast<uint8_t>(word >> (8 * index)); }

// The slot of a device array, or -1 when the index cannot name one.
bool ValidSlot(int slot) { return slot >= 0 && slot < 256; }

}  // namespace

// ---- packed words ----

LightInfoWords PackLightInfo(const LightInfoRecord& r) {
  // Each field fills one byte, lowest first. The fourth is widened to uint32_t before the shift by
  // 24, so a value of 128 or more lands in bit 31 of an unsigned word rather than a promoted int.
  // Example: SelectItem 3, Light 100, Speed 2 and Fx 1 give w1 = 0x01026403. w4 uses only its low
  // two bytes.
  LightInfoWords w;
  w.w1 = r.SelectItem | (r.Light << 8) | (r.Speed << 16) | (uint32_t{r.Fx} << 24);
  w.w2 = r.MultiColor | (r.Red << 8) | (r.Green << 16) | (uint32_t{r.Blue} << 24);
  w.w3 = r.Unstored[0] | (r.Unstored[1] << 8) | (r.Unstored[2] << 16) |
         (uint32_t{r.ZZCCLedMode} << 24);
  w.w4 = r.CustomGroup | (r.OldLedmode << 8);
  return w;
}

// Inverse of PackLightInfo for the bytes it packs; the upper two bytes of w4 are ignored.
LightInfoRecord UnpackLightInfo(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  LightInfoRecord r;
  r.SelectItem = ByteOf(w1, 0);
  r.Light = ByteOf(w1, 1);
  r.Speed = ByteOf(w1, 2);
  r.Fx = ByteOf(w1, 3);
  r.MultiColor = ByteOf(w2, 0);
  r.Red = ByteOf(w2, 1);
  r.Green = ByteOf(w2, 2);
  r.Blue = ByteOf(w2, 3);
  r.Unstored[0] = ByteOf(w3, 0);
  r.Unstored[1] = ByteOf(w3, 1);
  r.Unstored[2] = ByteOf(w3, 2);
  r.ZZCCLedMode = ByteOf(w3, 3);
  r.CustomGroup = ByteOf(w4, 0);
  r.OldLedmode = ByteOf(w4, 1);
  return r;
}

AudioLightWords PackAudioLight(const AudioLightRecord& r) {
  AudioLightWords w;
  w.w1 = r.AudioMode | (r.BkColorR << 8) | (r.BkColorG << 16) | (uint32_t{r.BkColorB} << 24);
  w.w2 = r.FgColorR | (r.FgColorG << 8) | (r.FgColorB << 16) | (uint32_t{r.SevenColorFlags} << 24);
  // The colour-type flag travels as its own byte, not inside a word.
  w.flags = r.ColorTypeFlags;
  return w;
}

AudioLightRecord UnpackAudioLight(uint32_t w1, uint32_t w2, uint8_t flags) {
  AudioLightRecord r;
  r.AudioMode = ByteOf(w1, 0);
  r.BkColorR = ByteOf(w1, 1);
  r.BkColorG = ByteOf(w1, 2);
  r.BkColorB = ByteOf(w1, 3);
  r.FgColorR = ByteOf(w2, 0);
  r.FgColorG = ByteOf(w2, 1);
  r.FgColorB = ByteOf(w2, 2);
  r.SevenColorFlags = ByteOf(w2, 3);
  r.ColorTypeFlags = flags;
  return r;
}

// ---- files ----

bool CBasicProfiledata::SaveCurrentObject() {
  // Stores into the profile file's own path; the second object goes to a path the caller gives.
  return StoreDeviceObject(current_object_, profile_file_path_);
}

Json::Value CBasicProfiledata::ReadDocument(const std::string& path) {
  // With a write queue set, reads go through it; otherwise they go straight to disk with the same
  // size limit.
  return write_queue_ ? write_queue_->Read(path, kMaxProfileBytes)
                      : plat::ReadJsonFile(path, kMaxProfileBytes);
}

bool CBasicProfiledata::StoreDeviceObject(const Json::Value& value, const std::string& path) {
  // Refused for an empty path or a slot outside 0..255, since the slot becomes an array index
  // below.
  if (path.empty() || !ValidSlot(slot_index_)) return false;
  if (write_queue_) {
    // The file is read, changed and written on the queue's thread; a newer store of the same
    // device replaces one still waiting.
    const int slot = slot_index_;
    // The lambda captures copies of the value, the slot and the path because it runs later on the
    // queue's thread, so it does not see later changes to this object. True is returned once the
    // update is queued, so a failed write is not reported to the caller.
    write_queue_->Update(path, slot, [value, slot, path](Json::Value& document) {
      if (!document.isObject()) {
        KeepAside(path);  // no effect on a missing or empty file
        document = Json::Value(Json::objectValue);
      }
      // Only the element at the slot is replaced; other devices and other top-level members stay.
      // A shorter array grows with nulls: slot 3 in a one-element array gives four elements, with
      // elements 1 and 2 null.
      Json::Value& devices = ObjectMember(document, "Device");
      ArrayElement(devices, static_cast<Json::ArrayIndex>(slot)) = value;
    });
    return true;
  }
  // Without a queue the same read-change-write runs here. ObjectMember below turns a non-object
  // document into an object after KeepAside has kept its bytes.
  Json::Value document = ReadDocument(path);
  if (!document.isObject()) KeepAside(path);  // no effect on a missing or empty file
  Json::Value& devices = ObjectMember(document, "Device");
  ArrayElement(devices, static_cast<Json::ArrayIndex>(slot_index_)) = value;
  return WriteDocument(document, path);
}

bool CBasicProfiledata::SaveSecondObject(const std::string& path) {
  return StoreDeviceObject(second_object_, path);
}

bool CBasicProfiledata::WriteDocument(const Json::Value& value, const std::string& path) {
  if (write_queue_) {
    // Queued writes report success at once.
    write_queue_->Write(path, value);
    return true;
  }
  return plat::WriteJsonFile(value, path);
}

void CBasicProfiledata::SetProfileFilePath(const std::string& path) {
  // An empty path keeps the previous one.
  if (!path.empty()) profile_file_path_ = path;
}

void CBasicProfiledata::SetDefaultFilePath(const std::string& path) {
  if (!path.empty()) default_file_path_ = path;
}

Json::Value CBasicProfiledata::LoadObjectInto(const std::string& path, Json::Value* target) {
  Json::Value document = ReadDocument(path);
  *target = Element(Member(document, "Device"), slot_index_);
  // When found, the element is copied into the target and returned. Any non-null value counts,
  // even a non-object.
  if (!target->isNull()) return *target;

  // The file is missing, unreadable or lacks this device: take the device from the default file
  // and write it into the file, keeping whatever else the file holds.
  Json::Value defaults = plat::ReadJsonFile(default_file_path_, kMaxProfileBytes);
  *target = Element(Member(defaults, "Device"), slot_index_);
  // Nothing is written when the default file lacks the device too, the slot is outside 0..255 or
  // no path is given. The target then holds whatever the default read gave, possibly null.
  if (target->isNull() || !ValidSlot(slot_index_) || path.empty()) return *target;
  if (!document.isObject()) {
    KeepAside(path);  // unreadable or not a profile: keep the old bytes next to the new file
    document = Json::Value(Json::objectValue);
  }
  Json::Value& devices = ObjectMember(document, "Device");
  ArrayElement(devices, static_cast<Json::ArrayIndex>(slot_index_)) = *target;
  // The write result is not checked; the loaded object is returned either way.
  WriteDocument(document, path);
  return *target;
}

Json::Value CBasicProfiledata::LoadDeviceObject(const std::string& path) {
  return LoadObjectInto(path, &current_object_);
}

Json::Value CBasicProfiledata::LoadSecondObject(const std::string& path) {
  return LoadObjectInto(path, &second_object_);
}

Json::Value& CBasicProfiledata::WritableCurrent() {
  // A null or non-object current object is replaced by an empty object so setters can add groups;
  // getters use current_object_ as it is.
  if (!current_object_.isObject()) current_object_ = Json::Value(Json::objectValue);
  return current_object_;
}

// ---- light settings ----

LightInfoRecord CBasicProfiledata::GetLightInfo() {
  const Json::Value& group = Member(current_object_, "LightInfo");
  // Without a "LightInfo" object, the fallback record is both cached and returned.
  if (!group.isObject()) {
    light_record_ = fallback_light_record_;
    return fallback_light_record_;
  }
  // The Unstored bytes are not read from the file, so they keep the record's default.
  LightInfoRecord r;
  r.SelectItem = Byte(group, "SelectItem");
  r.Light = Byte(group, "Light");
  r.Speed = Byte(group, "Speed");
  r.Fx = Byte(group, "Fx");
  r.MultiColor = Flag(group, "MultiColor");
  r.Red = Byte(group, "Red");
  r.Green = Byte(group, "Green");
  r.Blue = Byte(group, "Blue");
  r.ZZCCLedMode = Byte(group, "ZZCCLedMode");
  r.CustomGroup = Byte(group, "CustomGroup");
  r.OldLedmode = Byte(group, "OldLedmode");
  light_record_ = r;
  return r;
}

void CBasicProfiledata::SetLightInfo(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4) {
  SetLightInfo(UnpackLightInfo(w1, w2, w3, w4));
}

void CBasicProfiledata::SetLightInfo(const LightInfoRecord& r) {
  // The whole group is replaced, so members not listed here are dropped. The Unstored bytes are
  // kept only in light_record_.
  light_record_ = r;
  Json::Value group(Json::objectValue);
  group["SelectItem"] = r.SelectItem;
  group["Light"] = r.Light;
  group["Speed"] = r.Speed;
  group["Fx"] = r.Fx;
  group["MultiColor"] = r.MultiColor ? 1 : 0;
  group["Red"] = r.Red;
  group["Green"] = r.Green;
  group["Blue"] = r.Blue;
  group["ZZCCLedMode"] = r.ZZCCLedMode;
  group["CustomGroup"] = r.CustomGroup;
  group["OldLedmode"] = r.OldLedmode;
  WritableCurrent()["LightInfo"] = group;
}

AudioLightRecord CBasicProfiledata::GetAudioLightInfo() {
  const Json::Value& group = Member(current_object_, "AudioLightInfo");
  AudioLightRecord r;
  // A missing group gives a default record, which is still cached.
  if (group.isObject()) {
    r.AudioMode = Byte(group, "AudioMode");
    r.BkColorR = Byte(group, "BkColorR");
    r.BkColorG = Byte(group, "BkColorG");
    r.BkColorB = Byte(group, "BkColorB");
    r.FgColorR = Byte(group, "FgColorR");
    r.FgColorG = Byte(group, "FgColorG");
    r.FgColorB = Byte(group, "FgColorB");
    // The record's SevenColorFlags lives under the key "7ColorFlags" and is read as 0 or 1.
    r.SevenColorFlags = Flag(group, "7ColorFlags");
    r.ColorTypeFlags = Flag(group, "ColorTypeFlags");
  }
  audio_light_record_ = r;
  return r;
}

void CBasicProfiledata::SetAudioLightInfo(uint32_t w1, uint32_t w2, uint8_t flags) {
  SetAudioLightInfo(UnpackAudioLight(w1, w2, flags));
}

void CBasicProfiledata::SetAudioLightInfo(const AudioLightRecord& r) {
  audio_light_record_ = r;
  Json::Value group(Json::objectValue);
  group["AudioMode"] = r.AudioMode;
  group["BkColorR"] = r.BkColorR;
  group["BkColorG"] = r.BkColorG;
  group["BkColorB"] = r.BkColorB;
  group["FgColorR"] = r.FgColorR;
  group["FgColorG"] = r.FgColorG;
  group["FgColorB"] = r.FgColorB;
  group["7ColorFlags"] = r.SevenColorFlags ? 1 : 0;
  group["ColorTypeFlags"] = r.ColorTypeFlags ? 1 : 0;
  WritableCurrent()["AudioLightInfo"] = group;
}

std::vector<LedEffectRecord> CBasicProfiledata::GetLightList() {
  const Json::Value& list = Member(current_object_, "LightList");
  std::vector<LedEffectRecord> records;
  // At most 1024 items are read. Null elements give a default record; any other element, even a
  // non-object, sets present to 1, with absent members read as zeros.
  const int64_t count = std::min<int64_t>(ArraySize(list), 1024);
  for (int64_t i = 0; i < count; ++i) {
    const Json::Value& item = Element(list, i);
    LedEffectRecord r;
    if (!item.isNull()) {
      r.LEDREGMode = Byte(item, "LEDREGMode");
      r.LEDBrightness = Byte(item, "LEDBrightness");
      r.LEDSpeed = Byte(item, "LEDSpeed");
      r.LEDDirection = Flag(item, "LEDDirection");
      r.LEDMultiColor = Flag(item, "LEDMultiColor");
      r.red = Byte(item, "red");
      r.green = Byte(item, "green");
      r.blue = Byte(item, "blue");
      r.present = 1;
    }
    records.push_back(r);
  }
  light_list_ = records;
  return records;
}

Json::Value CBasicProfiledata::LoadLightConfig(const std::string& path) {
  // The folder is kept so that GetCustomEffect looks for the ".light" files next to the config.
  light_config_ = plat::ReadJsonFile(path, kMaxLightFileBytes);
  light_config_folder_ = FolderOf(path);
  return light_config_;
}

std::vector<EffectStepRecord> CBasicProfiledata::GetCustomEffect() {
  // Before any config is loaded, the last steps read are returned unchanged.
  if (light_config_.isNull()) return custom_effect_steps_;
  const Json::Value& entry =
      Element(Element(Member(light_config_, "LightInfo"), slot_index_), light_record_.SelectItem);
  std::optional<std::vector<EffectStepRecord>> steps =
      ReadEffectFile(light_config_folder_, AsString(Member(entry, "Guid")));
  if (steps) custom_effect_steps_ = *steps;
  return custom_effect_steps_;
}

// ---- key list ----

std::vector<KeyEntry> CBasicProfiledata::ReadKeyList(const Json::Value& object,
                                                     std::vector<KeyEntry>* keep) {
  // Each entry's index and defaultIndex are its position in the list. At most kMaxKeyEntries
  // entries are read, and the result is also copied into *keep.
  const Json::Value& list = Member(object, "KeyList");
  std::vector<KeyEntry> keys;
  const int64_t count = std::min<int64_t>(ArraySize(list), kMaxKeyEntries);
  for (int64_t i = 0; i < count; ++i) {
    const Json::Value& item = Element(list, i);
    KeyEntry entry;
    entry.index = static_cast<uint16_t>(i);
    entry.defaultIndex = static_cast<uint16_t>(i);
    entry.current = Unpack(AsInt64(Member(item, "Assignment")));
    entry.defaults = Unpack(AsInt64(Member(item, "DefaultAssignment")));
    keys.push_back(entry);
  }
  *keep = keys;
  return keys;
}

void CBasicProfiledata::WriteKeyList(const std::vector<KeyEntry>& keys, Json::Value* object) {
  if (!object->isObject()) *object = Json::Value(Json::objectValue);
  // Only "Assignment" is written for each item, so "DefaultAssignment" and any other members stay,
  // and items beyond keys.size() are left untouched. ArrayElement turns a non-array "KeyList" into
  // an array first.
  Json::Value& list = ObjectMember(*object, "KeyList");
  const size_t count = std::min<size_t>(keys.size(), kMaxKeyEntries);
  for (size_t i = 0; i < count; ++i) {
    Json::Value& item = ArrayElement(list, static_cast<Json::ArrayIndex>(i));
    ObjectMember(item, "Assignment") = Pack(keys[i].current);
  }
}

std::vector<KeyEntry> CBasicProfiledata::GetKeyList() {
  return ReadKeyList(current_object_, &current_key_list_);
}

std::vector<KeyEntry> CBasicProfiledata::GetSecondKeyList() {
  return ReadKeyList(second_object_, &second_key_list_);
}

void CBasicProfiledata::SetKeyList(const std::vector<KeyEntry>& keys) {
  current_key_list_ = keys;
  WriteKeyList(keys, &current_object_);
}

// DeleteMacroWithFixup uses this to renumber another profile before SaveSecondObject.
void CBasicProfiledata::SetSecondKeyList(const std::vector<KeyEntry>& keys) {
  second_key_list_ = keys;
  WriteKeyList(keys, &second_object_);
}

// ---- keyboard ----

SystemTriple CKeyboardProfiledata::GetKeyboardSystem() {
  const Json::Value& group = Member(CurrentObject(), "SystemStages");
  SystemTriple t{};
  if (group.isObject()) {
    // Each pair of members makes one word. SetKeyboardSystem stores the low half of t[0] as Repeat
    // and the high half as RepeatDelay, and likewise for the other two words. A missing group
    // gives three zero words.
    auto half = [&](const char* key) { return static_cast<uint32_t>(AsInt64(Member(group, key))); };
    t[0] = PackHalves(half("Repeat"), half("RepeatDelay"));
    t[1] = PackHalves(half("Key6Flag"), half("PollingRate"));
    t[2] = PackHalves(half("WFlag"), half("WinFlag"));
  }
  system_ = t;
  return t;
}

void CKeyboardProfiledata::SetKeyboardSystem(const SystemTriple& t) {
  system_ = t;
  Json::Value& group = ObjectMember(WritableCurrent(), "SystemStages");
  // ObjectMember may return a number or array already stored under the key, so it is replaced by
  // an object. Other members of an existing group stay.
  if (!group.isObject()) group = Json::Value(Json::objectValue);
  group["Repeat"] = t[0] & 0xFFFF;
  group["RepeatDelay"] = t[0] >> 16;
  group["Key6Flag"] = t[1] & 0xFFFF;
  group["PollingRate"] = t[1] >> 16;
  group["WFlag"] = t[2] & 0xFFFF;
  group["WinFlag"] = t[2] >> 16;
}

namespace {

constexpr int kMaxCustomGroup = 255;
constexpr int kMaxCustomKeys = 1024;

// No "IsBright" member is written, so reading it back gives 0.
Json::Value ZeroColorObject() {
  Json::Value item(Json::objectValue);
  item["Red"] = 0;
  item["Green"] = 0;
  item["Blue"] = 0;
  item["Alpha"] = 0;
  return item;
}

}  // namespace

std::vector<CustomKeyColor> CKeyboardProfiledata::GetCustomKeyColors(int group, int count) {
  // Negative counts give an empty result, and counts above 1024 are cut to 1024.
  count = std::clamp(count, 0, kMaxCustomKeys);
  std::vector<CustomKeyColor> colors(static_cast<size_t>(count));
  // Without a current object, or with a group outside 0..255, zeros are returned and the document
  // is not touched.
  if (!HasCurrent() || group < 0 || group > kMaxCustomGroup) {
    custom_colors_ = colors;
    return colors;
  }
  // This getter writes to the current object in memory: the mode, the group list and the group are
  // created when missing. These changes reach disk only with a later save.
  Json::Value& mode = ObjectMember(WritableCurrent(), "CustomLightMode");
  Json::Value& groups = ObjectMember(mode, "LightColorInfo");
  Json::Value& keys = ArrayElement(groups, static_cast<Json::ArrayIndex>(group));
  if (!keys.isArray()) {
    // A missing group is created with zero colours.
    keys = Json::Value(Json::arrayValue);
    // The new group gets count zero colours, and the result stays all zeros.
    for (int i = 0; i < count; ++i) keys.append(ZeroColorObject());
  } else {
    for (int i = 0; i < count; ++i) {
      Json::Value& item = ArrayElement(keys, static_cast<Json::ArrayIndex>(i));
      // Non-object items are replaced by zero colours and their result entries stay zero. Items
      // past count are not read.
      if (!item.isObject()) {
        item = ZeroColorObject();
        continue;
      }
      CustomKeyColor& c = colors[static_cast<size_t>(i)];
      c.Red = Byte(item, "Red");
      c.Green = Byte(item, "Green");
      c.Blue = Byte(item, "Blue");
      c.Alpha = Byte(item, "Alpha");
      c.IsBright = Byte(item, "IsBright");
    }
  }
  custom_colors_ = colors;
  return colors;
}

void CKeyboardProfiledata::SetCustomKeyColors(const std::vector<CustomKeyColor>& colors, int group) {
  // The cache is updated even when the group is out of range and nothing is written.
  custom_colors_ = colors;
  if (group < 0 || group > kMaxCustomGroup) return;
  Json::Value keys(Json::arrayValue);
  for (const CustomKeyColor& c : colors) {
    Json::Value item(Json::objectValue);
    item["Red"] = c.Red;
    item["Green"] = c.Green;
    item["Blue"] = c.Blue;
    item["Alpha"] = c.Alpha;
    item["IsBright"] = c.IsBright;
    keys.append(item);
  }
  Json::Value& mode = ObjectMember(WritableCurrent(), "CustomLightMode");
  Json::Value& groups = ObjectMember(mode, "LightColorInfo");
  // The group's whole array is replaced, so its length becomes colors.size().
  ArrayElement(groups, static_cast<Json::ArrayIndex>(group)) = keys;
}

int CKeyboardProfiledata::GetCustomLightGroup() {
  // Absent members give group 0.
  custom_group_ =
      AsInt32(Member(Member(CurrentObject(), "CustomLightMode"), "CustomLightModeGroupIndex"));
  return custom_group_;
}

void CKeyboardProfiledata::SetCustomLightGroup(int group) {
  custom_group_ = group;
  ObjectMember(ObjectMember(WritableCurrent(), "CustomLightMode"), "CustomLightModeGroupIndex") =
      group;
}

// ---- mouse ----

namespace {
constexpr int kMaxDpiStages = 64;
}

std::vector<DpiStageRecord> CMouseProfiledata::GetDpiStages() {
  const Json::Value& group = Member(CurrentObject(), "DPIStages");
  // stages_ is updated in place: the first count entries are overwritten and extra ones appended.
  // Entries past the file's count keep their earlier values, and a missing group leaves stages_ as
  // it was.
  if (group.isObject()) {
    const Json::Value& list = Member(group, "StageDPIs");
    const int64_t count = std::min<int64_t>(ArraySize(list), kMaxDpiStages);
    for (int64_t i = 0; i < count; ++i) {
      const Json::Value& item = Element(list, i);
      DpiStageRecord s;
      s.StageActive = Byte(item, "StageActive");
      s.StageXY = Byte(item, "StageXY");
      s.StageDPIX = static_cast<uint16_t>(AsInt64(Member(item, "StageDPIX")));
      s.StageDPIY = static_cast<uint16_t>(AsInt64(Member(item, "StageDPIY")));
      s.StageColorR = Byte(item, "StageColorR");
      s.StageColorG = Byte(item, "StageColorG");
      s.StageColorB = Byte(item, "StageColorB");
      if (static_cast<size_t>(i) < stages_.size()) {
        stages_[static_cast<size_t>(i)] = s;
      } else {
        stages_.push_back(s);
      }
    }
  }
  // Read even when the group is missing, which gives 0.
  active_stage_ = AsInt32(Member(group, "StageActive"));
  return stages_;
}

void CMouseProfiledata::SetDpiStages(const std::vector<DpiStageRecord>& stages) {
  stages_ = stages;
  Json::Value& group = ObjectMember(WritableCurrent(), "DPIStages");
  Json::Value& list = ObjectMember(group, "StageDPIs");
  // Stages past 64 are kept in stages_ but not written.
  const size_t count = std::min<size_t>(stages.size(), kMaxDpiStages);
  for (size_t i = 0; i < count; ++i) {
    const DpiStageRecord& s = stages[i];
    Json::Value& item = ArrayElement(list, static_cast<Json::ArrayIndex>(i));
    // ObjectMember turns the item into an object first, so the plain member writes after it act on
    // an object. Any other members of the item stay.
    ObjectMember(item, "StageActive") = s.StageActive;
    item["StageColorB"] = s.StageColorB;
    item["StageColorG"] = s.StageColorG;
    item["StageColorR"] = s.StageColorR;
    item["StageXY"] = s.StageXY;
    item["StageDPIX"] = s.StageDPIX;
    item["StageDPIY"] = s.StageDPIY;
  }
}

void CMouseProfiledata::SetActiveDpiStage(int stage) {
  active_stage_ = stage;
  ObjectMember(ObjectMember(WritableCurrent(), "DPIStages"), "StageActive") = stage;
}

SystemTriple CMouseProfiledata::GetMouseSystem() {
  const Json::Value& group = Member(CurrentObject(), "SystemStages");
  SystemTriple t{};
  if (group.isObject()) {
    auto half = [&](const char* key) { return static_cast<uint32_t>(AsInt64(Member(group, key))); };
    t[0] = PackHalves(half("DoubleClickTime"), half("MouseSpeed"));
    t[1] = PackHalves(half("PointerPrecision"), half("ScorllPage"));
    // The high half of t[2] comes from "ReportStages" below, which is where SetMouseSystem writes
    // it.
    t[2] = PackHalves(half("WheelScorlllinse"), 0);
  }
  const Json::Value& report = Member(CurrentObject(), "ReportStages");
  if (report.isObject()) {
    t[2] = PackHalves(t[2], static_cast<uint32_t>(AsInt64(Member(report, "StageActive"))));
  }
  system_ = t;
  return t;
}

void CMouseProfiledata::SetMouseSystem(const SystemTriple& t) {
  system_ = t;
  Json::Value& group = ObjectMember(WritableCurrent(), "SystemStages");
  if (!group.isObject()) group = Json::Value(Json::objectValue);
  group["DoubleClickTime"] = t[0] & 0xFFFF;
  group["MouseSpeed"] = t[0] >> 16;
  group["PointerPrecision"] = t[1] & 0xFFFF;
  group["ScorllPage"] = t[1] >> 16;
  group["WheelScorlllinse"] = t[2] & 0xFFFF;
  // The high half of t[2] is stored under ReportStages, not SystemStages.
  ObjectMember(ObjectMember(WritableCurrent(), "ReportStages"), "StageActive") = t[2] >> 16;
}

std::vector<CorrectionPreset> CMouseProfiledata::GetCorrectionPresets() {
  const Json::Value& list = Member(CurrentObject(), "CorrectInfo");
  std::vector<CorrectionPreset> presets;
  // At most 256 presets are read; missing members give 0 or an empty name.
  const int64_t count = std::min<int64_t>(ArraySize(list), 256);
  for (int64_t i = 0; i < count; ++i) {
    const Json::Value& item = Element(list, i);
    CorrectionPreset p;
    p.CorrectPixThresh = Byte(item, "CorrectPixThresh");
    p.CorrectMinSq = Byte(item, "CorrectMinSq");
    p.CorrectSelect = Byte(item, "CorrectSelect");
    p.CorrectName = AsString(Member(item, "CorrectName"));
    presets.push_back(p);
  }
  presets_ = presets;
  return presets;
}

// ---- headset ----

namespace {

// Key i holds HeadsetSystem value i. The loops below index this table by that position, so both
// must have the same length.
constexpr const char* kHeadsetKeys[8] = {
    "MagicEnable",  "MagicType",  "EqType",           "CustomEqSeletIndex",
    "MicInSelect",  "MicInValue", "MicMoniterSelect", "MicMoniterValue",
};
constexpr int kMaxCustomCurves = 1024;

}  // namespace

HeadsetSystem CZu6533Profiledata::GetHeadsetSystem() {
  const Json::Value& group = Member(CurrentObject(), "SystemSetStages");
  HeadsetSystem values{};
  if (group.isObject()) {
    for (size_t i = 0; i < values.size(); ++i) values[i] = AsInt32(Member(group, kHeadsetKeys[i]));
  }
  system_ = values;
  return values;
}

void CZu6533Profiledata::SetHeadsetSystem(const HeadsetSystem& values) {
  system_ = values;
  Json::Value& group = ObjectMember(WritableCurrent(), "SystemSetStages");
  if (!group.isObject()) group = Json::Value(Json::objectValue);
  for (size_t i = 0; i < values.size(); ++i) group[kHeadsetKeys[i]] = values[i];
}

int CZu6533Profiledata::EqRowOf(int eqType) {
  // The custom type has no preset row and is checked first. Types 1..12 use their own row, and any
  // other value falls back to row 1, so 0 or 13 gives 1.
  if (eqType == kEqTypeCustom) return -1;
  if (eqType >= 1 && eqType <= 12) return eqType;
  return 1;
}

std::vector<int> CZu6533Profiledata::ReadBands(const char* groupKey, int row) {
  std::vector<int> bands(kEqBandCount, 0);
  // Without a current object, zeros are returned and nothing is created.
  if (!HasCurrent()) return bands;
  const Json::Value& rowValue = Element(Member(CurrentObject(), groupKey), row);
  // The row is created in memory, growing the group array with nulls up to it, so this getter
  // changes the current object.
  if (rowValue.isNull()) {
    // A missing row is filled with zero bands.
    Json::Value& group = ObjectMember(WritableCurrent(), groupKey);
    Json::Value& newRow = ArrayElement(group, static_cast<Json::ArrayIndex>(row));
    for (int band = 0; band < kEqBandCount; ++band) {
      ObjectMember(ArrayElement(newRow, static_cast<Json::ArrayIndex>(band)), "value") = 0;
    }
    return bands;
  }
  for (int band = 0; band < kEqBandCount; ++band) {
    // A present row that is not an array, or bands without "value", read as 0.
    bands[static_cast<size_t>(band)] = AsInt32(Member(Element(rowValue, band), "value"));
  }
  return bands;
}

void CZu6533Profiledata::WriteBands(const char* groupKey, int row, const std::vector<int>& bands) {
  Json::Value& group = ObjectMember(WritableCurrent(), groupKey);
  Json::Value& rowValue = ArrayElement(group, static_cast<Json::ArrayIndex>(row));
  // Extra bands are ignored, and a shorter vector leaves the remaining bands as they were.
  const size_t count = std::min<size_t>(bands.size(), kEqBandCount);
  for (size_t band = 0; band < count; ++band) {
    ObjectMember(ArrayElement(rowValue, static_cast<Json::ArrayIndex>(band)), "value") = bands[band];
  }
}

std::vector<int> CZu6533Profiledata::GetEqBands(int eqType) {
  int row = EqRowOf(eqType);
  // The custom type returns an empty vector, not zeros; custom curves are read with
  // GetCustomEqBands.
  if (row < 0) return {};
  return ReadBands("EQHzValueInfo", row);
}

void CZu6533Profiledata::SetEqBands(int eqType, const std::vector<int>& bands) {
  int row = EqRowOf(eqType);
  if (row < 0) return;
  WriteBands("EQHzValueInfo", row, bands);
}

std::vector<int> CZu6533Profiledata::GetCustomEqBands(int index) {
  // Indexes outside 0..1023 give zeros without touching the document.
  if (index < 0 || index >= kMaxCustomCurves) return std::vector<int>(kEqBandCount, 0);
  return ReadBands("CustomEQHzValueInfo", index);
}

void CZu6533Profiledata::SetCustomEqBands(int index, const std::vector<int>& bands) {
  if (index < 0 || index >= kMaxCustomCurves) return;
  WriteBands("CustomEQHzValueInfo", index, bands);
}

void CZu6533Profiledata::RemoveCustomEqCurve(int index) {
  if (index < 0 || !HasCurrent()) return;
  Json::Value& group = ObjectMember(WritableCurrent(), "CustomEQHzValueInfo");
  // Later curves move down one index. CustomEQNameInfo is not touched here, so the names stay
  // aligned with the curves only when they are updated too.
  if (!group.isArray() || index >= static_cast<int>(group.size())) return;
  Json::Value removed;
  group.removeIndex(static_cast<Json::ArrayIndex>(index), &removed);
}

std::vector<std::string> CZu6533Profiledata::GetCustomEqNames() {
  const Json::Value& list = Member(CurrentObject(), "CustomEQNameInfo");
  std::vector<std::string> names;
  const int64_t count = std::min<int64_t>(ArraySize(list), kMaxCustomCurves);
  // At most 1024 names are read; items without "Name" give "".
  for (int64_t i = 0; i < count; ++i) names.push_back(AsString(Member(Element(list, i), "Name")));
  custom_names_ = names;
  return names;
}

void CZu6533Profiledata::SetCustomEqNames(const std::vector<std::string>& names) {
  custom_names_ = names;
  Json::Value list(Json::arrayValue);
  for (const std::string& name : names) {
    Json::Value item(Json::objectValue);
    item["Name"] = name;
    list.append(item);
  }
  // The list is replaced as a whole.
  WritableCurrent()["CustomEQNameInfo"] = list;
}

}  // namespace data
