// JsonWriteQueue: writes JSON documents to their files on a background thread, so the window
// thread never waits on a file sync. Each write is atomic (temp file, flush, rename; see
// WriteJsonFile). For each path at most one document waits: a newer one replaces it, so a burst of
// edits costs one or two writes and the last document is always the one that reaches the disk.
// Read gives a path's document as it will be on disk (the one waiting or being written, else the
// file's), so a read after a write never sees the older file.
#pragma once

#include <json/value.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plat/event.h"
#include "plat/worker.h"

namespace plat {

class JsonWriteQueue {
 public:
  JsonWriteQueue() = default;
  ~JsonWriteQueue();  // writes what is queued, then joins
  JsonWriteQueue(const JsonWriteQueue&) = delete;
  JsonWriteQueue& operator=(const JsonWriteQueue&) = delete;

  // The program's queue (profile files).
  static JsonWriteQueue& Shared();

  // Queues the document for the path (any thread). A document still waiting for the same path is
  // replaced.
  void Write(const std::string& path, Json::Value document);
  // Queues a change of the path's document, applied on the queue's thread to the document as it
  // then is (the file's, or the one queued before). A change with the same key still waiting
  // replaces the older one; changes with other keys stay, in order. The caller never reads or
  // parses the file.
  using Edit = std::function<void(Json::Value& document)>;
  void Update(const std::string& path, int key, Edit edit);
  // Removes the path's file after whatever was queued for it before (any thread): a document
  // still waiting is dropped, and later writes and changes of the path are ignored, so a deleted
  // file is never written back by a save of whoever still had it open. (Profile files are named
  // by their UUID, so a removed path is not taken again.)
  void Remove(const std::string& path);
  // The document the path will hold (any thread); null as ReadJsonFile gives it for a missing or
  // unreadable file.
  Json::Value Read(const std::string& path, size_t maxBytes);
  // Waits until everything queued so far is on disk. Tests and shut-down.
  void Flush();
  // Flushes and ends the thread; a later Write starts it again.
  void Stop();
  // Documents written, and writes that failed (they are logged).
  uint64_t Written() const;
  uint64_t Failed() const;

 private:
  struct Entry {
    bool hasDocument = false;  // a whole document was queued (Write)
    bool removed = false;      // Remove was queued: the file's document is null from here on
    Json::Value document;
    std::vector<std::pair<int, Edit>> edits;  // applied on top, in order
    bool hasLatest = false;    // the document last handed to the disk, while it is written
    Json::Value latest;
    bool queued = false;   // waiting in order_
    bool writing = false;  // on the thread now
  };
  // The document the entry stands for (lock held).
  static Json::Value Compose(const std::string& path, const Entry& entry, size_t maxBytes);
  // Changes the path's entry under the lock and puts it in line (once).
  void Queue(const std::string& path, const std::function<void(Entry&)>& change);
  void Run(Worker::StartBlock& block);
  // Writes every queued document; returns when none is left.
  void Drain();

  mutable std::mutex lock_;
  std::condition_variable idle_;
  std::map<std::string, Entry> entries_;
  std::deque<std::string> order_;
  std::set<std::string> removedPaths_;  // Remove was called: writes of these are ignored
  Event work_{Event::Reset::kAuto};
  Worker worker_;
  uint64_t written_ = 0;
  uint64_t failed_ = 0;
};

}  // namespace plat
