// Profile data objects: one per device object, holding the device's settings as a JSON device
// object and converting between it and the records the device classes use.
//
// A profile file is {"Device": [device object, ...], ...}; the object works on element SlotIndex
// (0 in practice). Getters read the current device object; setters change it in memory and the
// device calls SaveCurrentObject afterwards.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/profile_records.h"

namespace plat {
class JsonWriteQueue;
}

namespace data {

// Profile files larger than this are not read.
inline constexpr size_t kMaxProfileBytes = 4u << 20;
// Key lists longer than this are cut (no device has more than 170 keys).
inline constexpr int kMaxKeyEntries = 512;

class CBasicProfiledata {
 public:
  CBasicProfiledata() = default;
  virtual ~CBasicProfiledata() = default;
  CBasicProfiledata(const CBasicProfiledata&) = delete;
  CBasicProfiledata& operator=(const CBasicProfiledata&) = delete;

  // StoreDeviceObject(CurrentObject, ProfileFilePath).
  virtual bool SaveCurrentObject();
  // Reads the document at path, sets its "Device"[SlotIndex] to value and writes it back.
  virtual bool StoreDeviceObject(const Json::Value& value, const std::string& path);
  // StoreDeviceObject(SecondObject, path).
  virtual bool SaveSecondObject(const std::string& path);
  // Writes value as the whole document at path.
  virtual bool WriteDocument(const Json::Value& value, const std::string& path);
  // With a queue, documents are written by the queue's thread (the caller never waits on the
  // disk; a write then reports true once queued) and read back through it. Without one (the
  // default) they are written at once.
  void SetWriteQueue(plat::JsonWriteQueue* queue) { write_queue_ = queue; }

  // Paths. An empty argument leaves the profile and default paths unchanged.
  void SetProfileFilePath(const std::string& path);
  void SetDefaultFilePath(const std::string& path);
  void SetLightConfigPath(const std::string& path) { light_config_path_ = path; }
  std::string GetProfileFilePath() const { return profile_file_path_; }
  std::string GetDefaultFilePath() const { return default_file_path_; }
  std::string GetLightConfigPath() const { return light_config_path_; }
  void SetSlotIndex(int index) { slot_index_ = index; }
  int GetSlotIndex() const { return slot_index_; }

  // Loads "Device"[SlotIndex] of the file at path as the current object and returns a copy. A
  // file that is missing or lacks this device gets it from the default file and is written back.
  Json::Value LoadDeviceObject(const std::string& path);
  // The same for the second object (another profile, or the defaults).
  Json::Value LoadSecondObject(const std::string& path);
  const Json::Value& CurrentObject() const { return current_object_; }
  const Json::Value& SecondObject() const { return second_object_; }

  LightInfoRecord GetLightInfo();
  void SetLightInfo(uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4);
  void SetLightInfo(const LightInfoRecord& record);
  AudioLightRecord GetAudioLightInfo();
  void SetAudioLightInfo(uint32_t w1, uint32_t w2, uint8_t flags);
  void SetAudioLightInfo(const AudioLightRecord& record);
  std::vector<LedEffectRecord> GetLightList();

  // Reads the light list document (Part of the lighting data) and returns a copy.
  Json::Value LoadLightConfig(const std::string& path);
  // Steps of the custom effect selected by the light record's SelectItem; the previous steps
  // when no light list is loaded.
  std::vector<EffectStepRecord> GetCustomEffect();

  std::vector<KeyEntry> GetKeyList();
  std::vector<KeyEntry> GetSecondKeyList();
  // Writes "Assignment" of every entry; "DefaultAssignment" is never written.
  void SetKeyList(const std::vector<KeyEntry>& keys);
  void SetSecondKeyList(const std::vector<KeyEntry>& keys);

 protected:
  // The current device object, created as an empty object when needed for writing.
  Json::Value& WritableCurrent();
  bool HasCurrent() const { return current_object_.isObject(); }

