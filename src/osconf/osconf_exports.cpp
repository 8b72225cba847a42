// The library's exported functions (names and signatures in osconf_api.h).
#include "osconf/conf_library.h"
#include "osconf/osconf_api.h"

#define OSCONF_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
void (*g_callback)(int, void*) = nullptr;
void* g_callbackContext = nullptr;
}  // namespace

OSCONF_EXPORT int ConfLibInit(void) {
  return osconf::Library().Init(osconf::PropertyStore::DefaultPath());
}

OSCONF_EXPORT int ConfLibUnInit(void) { return osconf::Library().UnInit(); }

OSCONF_EXPORT int CreateDeviceList(void) { return osconf::Library().CreateDeviceList(); }

OSCONF_EXPORT int GetDeviceCount(int list, int* count) {
  return osconf::Library().GetDeviceCount(list, count);
}

OSCONF_EXPORT int GetDeviceById(int list, int index, OsConfDeviceRecord* record) {
  return osconf::Library().GetDeviceById(list, index, record);
}

OSCONF_EXPORT int PropertyControl(OsConfDeviceRecord record, const wchar_t* name, void** buffer,
                                  void** extra, int set) {
  return osconf::Library().PropertyControl(record, name, buffer, extra, set);
}

// Device-change notifications: the endpoints here never change while the library is loaded, so
// the callback is kept and never called.
OSCONF_EXPORT int RegisterCallbackFunction(void (*callback)(int event, void* context),
                                           void* context) {
  g_callback = callback;
  g_callbackContext = context;
  return kOsConfOk;
}

// The driver panel and the test tone have nothing to show or play on this system.
OSCONF_EXPORT int ShowAsioPanel(void) { return kOsConfUnknownProperty; }
OSCONF_EXPORT int PlayTestSound(void) { return kOsConfUnknownProperty; }
OSCONF_EXPORT int StopTestSound(void) { return kOsConfUnknownProperty; }
OSCONF_EXPORT int CloseTestSound(void) { return kOsConfUnknownProperty; }
