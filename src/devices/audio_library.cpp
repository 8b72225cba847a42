/*
 * Wraps the audio configuration library behind guarded calls. Load binds the exports and
 * initialises the library, ChooseEndpoints fills the playback and capture records from the two
 * lists, and every property read or write goes through Control, the one place PropertyControl is
 * called. Reads take the answer as wide text, narrow it to printable ASCII and parse it as a
 * decimal. Writes place the raw bytes of an int or float at the front of a zeroed buffer. Unload
 * clears every entry point and both endpoints, so each call after it returns kAudioNotLoaded until
 * the next Load.
 */
#include "devices/audio_library.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "plat/debug_log.h"
#include "plat/paths.h"

namespace devices {

namespace {

constexpr char kLibraryFile[] = "libosConfLib.so";
// Playback endpoint classes in order of preference.
constexpr uint32_t kPlaybackClasses[] = {kOsConfClassSpeakers, 12, 7, 4};
// Upper bound on the records read from each list, so a large count from the library costs at most
// 64 lookups.
constexpr int kMaxEndpoints = 64;
// Least number of comma-separated items a feature text must have, since the highest item used is
// index 6.
constexpr size_t kFeatureItems = 7;

// Widens byte by byte through unsigned char, so each byte keeps its value 0 to 255 as one wide
// character; no multibyte decoding is done.
std::wstring Wide(const char* name) {
  std::wstring text;
  for (const char* p = name; *p; ++p) text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p)));
  return text;
}

}  // namespace

// strtod skips leading white space itself, and only blanks and tabs may follow the number. So "
// 3.5\t" gives 3.5, "3x" and "" fail, and "inf" or "nan" parse but fail the isfinite check. *value
// is written only on success.
bool ParseDecimal(const std::string& text, double* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double number = std::strtod(begin, &end);
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(number)) return false;
  *value = number;
  return true;
}

std::string CAudioConfLibrary::DefaultPath() { return plat::ProgramSubfolder("SDK") + kLibraryFile; }

CAudioConfLibrary::~CAudioConfLibrary() { Unload(); }

bool CAudioConfLibrary::Load(const std::string& path) {
  // Unload comes first so a second Load starts from a clean state and ends any session with the
  // previously loaded library.
  Unload();
  if (!library_.Open(path)) {
    error_ = library_.LastError();
    plat::DebugLog("audio library %s not loaded: %s\n", path.c_str(), error_.c_str());
    return false;
  }
  init_ = library_.Function<OsConfInitFn>("ConfLibInit");
  uninit_ = library_.Function<OsConfUnInitFn>("ConfLibUnInit");
  createDeviceList_ = library_.Function<OsConfCreateDeviceListFn>("CreateDeviceList");
  getDeviceCount_ = library_.Function<OsConfGetDeviceCountFn>("GetDeviceCount");
  getDeviceById_ = library_.Function<OsConfGetDeviceByIdFn>("GetDeviceById");
  propertyControl_ = library_.Function<OsConfPropertyControlFn>("PropertyControl");
  // uninit_ is not part of this check, so a library without ConfLibUnInit still loads, and Unload
  // then skips the uninit call.
  if (!IsLoaded()) {
    error_ = "the library lacks one of its functions";
    plat::DebugLog("audio library %s: %s\n", path.c_str(), error_.c_str());
    Unload();
    return false;
  }
  error_.clear();
  if (init_() != kOsConfOk) plat::DebugLogText("ConfLibInit called failed!\n");
  return true;
}

void CAudioConfLibrary::Unload() {
  // Uninit is called only when both init and uninit were bound. Clearing the pointers afterwards
  // makes every wrapper answer kAudioNotLoaded.
  if (library_.IsOpen() && uninit_ && init_) uninit_();
  init_ = nullptr;
  uninit_ = nullptr;
  createDeviceList_ = nullptr;
  getDeviceCount_ = nullptr;
  getDeviceById_ = nullptr;
  propertyControl_ = nullptr;
  playback_ = {};
  capture_ = {};
  library_.Close();
}

