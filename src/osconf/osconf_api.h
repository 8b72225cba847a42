// The audio configuration library's exported interface, shared by the library (src/osconf) and
// the program that loads it at run time (devices/audio_library). Plain C types only: the program
// never links against the library, it looks the functions up by these names.
//
// Call order: ConfLibInit once after loading; CreateDeviceList; GetDeviceCount / GetDeviceById
// for list 0 (playback endpoints) and list 1 (capture endpoints); PropertyControl on a record;
// ConfLibUnInit before unloading.
//
// PropertyControl(record, name, &buffer, extra, set): buffer points at a pointer to a
// kOsConfBufferSize-byte buffer. Writing (set = 1): the value is a 32-bit integer at the start of
// the buffer, or a 32-bit float for the scalar volumes ("VolumeScalarControl",
// "AAVolumeScalarControl"). Reading (set = 0): the value comes back as NUL-terminated decimal
// wide text ("12", "0.37", or a comma-separated list for "GetSupportFeature"). extra, when not
// null, points at a pointer to a second buffer of the same size whose first 32-bit integers
// qualify the property (a channel, -1 for all). Result 0 = success.
#pragma once

#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  kOsConfBufferSize = 1024,
  kOsConfListPlayback = 0,
  kOsConfListCapture = 1,
  kOsConfClassSpeakers = 1,
  kOsConfClassMicrophone = 2,
  kOsConfStateActive = 1,
  // Result codes.
  kOsConfOk = 0,
  kOsConfNotInitialised = 1,
  kOsConfBadArgument = 2,
  kOsConfUnknownDevice = 3,
  kOsConfUnknownProperty = 4,
  kOsConfReadOnly = 5,
  kOsConfNotStored = 6,   // nothing stored yet for this property
  kOsConfDeviceFailed = 7,  // the sound system refused the change
};

// First word of "GetSupportFeature" on the capture endpoint: the voice changer is supported.
#define OSCONF_FEATURE_MAGIC_VOICE 0x20000u

typedef struct OsConfDeviceRecord {
  uint32_t id;
  uint32_t classCode;
  uint32_t reserved;
  uint32_t state;
} OsConfDeviceRecord;

typedef int (*OsConfInitFn)(void);
typedef int (*OsConfUnInitFn)(void);
typedef int (*OsConfCreateDeviceListFn)(void);
typedef int (*OsConfGetDeviceCountFn)(int list, int* count);
typedef int (*OsConfGetDeviceByIdFn)(int list, int index, OsConfDeviceRecord* record);
typedef int (*OsConfPropertyControlFn)(OsConfDeviceRecord record, const wchar_t* name,
                                       void** buffer, void** extra, int set);
typedef int (*OsConfRegisterCallbackFn)(void (*callback)(int event, void* context), void* context);
typedef int (*OsConfPanelFn)(void);

#ifdef __cplusplus
}
#endif
