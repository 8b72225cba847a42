/*
 * Reads the three kinds of lighting files into plain records: the mode list through a small
 * process-wide cache, and the user light list and effect step files straight from disk. Every read
 * goes through the json_access helpers, so a missing or malformed file yields empty lists and zero
 * fields rather than an error. Each per-model array is picked by the model index before its
 * entries are walked. List lengths are capped at 1024 modes or light entries and kMaxEffectSteps
 * steps, so an oversized file cannot grow the results without bound.
 */
#include "data/light_data.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "data/json_access.h"
#include "data/store_util.h"
#include "plat/file_util.h"
#include "plat/json_file.h"

namespace data {

namespace {

constexpr int64_t kMaxModes = 1024;
constexpr int64_t kMaxLightEntries = 1024;

// Only the low eight bits of the saturated integer are kept: 300 reads as 44 and -1 as 255.
uint8_t Byte(const Json::Value& group, const char* key) {
  return static_cast<uint8_t>(AsInt64(Member(group, key)));
}

// The mode list file is read by every device page and the lighting commands, for each model:
// one parse per path serves them all while the file keeps its size and modification time.
class ModeFileCache {
 public:
  // A hit needs both the size and the modification time to match the cached entry. The filesystem
  // is queried before the lock, so only the map work is serialised. If either query fails, the
  // file is parsed on every call and any stale entry for the path is dropped.
  std::shared_ptr<const Json::Value> Document(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    const auto stamp = error ? std::filesystem::file_time_type() :
                               std::filesystem::last_write_time(path, error);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!error) {
      auto it = entries_.find(path);
      if (it != entries_.end() && it->second.size == size && it->second.stamp == stamp)
        return it->second.document;
    }
    auto document =
        std::make_shared<const Json::Value>(plat::ReadJsonFile(path, kMaxLightFileBytes));
    if (error) {
      entries_.erase(path);
      return document;
    }
    // With eight paths cached, a ninth clears the whole map and starts again with just that one.
    if (entries_.size() >= kMaxEntries) entries_.clear();
    entries_[path] = Entry{size, stamp, document};
    return document;
  }

 private:
  static constexpr size_t kMaxEntries = 8;
  struct Entry {
    uintmax_t size = 0;
    std::filesystem::file_time_type stamp;
    std::shared_ptr<const Json::Value> document;
  };
  std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

}  // namespace

int ModeList::CodeOf(int position) const {
  if (codes.empty()) return 0;
  // Out-of-range positions, negative ones included, fall back to the first mode: with codes {5,
  // 9}, CodeOf(7) gives 5.
  if (position < 0 || static_cast<size_t>(position) >= codes.size()) return codes[0];
  return codes[static_cast<size_t>(position)];
}

int ModeList::PositionOfCode(int code) const {
  auto it = std::find(codes.begin(), codes.end(), code);
  return it == codes.end() ? -1 : static_cast<int>(it - codes.begin());
}

ModeList ParseModeList(const Json::Value& document, int modelIndex) {
  ModeList list;
  // names, visible and codes are filled together, so they have equal lengths and index the same
  // mode; areaNames is an independent list.
  const Json::Value& modes = Element(Member(document, "DefaultLightName"), modelIndex);
  const int64_t count = std::min(ArraySize(modes), kMaxModes);
  for (int64_t i = 0; i < count; ++i) {
    const Json::Value& mode = Element(modes, i);
    list.names.push_back(AsString(Member(mode, "LightName")));
    list.visible.push_back(AsBool(Member(mode, "visible")));
    list.codes.push_back(AsInt32(Member(mode, "value")));
  }
  const Json::Value& areas = Element(Member(document, "AreaLightName"), modelIndex);
  const int64_t areaCount = std::min(ArraySize(areas), kMaxModes);
  for (int64_t i = 0; i < areaCount; ++i) {
    list.areaNames.push_back(AsString(Member(Element(areas, i), "LightName")));
  }
  return list;
}

ModeList LoadModeList(const std::string& path, int modelIndex) {
  static ModeFileCache cache;
  return ParseModeList(*cache.Document(path), modelIndex);
}

std::vector<LightListEntry> ParseLightList(const Json::Value& document, int modelIndex) {
  std::vector<LightListEntry> entries;
  const Json::Value& list = Element(Member(document, "LightInfo"), modelIndex);
  const int64_t count = std::min(ArraySize(list), kMaxLightEntries);
  for (int64_t i = 0; i < count; ++i) {
    const Json::Value& item = Element(list, i);
    entries.push_back({AsString(Member(item, "LightName")), AsString(Member(item, "Guid"))});
  }
  return entries;
}

std::vector<LightListEntry> LoadLightList(const std::string& path, int modelIndex) {
  return ParseLightList(plat::ReadJsonFile(path, kMaxLightFileBytes), modelIndex);
}

std::vector<EffectStepRecord> ParseEffectSteps(const Json::Value& document) {
  const Json::Value& list = Member(document, "LEDEffectList");
  const int64_t count = std::min<int64_t>(ArraySize(list), kMaxEffectSteps);
  std::vector<EffectStepRecord> steps(static_cast<size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const Json::Value& item = Element(list, i);
    EffectStepRecord& s = steps[static_cast<size_t>(i)];
    s.LEDREGMode = Byte(item, "LEDREGMode");
    s.LEDBrightness = Byte(item, "LEDBrightness");
    s.LEDSpeed = Byte(item, "LEDSpeed");
    s.LEDDirection = Byte(item, "LEDDirection");
    s.LEDMultiColor = Byte(item, "LEDMultiColor");
    s.red = Byte(item, "red");
    s.green = Byte(item, "green");
    s.blue = Byte(item, "blue");
    s.Time = AsInt32(Member(item, "Time"));
    s.Cyle = AsInt32(Member(item, "Cyle"));
  }
  return steps;
}

std::optional<std::vector<EffectStepRecord>> ReadEffectFile(const std::string& folder,
                                                            const std::string& guid) {
  // A guid that IsPlainFileName rejects gives nothing before any path is formed.
  if (!plat::IsPlainFileName(guid)) return std::nullopt;
  Json::Value document =
      plat::ReadJsonFile(JoinPath(folder, guid + kEffectFileSuffix), kMaxLightFileBytes);
  // Only a null document is refused. Any other value goes to ParseEffectSteps, which yields no
  // steps when it lacks an "LEDEffectList" array.
  if (document.isNull()) return std::nullopt;
  return ParseEffectSteps(document);
}

}  // namespace data
