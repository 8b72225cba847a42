/*
 * Keeps endpoint properties in an in-memory JSON object guarded by lock_ and saves it from one
 * background writer thread. Set marks the document dirty, stamps lastChange_ and starts or wakes
 * the writer. WriterLoop waits until no change has come for kWriteDelay, then calls Flush, which
 * copies the document under the lock and writes the copy outside it. Close joins the writer before
 * flushing, so any last write happens on the closing thread.
 */
#include "osconf/property_store.h"

#include <cmath>

#include "plat/debug_log.h"
#include "plat/json_file.h"
#include "plat/paths.h"

namespace osconf {

namespace {
constexpr size_t kMaxStoreBytes = 256 * 1024;
}

std::string PropertyStore::DefaultPath() { return plat::ConfigFolder() + "osconf.json"; }

PropertyStore::~PropertyStore() { Close(); }

void PropertyStore::Open(const std::string& path) {
  // Pending changes go to the previous path before path_ is replaced.
  Close();
  Json::Value document = plat::ReadJsonFile(path, kMaxStoreBytes);
  std::lock_guard<std::mutex> lock(lock_);
  path_ = path;
  // A file that is damaged, missing or not an object starts the store empty.
  document_ = document.isObject() ? document : Json::Value(Json::objectValue);
  dirty_ = false;
}

void PropertyStore::Close() {
  StopWriter();
  Flush();
}

std::optional<double> PropertyStore::Get(const char* endpoint, const std::string& name) const {
  std::lock_guard<std::mutex> lock(lock_);
  const Json::Value& value = plat::JsonMember(plat::JsonMember(document_, endpoint), name.c_str());
  if (!value.isNumeric() || value.isBool()) return std::nullopt;
  const double number = value.asDouble();
  if (!std::isfinite(number)) return std::nullopt;
  return number;
}

bool PropertyStore::Set(const char* endpoint, const std::string& name, double value) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    Json::Value& group = document_[endpoint];
    if (!group.isObject()) group = Json::Value(Json::objectValue);
    // Whole numbers within 32-bit range become JSON integers: 12.0 is stored as 12, while 0.37 or
    // 3e9 stay doubles.
    if (value == std::floor(value) && std::fabs(value) < 2147483648.0) {
      group[name] = static_cast<Json::Int>(value);
    } else {
      group[name] = value;
    }
    // Without a path the value is kept only in memory and no writer starts.
    if (path_.empty()) return false;
    dirty_ = true;
    lastChange_ = std::chrono::steady_clock::now();
  }
  StartWriter();
  wake_.notify_one();
  return true;
}

bool PropertyStore::Flush() {
  Json::Value snapshot;
  std::string path;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (!dirty_ || path_.empty()) return true;
    snapshot = document_;
    path = path_;
    dirty_ = false;
  }
  if (plat::WriteJsonFile(snapshot, path)) return true;
  plat::DebugLog("audio property store %s not written\n", path.c_str());
  return false;
}

void PropertyStore::StartWriter() {
  std::lock_guard<std::mutex> lock(lock_);
  // stopping_ blocks a new writer while StopWriter is joining the old one.
  if (writer_.joinable() || stopping_) return;
  writer_ = std::thread([this] { WriterLoop(); });
}

void PropertyStore::StopWriter() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (!writer_.joinable()) return;
    stopping_ = true;
  }
  wake_.notify_one();
  writer_.join();
  std::lock_guard<std::mutex> lock(lock_);
  writer_ = std::thread();
  stopping_ = false;
}

void PropertyStore::WriterLoop() {
  std::unique_lock<std::mutex> lock(lock_);
  while (!stopping_) {
    if (!dirty_) {
      wake_.wait(lock, [this] { return stopping_ || dirty_; });
      continue;
    }
    // Wait until the changes have settled for kWriteDelay (or the store stops).
    const auto due = lastChange_ + kWriteDelay;
    if (std::chrono::steady_clock::now() < due) {
      // A Set during this wait moves lastChange_, so changes at 0 ms and 150 ms give one write at
      // about 350 ms.
      wake_.wait_until(lock, due);
      continue;
    }
    // Flush takes lock_ itself, so it is released first.
    lock.unlock();
    Flush();
    lock.lock();
  }
}

}  // namespace osconf