 private:
  Json::Value ReadDocument(const std::string& path);
  Json::Value LoadObjectInto(const std::string& path, Json::Value* target);
  std::vector<KeyEntry> ReadKeyList(const Json::Value& object, std::vector<KeyEntry>* keep);
  void WriteKeyList(const std::vector<KeyEntry>& keys, Json::Value* object);

  plat::JsonWriteQueue* write_queue_ = nullptr;
  std::string profile_file_path_;
  std::string default_file_path_;
  LightInfoRecord light_record_;
  const LightInfoRecord fallback_light_record_{};
  AudioLightRecord audio_light_record_;
  std::vector<LedEffectRecord> light_list_;
  Json::Value current_object_;
  Json::Value second_object_;
  std::string light_config_path_;
  std::vector<EffectStepRecord> custom_effect_steps_;
  Json::Value light_config_;
  std::string light_config_folder_;
  std::vector<KeyEntry> current_key_list_;
  std::vector<KeyEntry> second_key_list_;
  int slot_index_ = 0;
};

class CKeyboardProfiledata : public CBasicProfiledata {
 public:
  // "SystemStages": Repeat | RepeatDelay, Key6Flag | PollingRate, WFlag | WinFlag.
  SystemTriple GetKeyboardSystem();
  void SetKeyboardSystem(const SystemTriple& triple);
  // Per-key colours of custom group `group` ("CustomLightMode"."LightColorInfo"[group]).
  // Missing entries are created as zero colours.
  std::vector<CustomKeyColor> GetCustomKeyColors(int group, int count);
  void SetCustomKeyColors(const std::vector<CustomKeyColor>& colors, int group);
  int GetCustomLightGroup();
  void SetCustomLightGroup(int group);

 private:
  SystemTriple system_{};
  std::vector<CustomKeyColor> custom_colors_;
  int custom_group_ = 0;
};

class CMouseProfiledata : public CBasicProfiledata {
 public:
  // Stages read from the file overwrite the kept stages one by one; stages beyond those in the
  // file stay as they were.
  std::vector<DpiStageRecord> GetDpiStages();
  void SetDpiStages(const std::vector<DpiStageRecord>& stages);
  int GetActiveDpiStage() const { return active_stage_; }
  void SetActiveDpiStage(int stage);
  // "SystemStages" and "ReportStages": DoubleClickTime | MouseSpeed, PointerPrecision |
  // ScorllPage, WheelScorlllinse | report-rate option.
  SystemTriple GetMouseSystem();
  void SetMouseSystem(const SystemTriple& triple);
  std::vector<CorrectionPreset> GetCorrectionPresets();

 private:
  std::vector<DpiStageRecord> stages_;
  int active_stage_ = 0;
  SystemTriple system_{};
  std::vector<CorrectionPreset> presets_;
};

// Equalizer type of the custom curve: it has no preset row.
inline constexpr int kEqTypeCustom = 13;
inline constexpr int kEqBandCount = 10;

class CZu6533Profiledata : public CBasicProfiledata {
 public:
  HeadsetSystem GetHeadsetSystem();
  void SetHeadsetSystem(const HeadsetSystem& values);
  // Preset row of an equalizer type: 1 for 0 and above 13, t for 1..12, -1 for 13.
  static int EqRowOf(int eqType);
  // Ten band values of the preset row of eqType; empty for the custom type.
  std::vector<int> GetEqBands(int eqType);
  void SetEqBands(int eqType, const std::vector<int>& bands);
  std::vector<int> GetCustomEqBands(int index);
  void SetCustomEqBands(int index, const std::vector<int>& bands);
  // Removes curve `index` from "CustomEQHzValueInfo"; the curves after it move up one place.
  void RemoveCustomEqCurve(int index);
  std::vector<std::string> GetCustomEqNames();
  void SetCustomEqNames(const std::vector<std::string>& names);

 private:
  std::vector<int> ReadBands(const char* group, int row);
  void WriteBands(const char* group, int row, const std::vector<int>& bands);

  HeadsetSystem system_{};
  std::vector<std::string> custom_names_;
};

}  // namespace data
