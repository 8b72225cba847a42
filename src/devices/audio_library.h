// CAudioConfLibrary: the headset audio chip's configuration library, loaded at run time from the
// program folder's "SDK" folder, with its exports looked up by name. Every call checks its entry
// point: a library that is missing or lacks an export answers each call with kAudioNotLoaded and
// nothing is called through a missing function.
//
// Endpoints: list 0 holds playback endpoints, list 1 capture endpoints. Playback is the first
// usable record of class 1, else 12, else 7, else 4; capture is the first record of class 2.
// Each endpoint's three feature words are items 0, 4 and 6 of its "GetSupportFeature" text.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "osconf/osconf_api.h"
#include "plat/shared_library.h"

namespace devices {

// Result of a call that could not be made (no library or no such export).
inline constexpr int kAudioNotLoaded = -1;
// The capture endpoint's first feature word has this bit when the voice changer is available.
inline constexpr uint32_t kFeatureMagicVoice = OSCONF_FEATURE_MAGIC_VOICE;

struct AudioEndpoint {
  bool valid = false;
  OsConfDeviceRecord record{};
  std::array<uint32_t, 3> features{};
};

class CAudioConfLibrary {
 public:
  // The library file: the program folder + "SDK/libosConfLib.so".
  static std::string DefaultPath();

  CAudioConfLibrary() = default;
  ~CAudioConfLibrary();
  CAudioConfLibrary(const CAudioConfLibrary&) = delete;
  CAudioConfLibrary& operator=(const CAudioConfLibrary&) = delete;

  // Loads the library, looks up its exports and calls ConfLibInit (a failure there is traced and
  // otherwise ignored). False when the file cannot be loaded or lacks one of the functions the
  // program calls; LoadError() then says why.
  bool Load(const std::string& path);
  void Unload();
  bool IsLoaded() const;
  const std::string& LoadError() const { return error_; }

  int CreateDeviceList();
  int GetDeviceCount(int list, int* count);
  int GetDeviceById(int list, int index, OsConfDeviceRecord* record);
  // CreateDeviceList, then picks the playback and capture endpoints and reads their feature
  // words. False when the library lists no playback endpoint (nothing more is done then).
  bool ChooseEndpoints();
  const AudioEndpoint& Playback() const { return playback_; }
  const AudioEndpoint& Capture() const { return capture_; }

  // Property access; the result is the library's (0 = success) or kAudioNotLoaded. `extra`
  // (may be empty) goes to the second buffer as 32-bit integers. Reads convert the decimal text
  // the library answers; text that is not a number fails the read.
  int ReadText(const AudioEndpoint& endpoint, const char* name, const std::vector<int32_t>& extra,
               std::string* text);
  int ReadNumber(const AudioEndpoint& endpoint, const char* name,
                 const std::vector<int32_t>& extra, double* value);
  int ReadInt(const AudioEndpoint& endpoint, const char* name, const std::vector<int32_t>& extra,
              int32_t* value);
  int WriteInt(const AudioEndpoint& endpoint, const char* name, int32_t value,
               const std::vector<int32_t>& extra = {});
  int WriteFloat(const AudioEndpoint& endpoint, const char* name, float value,
                 const std::vector<int32_t>& extra = {});

 private:
  int Control(const AudioEndpoint& endpoint, const char* name, std::array<char, kOsConfBufferSize>* value,
              const std::vector<int32_t>& extra, int set);
  static std::array<uint32_t, 3> ParseFeatures(const std::string& text, bool* complete);

  plat::SharedLibrary library_;
  std::string error_;
  OsConfInitFn init_ = nullptr;
  OsConfUnInitFn uninit_ = nullptr;
  OsConfCreateDeviceListFn createDeviceList_ = nullptr;
  OsConfGetDeviceCountFn getDeviceCount_ = nullptr;
  OsConfGetDeviceByIdFn getDeviceById_ = nullptr;
  OsConfPropertyControlFn propertyControl_ = nullptr;
  AudioEndpoint playback_;
  AudioEndpoint capture_;
};

// Decimal text as a number: the whole text must be one finite number (surrounding blanks
// allowed).
bool ParseDecimal(const std::string& text, double* value);

}  // namespace devices
