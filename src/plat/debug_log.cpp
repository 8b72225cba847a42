/*
 * Sends diagnostic text to a test sink when one is set, otherwise to stderr when the environment
 * enables it. The sink and its mutex are function-local statics, and every read or replacement of
 * the sink holds that mutex. DebugLog formats the text and hands it to DebugLogText, which picks
 * the output; HexBytes only builds a string.
 */
#include "plat/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

}  // namespace

bool DebugLogEnabled() {
  // Read once on first use and cached; only the exact value "1" turns output on, so "true" or "01"
  // leave it off.
  static const bool enabled = [] {
    const char* value = std::getenv("PELKA_DEBUG");
    return value && std::strcmp(value, "1") == 0;
  }();
  return enabled;
}

void SetDebugSink(std::function<void(std::string_view)> sink) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  Sink() = std::move(sink);
}

void DebugLogText(std::string_view text) {
  std::lock_guard<std::mutex> lock(SinkMutex());
  // The sink runs while the mutex is held, so it must not call DebugLog, DebugLogText or
  // SetDebugSink on the same thread, because std::mutex is not recursive.
  if (Sink()) {
    Sink()(text);
    return;
  }
  if (!DebugLogEnabled()) return;
  fwrite(text.data(), 1, text.size(), stderr);
  fflush(stderr);
}

void DebugLog(const char* format, ...) {
  {
    std::lock_guard<std::mutex> lock(SinkMutex());
    if (!Sink() && !DebugLogEnabled()) return;
  }
  char small[512];
  va_list args;
  va_start(args, format);
  va_list copy;
  // The first vsnprintf consumes args, so the copy is kept for a second pass when the text does
  // not fit in 512 bytes.
  va_copy(copy, args);
  int needed = vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (needed < 0) {
    va_end(copy);
    return;
  }
  if (static_cast<size_t>(needed) < sizeof small) {
    va_end(copy);
    DebugLogText(std::string_view(small, needed));
    return;
  }
  // Example: 600 characters need 601 bytes with the terminator; the resize below then drops the
  // terminator, leaving 600.
  std::string large(static_cast<size_t>(needed) + 1, '\0');
  vsnprintf(large.data(), large.size(), format, copy);
  va_end(copy);
  large.resize(needed);
  DebugLogText(large);
}

std::string HexBytes(const unsigned char* data, size_t length) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    if (i) text.push_back(' ');
    text.push_back(kDigits[data[i] >> 4]);
    text.push_back(kDigits[data[i] & 15]);
  }
  return text;
}

}  // namespace plat