bool CAudioConfLibrary::IsLoaded() const {
  return library_.IsOpen() && init_ && createDeviceList_ && getDeviceCount_ && getDeviceById_ &&
         propertyControl_;
}

int CAudioConfLibrary::CreateDeviceList() {
  return createDeviceList_ ? createDeviceList_() : kAudioNotLoaded;
}

int CAudioConfLibrary::GetDeviceCount(int list, int* count) {
  return getDeviceCount_ ? getDeviceCount_(list, count) : kAudioNotLoaded;
}

int CAudioConfLibrary::GetDeviceById(int list, int index, OsConfDeviceRecord* record) {
  return getDeviceById_ ? getDeviceById_(list, index, record) : kAudioNotLoaded;
}

bool CAudioConfLibrary::ChooseEndpoints() {
  // Both endpoints are cleared before any early return, so a false result leaves neither valid.
  playback_ = {};
  capture_ = {};
  if (!IsLoaded()) return false;
  // The result of CreateDeviceList is not checked; a list that failed shows up through
  // GetDeviceCount.
  CreateDeviceList();
  int count = 0;
  if (GetDeviceCount(kOsConfListPlayback, &count) != kOsConfOk || count <= 0) return false;
  std::vector<OsConfDeviceRecord> playback;
  for (int i = 0; i < std::min(count, kMaxEndpoints); ++i) {
    OsConfDeviceRecord record{};
    // Records the library fails to give are skipped, so positions in playback need not match
    // library indices.
    if (GetDeviceById(kOsConfListPlayback, i, &record) == kOsConfOk) playback.push_back(record);
  }
  // Class preference wins over list order: an active class-12 record is taken only when no active
  // record of the first class exists anywhere in the list.
  for (uint32_t wanted : kPlaybackClasses) {
    for (const OsConfDeviceRecord& record : playback) {
      if (record.classCode == wanted && record.state == kOsConfStateActive) {
        playback_.record = record;
        playback_.valid = true;
        break;
      }
    }
    if (playback_.valid) break;
  }
  count = 0;
  // A failed capture count leaves capture invalid but does not change the true result.
  if (GetDeviceCount(kOsConfListCapture, &count) == kOsConfOk) {
    for (int i = 0; i < std::min(count, kMaxEndpoints); ++i) {
      OsConfDeviceRecord record{};
      // Capture takes the first microphone-class record without checking its state.
      if (GetDeviceById(kOsConfListCapture, i, &record) == kOsConfOk &&
          record.classCode == kOsConfClassMicrophone) {
        capture_.record = record;
        capture_.valid = true;
        break;
      }
    }
  }
  for (AudioEndpoint* endpoint : {&playback_, &capture_}) {
    std::string text;
    // An endpoint whose feature text cannot be read keeps all three feature words at zero.
    if (!endpoint->valid || ReadText(*endpoint, "GetSupportFeature", {}, &text) != kOsConfOk) continue;
    bool complete = false;
    endpoint->features = ParseFeatures(text, &complete);
    if (!complete) plat::DebugLogText("UpdateAPOAvailable failed!\n");
  }
  return true;
}

std::array<uint32_t, 3> CAudioConfLibrary::ParseFeatures(const std::string& text, bool* complete) {
  std::vector<uint32_t> items;
  std::stringstream stream(text);
  std::string item;
  // At most 64 items are kept. Each item that is not a decimal within 0..4294967295 counts as 0,
  // and fractions are cut, so "5,x,0,0,9.7,0,3" gives {5, 9, 3}.
  while (std::getline(stream, item, ',') && items.size() < 64) {
    double value = 0;
    items.push_back(ParseDecimal(item, &value) && value >= 0 && value <= 4294967295.0
                        ? static_cast<uint32_t>(value)
                        : 0);
  }
  *complete = items.size() >= kFeatureItems;
  // Fewer than seven items give all zeros; for example "1,2,3" sets complete to false.
  if (!*complete) return {};
  return {items[0], items[4], items[6]};
}

