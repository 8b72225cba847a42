/*
 * Coalescing background writer for JSON files. Write, Update and Remove all go through Queue,
 * which changes the path's Entry under lock_, puts the path in order_ once, starts the worker when
 * needed and signals work_. On the worker, Drain takes one path at a time: it composes the
 * document under the lock, writes or deletes the file outside it, and keeps the entry only if a
 * newer change arrived in the meantime. Read and Flush inspect the same entries_.
 */
#include "plat/json_write_queue.h"

#include <cerrno>
#include <cstdio>

#include "plat/json_file.h"

namespace plat {

JsonWriteQueue::~JsonWriteQueue() { Stop(); }

JsonWriteQueue& JsonWriteQueue::Shared() {
  static JsonWriteQueue queue;
  return queue;
}

namespace {
// Twice kMaxJsonFileBytes; this is the limit when Drain must read the existing file to apply
// edits.
constexpr size_t kMaxQueuedFileBytes = 16u << 20;
}  // namespace

void JsonWriteQueue::Write(const std::string& path, Json::Value document) {
  // The lambda runs inside Queue before Write returns, so the captured reference still refers to
  // the live argument; earlier edits are dropped because the whole document supersedes them.
  Queue(path, [&](Entry& entry) {
    entry.hasDocument = true;
    entry.document = std::move(document);
    entry.edits.clear();
  });
}

void JsonWriteQueue::Remove(const std::string& path) {
  Queue(path, [](Entry& entry) {
    entry.removed = true;
    entry.hasDocument = false;
    entry.edits.clear();
  });
  // Inserted only after queuing, so the removal itself still gets in line; from then on Queue
  // ignores the path.
  std::lock_guard<std::mutex> hold(lock_);
  removedPaths_.insert(path);
}

void JsonWriteQueue::Update(const std::string& path, int key, Edit edit) {
  // An edit with the same key replaces the old one in its place: keys 1, 2, then 1 again leave the
  // edits as [1 (newer), 2].
  Queue(path, [&](Entry& entry) {
    for (auto& [k, e] : entry.edits) {
      if (k != key) continue;
      e = std::move(edit);
      return;
    }
    entry.edits.emplace_back(key, std::move(edit));
  });
}

void JsonWriteQueue::Queue(const std::string& path, const std::function<void(Entry&)>& change) {
  bool start = false;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (removedPaths_.count(path) != 0) return;  // removed: a late save must not bring it back
    Entry& entry = entries_[path];
    change(entry);
    if (!entry.queued) {
      entry.queued = true;
      order_.push_back(path);
    }
    // Decided under the lock but started outside it; work_ is set either way, so a worker that is
    // already waiting wakes up.
    start = !worker_.Running();
  }
  if (start) worker_.Start([this](Worker::StartBlock& block) { Run(block); }, this);
  work_.Set();
}

Json::Value JsonWriteQueue::Compose(const std::string& path, const Entry& entry,
                                    size_t maxBytes) {
  // The base document, by priority, is a whole queued document, then null after Remove, then the
  // last document handed to the disk, and only then the file; the edits are applied to it in
  // order.
  Json::Value document = entry.hasDocument ? entry.document
                         : entry.removed   ? Json::Value()
                         : entry.hasLatest ? entry.latest
                                           : ReadJsonFile(path, maxBytes);
  for (const auto& [key, edit] : entry.edits) edit(document);
  return document;
}

Json::Value JsonWriteQueue::Read(const std::string& path, size_t maxBytes) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = entries_.find(path);
    if (found != entries_.end()) return Compose(path, found->second, maxBytes);
  }
  return ReadJsonFile(path, maxBytes);
}

void JsonWriteQueue::Drain() {
  for (;;) {
    std::string path;
    Json::Value document;
    bool removeFile = false;
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (order_.empty()) {
        idle_.notify_all();
        return;
      }
      path = order_.front();
      order_.pop_front();
      Entry& entry = entries_[path];
      // Composed under the lock: the file is read here at most once per write, and only when
      // nothing newer than the file is known.
      // Removed with nothing written since: the file goes; otherwise the document is written.
      removeFile = entry.removed && !entry.hasDocument && entry.edits.empty();
      if (!removeFile) document = Compose(path, entry, kMaxQueuedFileBytes);
      entry.queued = false;
      entry.writing = true;
      entry.hasDocument = false;
      entry.removed = false;
      entry.edits.clear();
      // Kept as latest so that a Read or Compose during or after the write builds on this document
      // rather than on the file, which may not hold it yet.
      entry.latest = document;
      entry.hasLatest = true;
    }
    // A file that is already gone (ENOENT) counts as removed.
    const bool ok = removeFile ? (std::remove(path.c_str()) == 0 || errno == ENOENT)
                               : WriteJsonFile(document, path);
    std::lock_guard<std::mutex> hold(lock_);
    ok ? ++written_ : ++failed_;
    Entry& entry = entries_[path];
    entry.writing = false;
    // Kept while a newer change waits; otherwise the file now holds the document.
    if (!entry.queued) entries_.erase(path);
  }
}

void JsonWriteQueue::Run(Worker::StartBlock& block) {
  for (;;) {
    Drain();
    // Index 0 is the stop signal; a wake from work_ just loops to another Drain.
    if (WaitAny({&block.stop, &work_}, kInfinite) == 0) break;
  }
  Drain();  // nothing queued is lost at the end
}

void JsonWriteQueue::Flush() {
  std::unique_lock<std::mutex> hold(lock_);
  if (!worker_.Running()) return;
  work_.Set();
  // idle_ is notified only by Drain once order_ is empty, and the predicate also waits out any
  // write still in progress; without a running worker the call returns at once.
  idle_.wait(hold, [this] {
    if (!order_.empty()) return false;
    for (const auto& [path, entry] : entries_) {
      if (entry.writing) return false;
    }
    return true;
  });
}

void JsonWriteQueue::Stop() {
  if (worker_.Running()) worker_.Stop(kInfinite);
}

uint64_t JsonWriteQueue::Written() const {
  std::lock_guard<std::mutex> hold(lock_);
  return written_;
}

uint64_t JsonWriteQueue::Failed() const {
  std::lock_guard<std::mutex> hold(lock_);
  return failed_;
}

}  // namespace plat
