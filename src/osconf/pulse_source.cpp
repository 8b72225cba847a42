#include "osconf/pulse_source.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>

namespace osconf {

namespace {

using Clock = std::chrono::steady_clock;

// One connection to the sound server on its own main loop, run by hand (only while a call waits
// for it) until a condition holds or the call's deadline passes. The connection is kept between
// calls and made again when the server went away; after a time-out the server is left alone for
// a while, so a stuck server cannot hold up every call.
class PulseSession {
 public:
  ~PulseSession() { Close(); }

  // Ready for a call with a fresh deadline; false when there is no usable server.
  bool Begin() {
    deadline_ = Clock::now() + std::chrono::milliseconds(kPulseTimeoutMs);
    if (context_ && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    Close();
    if (Clock::now() < retryAfter_) return false;
    loop_ = pa_mainloop_new();
    if (!loop_) return false;
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "osconf");
    // A server is never started on our behalf: without one the headset's settings go to the
    // library's store.
    if (!context_ || pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      Close();
      return false;
    }
    const bool settled = RunUntil([this] {
      const pa_context_state_t state = pa_context_get_state(context_);
      return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
    });
    if (settled && pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    Close();
    return false;
  }

  pa_context* Context() const { return context_; }

  // Waits for an operation to finish; false on time-out (the operation is cancelled).
  bool Wait(pa_operation* operation) {
    if (!operation) return false;
    const bool done = RunUntil([operation] {
      return pa_operation_get_state(operation) != PA_OPERATION_RUNNING;
    });
    if (!done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!done) Close();
    return done;
  }

 private:
  static constexpr auto kRetryPause = std::chrono::seconds(5);

  template <typename Done>
  bool RunUntil(Done done) {
    while (!done()) {
      const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - Clock::now());
      if (left.count() <= 0 || pa_mainloop_prepare(loop_, static_cast<int>(left.count())) < 0 ||
          pa_mainloop_poll(loop_) < 0 || pa_mainloop_dispatch(loop_) < 0) {
        retryAfter_ = Clock::now() + kRetryPause;
        return false;
      }
    }
    return true;
  }

  void Close() {
    if (context_) {
      pa_context_disconnect(context_);
      pa_context_unref(context_);
      context_ = nullptr;
    }
    if (loop_) {
      pa_mainloop_free(loop_);
      loop_ = nullptr;
    }
  }

  pa_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  Clock::time_point deadline_;
  Clock::time_point retryAfter_;
};

// The library's one connection; its calls come in under the library's lock, and this lock
// keeps the session to one caller at a time all the same.
std::mutex g_sessionLock;

PulseSession& Session() {
  static PulseSession session;
  return session;
}

struct FindRequest {
  uint16_t vendorId;
  uint16_t productId;
  bool found = false;
  PulseSourceState state;
};

void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* userdata) {
  auto* request = static_cast<FindRequest*>(userdata);
  if (eol != 0 || info == nullptr || request->found) return;
  if (info->monitor_of_sink != PA_INVALID_INDEX) return;
  uint16_t vendor = 0;
  uint16_t product = 0;
  if (!ParseUsbIdField(pa_proplist_gets(info->proplist, "device.vendor.id"), &vendor) ||
      !ParseUsbIdField(pa_proplist_gets(info->proplist, "device.product.id"), &product)) {
    return;
  }
  if (vendor != request->vendorId || product != request->productId) return;
  request->found = true;
  request->state.name = info->name ? info->name : "";
  request->state.mute = info->mute != 0;
  request->state.channels = info->volume.channels;
  request->state.volume =
      static_cast<double>(pa_cvolume_avg(&info->volume)) / static_cast<double>(PA_VOLUME_NORM);
}

struct SuccessFlag {
  bool success = false;
};

void OnSuccess(pa_context*, int success, void* userdata) {
  static_cast<SuccessFlag*>(userdata)->success = success != 0;
}

}  // namespace

bool ParseUsbIdField(const char* text, uint16_t* value) {
  if (text == nullptr) return false;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  const size_t length = std::strlen(text);
  if (length == 0 || length > 4) return false;
  uint32_t result = 0;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    result = result * 16 + digit;
  }
  *value = static_cast<uint16_t>(result);
  return true;
}

bool FindPulseSource(uint16_t vendorId, uint16_t productId, PulseSourceState* out) {
  std::lock_guard<std::mutex> lock(g_sessionLock);
  PulseSession& session = Session();
  if (!session.Begin()) return false;
  FindRequest request{vendorId, productId};
  if (!session.Wait(pa_context_get_source_info_list(session.Context(), OnSourceInfo, &request)))
    return false;
  if (!request.found) return false;
  if (out) *out = request.state;
  return true;
}

bool SetPulseSourceVolume(const PulseSourceState& source, double volume) {
  std::lock_guard<std::mutex> lock(g_sessionLock);
  PulseSession& session = Session();
  if (source.channels <= 0 || source.channels > static_cast<int>(PA_CHANNELS_MAX) || !session.Begin())
    return false;
  volume = std::clamp(volume, 0.0, 1.0);
  pa_cvolume levels;
  pa_cvolume_set(&levels, static_cast<unsigned>(source.channels),
                 static_cast<pa_volume_t>(std::lround(volume * PA_VOLUME_NORM)));
  SuccessFlag flag;
  if (!session.Wait(pa_context_set_source_volume_by_name(session.Context(), source.name.c_str(),
                                                         &levels, OnSuccess, &flag))) {
    return false;
  }
  return flag.success;
}

bool SetPulseSourceMute(const PulseSourceState& source, bool mute) {
  std::lock_guard<std::mutex> lock(g_sessionLock);
  PulseSession& session = Session();
  if (!session.Begin()) return false;
  SuccessFlag flag;
  if (!session.Wait(pa_context_set_source_mute_by_name(session.Context(), source.name.c_str(),
                                                       mute ? 1 : 0, OnSuccess, &flag))) {
    return false;
  }
  return flag.success;
}

}  // namespace osconf