int CAudioConfLibrary::Control(const AudioEndpoint& endpoint, const char* name,
                               std::array<char, kOsConfBufferSize>* value,
                               const std::vector<int32_t>& extra, int set) {
  if (!propertyControl_ || !endpoint.valid) return kAudioNotLoaded;
  std::array<char, kOsConfBufferSize> extraBuffer{};
  // Only as many ints as fit in the buffer are copied; the rest of extra is dropped.
  const size_t extraCount = std::min(extra.size(), extraBuffer.size() / sizeof(int32_t));
  if (extraCount > 0) std::memcpy(extraBuffer.data(), extra.data(), extraCount * sizeof(int32_t));
  void* valuePointer = value->data();
  void* extraPointer = extraBuffer.data();
  const std::wstring wideName = Wide(name);
  // The library gets pointers to the buffer pointers. The extra argument is null when extra is
  // empty, even though a zeroed buffer was built. set is 0 for reads and 1 for writes.
  return propertyControl_(endpoint.record, wideName.c_str(), &valuePointer,
                          extra.empty() ? nullptr : &extraPointer, set);
}

int CAudioConfLibrary::ReadText(const AudioEndpoint& endpoint, const char* name,
                                const std::vector<int32_t>& extra, std::string* text) {
  std::array<char, kOsConfBufferSize> buffer{};
  const int result = Control(endpoint, name, &buffer, extra, 0);
  if (result != kOsConfOk) return result;
  // Wide text; the last character is forced to the terminator so a full buffer stays bounded.
  wchar_t wide[kOsConfBufferSize / sizeof(wchar_t)];
  std::memcpy(wide, buffer.data(), sizeof(wide));
  wide[std::size(wide) - 1] = L'\0';
  text->clear();
  for (const wchar_t* p = wide; *p; ++p) {
    // One character outside printable ASCII fails the whole read, leaving text filled only up to
    // that character.
    if (*p < 0x20 || *p > 0x7E) return kOsConfBadArgument;  // not decimal text
    text->push_back(static_cast<char>(*p));
  }
  return kOsConfOk;
}

int CAudioConfLibrary::ReadNumber(const AudioEndpoint& endpoint, const char* name,
                                  const std::vector<int32_t>& extra, double* value) {
  std::string text;
  const int result = ReadText(endpoint, name, extra, &text);
  if (result != kOsConfOk) return result;
  return ParseDecimal(text, value) ? kOsConfOk : kOsConfBadArgument;
}

int CAudioConfLibrary::ReadInt(const AudioEndpoint& endpoint, const char* name,
                               const std::vector<int32_t>& extra, int32_t* value) {
  double number = 0;
  const int result = ReadNumber(endpoint, name, extra, &number);
  if (result != kOsConfOk) return result;
  // The range is checked before the cast, since converting an out-of-range double to int32_t is
  // undefined. Inside the range the fraction is cut toward zero, so 3.9 gives 3 and -2.5 gives -2.
  if (number < -2147483648.0 || number > 2147483647.0) return kOsConfBadArgument;
  *value = static_cast<int32_t>(number);
  return kOsConfOk;
}

int CAudioConfLibrary::WriteInt(const AudioEndpoint& endpoint, const char* name, int32_t value,
                                const std::vector<int32_t>& extra) {
  std::array<char, kOsConfBufferSize> buffer{};
  // The value's raw bytes go at the front of the zeroed buffer; WriteFloat does the same with the
  // float's four bytes.
  std::memcpy(buffer.data(), &value, sizeof(value));
  return Control(endpoint, name, &buffer, extra, 1);
}

int CAudioConfLibrary::WriteFloat(const AudioEndpoint& endpoint, const char* name, float value,
                                  const std::vector<int32_t>& extra) {
  std::array<char, kOsConfBufferSize> buffer{};
  std::memcpy(buffer.data(), &value, sizeof(value));
  return Control(endpoint, name, &buffer, extra, 1);
}

}  // namespace devices
