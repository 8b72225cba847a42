/*
 * Runs simulated devices, each pairing a firmware with a vhid endpoint and, optionally, a uhid
 * endpoint that replaces it. Public calls hand their work to RunOnLoop, which queues it and wakes
 * the loop thread through an eventfd. The loop polls the wake descriptor plus every device's
 * descriptors, passes output reports to that device's firmware, and sends replies either at once
 * or from delayed_, which stays sorted by due time. plugCount rises on every plug and every
 * unplug, so a late reply that was queued before an unplug is dropped rather than sent to a later
 * session.
 */
#include "sim/simulator.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "plat/hid/vhid.h"
#include "sim/sim_descriptors.h"

namespace sim {
namespace {

constexpr uint16_t kPeripheralInterface = 1;
constexpr uint16_t kHeadsetInterface = 3;

// Creates each prefix of the path in turn with mode 0700, tolerating EEXIST, as "mkdir -p" does.
// For "a/b" it makes "a" and then "a/b", and the loop ends when start reaches 4. The final stat
// rejects a path that exists but is not a directory. For an absolute path, the empty first prefix
// is skipped.
bool MakeFolder(const std::string& path) {
  if (path.empty()) return false;
  std::string partial;
  size_t start = 0;
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    partial = path.substr(0, slash);
    if (!partial.empty() && mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    start = slash + 1;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string DefaultBusFolder() { return plat::hid::VhidBusDirectory(); }

Simulator::Simulator(std::string busFolder, uint32_t seed)
    : busFolder_(std::move(busFolder)), seed_(seed) {
  while (busFolder_.size() > 1 && busFolder_.back() == '/') busFolder_.pop_back();
}

Simulator::~Simulator() { Stop(); }

std::string Simulator::AddDevice(const DeviceSpec& spec, std::string* error) {
  std::string result;
  RunOnLoop([&] {
    auto fail = [&](const std::string& text) {
      if (error) *error = text;
    };
    std::string name = spec.name;
    // Unnamed devices take the kind's name, numbered by how many of that kind exist. The first is
    // "keyboard" and the second "keyboard-2". A clash with an explicit name is caught by the Find
    // check below.
    if (name.empty()) {
      const std::string base = KindName(spec.kind);
      int count = 0;
      for (const auto& device : devices_) {
        if (device->firmware->kind() == spec.kind) ++count;
      }
      name = count == 0 ? base : base + "-" + std::to_string(count + 1);
    }
    // fail returns void, so these returns leave result empty, which is how the caller sees the
    // failure.
    if (!IsValidBusName(name)) return fail("bad device name '" + name + "'");
    if (Find(name)) return fail("device name '" + name + "' is used twice");

    auto device = std::make_unique<Device>();
    device->name = name;
    VhidIdentity identity;
    identity.name = name;
    if (spec.kind == DeviceKind::kKeyboard) {
      identity.vendorId = kKeyboardVendorId;
      identity.productId = kKeyboardProductId;
    } else if (spec.kind == DeviceKind::kHeadset) {
      identity.vendorId = kHeadsetVendorId;
      identity.productId = kHeadsetProductId;
    } else {
      identity.vendorId = spec.vendorId;
      identity.productId = spec.productId;
    }
    const bool headset = spec.kind == DeviceKind::kHeadset;
    identity.interfaceNumber = headset ? kHeadsetInterface : kPeripheralInterface;
    identity.descriptor = headset ? HeadsetDescriptor() : PeripheralDescriptor();
    device->vendorId = identity.vendorId;
    device->productId = identity.productId;
    device->firmware =
        std::make_unique<Firmware>(spec.kind, seed_ + static_cast<uint32_t>(devices_.size()));
    device->endpoint = std::make_unique<VhidEndpoint>(busFolder_, std::move(identity));
    devices_.push_back(std::move(device));
    result = name;
  });
  return result;
}

bool Simulator::Start(std::string* error) {
  if (running()) return true;
  if (!MakeFolder(busFolder_)) {
    if (error) *error = "cannot create bus folder " + busFolder_;
    return false;
  }
  // Nonblocking, so RunTasks' read of the counter never stalls the loop.
  wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd_ < 0) {
    if (error) *error = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  // Reset before the thread starts so a simulator stopped earlier can run again.
  stopping_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

void Simulator::Stop() {
  if (running()) {
    // Unplugging and setting stopping_ happen on the loop thread, so Run sees stopping_ only after
    // this task and then exits, which lets join return.
    RunOnLoop([this] {
      for (auto& device : devices_) UnplugDevice(*device);
      stopping_ = true;
    });
    thread_.join();
  } else {
    // With no loop thread there is nothing to hand the work to, so the unplugs run on the caller's
    // thread.
    for (auto& device : devices_) UnplugDevice(*device);
  }
  if (wakeFd_ >= 0) close(wakeFd_);
  wakeFd_ = -1;
}

void Simulator::RunOnLoop(const std::function<void()>& work) {
  // Runs inline when there is no loop, or when the caller is the loop itself, where waiting for
  // its own task would never end.
  if (!running() || std::this_thread::get_id() == loopThread_) {
    work();
    return;
  }
  // The task lives on the caller's stack. Only its pointer is queued, which holds because this
  // call blocks until the loop marks it done.
  Task task{work, false};
  std::unique_lock<std::mutex> lock(taskMutex_);
  tasks_.push_back(&task);
  const uint64_t one = 1;
  ssize_t ignored = write(wakeFd_, &one, sizeof(one));
  (void)ignored;
  // The wait releases taskMutex_, so RunTasks can take the task and later set done under the same
  // mutex.
  taskDone_.wait(lock, [&task] { return task.done; });
}

void Simulator::RunTasks() {
  uint64_t count = 0;
  // Reading the eventfd resets its counter to zero, so one wake serves every task queued so far.
  ssize_t ignored = read(wakeFd_, &count, sizeof(count));
  (void)ignored;
  for (;;) {
    Task* task = nullptr;
    {
      std::lock_guard<std::mutex> lock(taskMutex_);
      if (tasks_.empty()) return;
      task = tasks_.front();
      tasks_.pop_front();
    }
    // work runs without the mutex held, so other threads can queue tasks while it runs.
    task->work();
    {
      std::lock_guard<std::mutex> lock(taskMutex_);
      task->done = true;
    }
    // Several callers may each wait on their own task, so all are woken and each checks its own
    // done flag.
    taskDone_.notify_all();
  }
}

// Returns -1 (wait forever) when nothing is delayed. The added millisecond makes up for the
// truncation, so a reply due in 2.4 ms gives 2 + 1 = 3 and poll does not wake before it is due.
// The wait is capped at 60 seconds.
int Simulator::PollTimeoutMs() const {
  if (delayed_.empty()) return -1;
  const auto now = std::chrono::steady_clock::now();
  const auto due = delayed_.front().due;
  if (due <= now) return 0;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
  return static_cast<int>(std::min<long long>(wait, 60000));
}

void Simulator::Run() {
  loopThread_ = std::this_thread::get_id();
  std::vector<pollfd> fds;
  std::vector<size_t> sliceStart;
  std::vector<size_t> uhidStart;
  while (!stopping_) {
    // The descriptor list is rebuilt every iteration because tasks may add devices or attach uhid
    // endpoints between polls.
    fds.clear();
    sliceStart.clear();
    uhidStart.clear();
    fds.push_back({wakeFd_, POLLIN, 0});
    for (const auto& device : devices_) {
      // Each device's vhid slice begins at sliceStart[i] and its uhid slice at uhidStart[i]. The
      // extra trailing sliceStart entry marks where the last slice ends. With the wake descriptor
      // at 0 and a device that adds two descriptors and has no uhid, the values are 1, 3, 3.
      sliceStart.push_back(fds.size());
      device->endpoint->AppendPollFds(fds);
      uhidStart.push_back(fds.size());
      if (device->uhid) device->uhid->AppendPollFds(fds);
    }
    sliceStart.push_back(fds.size());
    const int ready = poll(fds.data(), fds.size(), PollTimeoutMs());
    // On EINTR, handling falls through with ready below zero, so no descriptor is read but due
    // replies still go out.
    if (ready < 0 && errno != EINTR) {
      usleep(10000);  // not expected; keep serving rather than leave callers waiting
      continue;
    }
    if (ready > 0) {
      for (size_t i = 0; i < devices_.size(); ++i) {
        Device& device = *devices_[i];
        const size_t count = uhidStart[i] - sliceStart[i];
        auto onOutput = [this, &device](const uint8_t* report, size_t length) {
          OnOutput(device, report, length);
        };
        device.endpoint->HandlePoll(fds.data() + sliceStart[i], count, onOutput);
        if (device.uhid) {
          device.uhid->HandlePoll(fds.data() + uhidStart[i], sliceStart[i + 1] - uhidStart[i],
                                  onOutput);
        }
      }
    }
    SendDueReplies();
    // Tasks run last so one that adds a device cannot make devices_ disagree with the slice tables
    // used above this round.
    if (ready > 0 && (fds[0].revents & POLLIN)) RunTasks();
  }
  loopThread_ = {};
}

void Simulator::OnOutput(Device& device, const uint8_t* report, size_t length) {
  Response response = device.firmware->HandleOutput(report, length);
  // An unplug answer gets no reply, and UnplugDevice also bumps plugCount, which strands any late
  // replies already queued.
  if (response.unplug) {
    UnplugDevice(device);
    return;
  }
  if (response.reply.empty()) return;
  if (response.delayMs == 0) {
    SendToHost(device, response.reply.data(), response.reply.size());
    return;
  }
  DelayedReply delayed{std::chrono::steady_clock::now() + std::chrono::milliseconds(response.delayMs),
                       &device, device.plugCount, std::move(response.reply)};
  // upper_bound puts a new entry after those with an equal due time, so replies due together go
  // out in arrival order.
  auto at = std::upper_bound(delayed_.begin(), delayed_.end(), delayed.due,
                             [](auto due, const DelayedReply& entry) { return due < entry.due; });
  delayed_.insert(at, std::move(delayed));
}

void Simulator::SendDueReplies() {
  const auto now = std::chrono::steady_clock::now();
  while (!delayed_.empty() && delayed_.front().due <= now) {
    DelayedReply entry = std::move(delayed_.front());
    delayed_.pop_front();
    // An entry is popped even when it is not sent. It is dropped if the device was unplugged, or
    // unplugged and replugged, since it was queued.
    if (entry.plugCount == entry.device->plugCount && DevicePlugged(*entry.device)) {
      SendToHost(*entry.device, entry.report.data(), entry.report.size());
    }
  }
}

Simulator::Device* Simulator::Find(const std::string& name) {
  for (auto& device : devices_) {
    if (device->name == name) return device.get();
  }
  return nullptr;
}

bool Simulator::DevicePlugged(const Device& device) {
  // Once a uhid endpoint is attached it decides the plugged state, and the vhid endpoint is no
  // longer consulted.
  return device.uhid ? device.uhid->plugged() : device.endpoint->plugged();
}

void Simulator::SendToHost(Device& device, const uint8_t* report, size_t length) {
  if (device.uhid) {
    device.uhid->SendInput(report, length);
  } else {
    device.endpoint->SendInput(report, length);
  }
}

std::string Simulator::PlugDevice(Device& device) {
  // Plugging a plugged device counts as success and leaves plugCount unchanged.
  if (DevicePlugged(device)) return {};
  std::string error;
  const bool plugged = device.uhid ? device.uhid->Plug(&error) : device.endpoint->Plug(&error);
  if (!plugged) return error;
  // The count rises only when the plug succeeds, so a failed attempt does not strand queued
  // replies.
  ++device.plugCount;
  return {};
}

void Simulator::UnplugDevice(Device& device) {
  if (!DevicePlugged(device)) return;
  if (device.uhid) {
    device.uhid->Unplug();
  } else {
    device.endpoint->Unplug();
  }
  device.firmware->ReleaseKeys();  // a keyboard comes back with no key held
  ++device.plugCount;
}

std::vector<std::string> Simulator::DeviceNames() {
  std::vector<std::string> names;
  RunOnLoop([&] {
    for (const auto& device : devices_) names.push_back(device->name);
  });
  return names;
}

std::string Simulator::Plug(const std::string& name) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    result = device ? PlugDevice(*device) : "no device " + name;
  });
  return result;
}

std::string Simulator::PlugAll() {
  std::string result;
  RunOnLoop([&] {
    for (auto& device : devices_) {
      std::string error = PlugDevice(*device);
      if (!error.empty() && result.empty()) result = device->name + ": " + error;
    }
  });
  return result;
}

std::string Simulator::Unplug(const std::string& name) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (device) {
      UnplugDevice(*device);
    } else {
      result = "no device " + name;
    }
  });
  return result;
}

std::string Simulator::SendEvent(const std::string& name, uint16_t usage) {
  return SendMadeReport(name, [usage](Firmware& firmware) { return firmware.EventReport(usage); },
                        "");
}

std::string Simulator::SendKey(const std::string& name, uint8_t usage, bool down) {
  return SendMadeReport(
      name, [usage, down](Firmware& firmware) { return firmware.KeyReport(usage, down); },
      " has no keys");
}

std::string Simulator::SendMadeReport(
    const std::string& name, const std::function<std::vector<uint8_t>(Firmware&)>& make,
    const char* whenEmpty) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (!device) {
      result = "no device " + name;
    } else if (!DevicePlugged(*device)) {
      result = name + " is not plugged";
    } else {
      std::vector<uint8_t> report = make(*device->firmware);
      // SendEvent passes "", so its report is sent even when empty. SendKey instead reports
      // "<name> has no keys".
      if (report.empty() && whenEmpty[0] != '\0') {
        result = name + whenEmpty;
      } else {
        SendToHost(*device, report.data(), report.size());
      }
    }
  });
  return result;
}

std::string Simulator::SetFault(const std::string& name, const Fault& fault) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (device) {
      device->firmware->SetFault(fault);
    } else {
      result = "no device " + name;
    }
  });
  return result;
}

std::string Simulator::SetUnplugAfter(const std::string& name, int reports) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (device) {
      device->firmware->SetUnplugAfter(reports);
    } else {
      result = "no device " + name;
    }
  });
  return result;
}

std::string Simulator::SetWireless(const std::string& name, bool on) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (!device) {
      result = "no device " + name;
    } else if (!IsReceiver(device->firmware->kind())) {
      result = name + " is not a receiver";
    } else {
      device->firmware->SetWireless(on);
    }
  });
  return result;
}

std::string Simulator::SetPowerStatus(const std::string& name, const std::vector<uint8_t>& status) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (!device) {
      result = "no device " + name;
    } else if (status.size() != DeviceMemory::kPowerSize) {
      result = "power status takes 6 bytes";
    } else {
      std::copy(status.begin(), status.end(), device->firmware->memory().power.begin());
    }
  });
  return result;
}

bool Simulator::IsPlugged(const std::string& name) {
  bool plugged = false;
  RunOnLoop([&] {
    Device* device = Find(name);
    plugged = device && DevicePlugged(*device);
  });
  return plugged;
}

size_t Simulator::DelayedReplies() {
  size_t count = 0;
  RunOnLoop([&] { count = delayed_.size(); });
  return count;
}

Json::Value Simulator::Dump(const std::string& name) {
  Json::Value out;
  RunOnLoop([&] {
    Device* device = Find(name);
    // out stays a default (null) value, which is how callers tell there is no such device.
    if (!device) return;
    out = device->firmware->Dump();
    out["name"] = device->name;
    out["vid"] = device->vendorId;
    out["pid"] = device->productId;
    out["plugged"] = DevicePlugged(*device);
    // On uhid the kernel reports only whether some process holds the device open.
    const size_t connections =
        device->uhid ? (device->uhid->opened() ? 1 : 0) : device->endpoint->connectionCount();
    out["connections"] = Json::UInt64(connections);
  });
  return out;
}

std::string Simulator::ServeOnUhid(const std::string& name, int fd) {
  std::string result;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (!device) {
      result = "no device " + name;
    } else if (DevicePlugged(*device)) {
      result = name + " is plugged";
    } else {
      // The uhid device is built from the vhid endpoint's identity, so it keeps the same name,
      // IDs, interface number and descriptor.
      device->uhid = std::make_unique<UhidEndpoint>(fd, device->endpoint->identity());
      // Clearing fd marks ownership as passed. Otherwise it is closed below, so the descriptor is
      // consumed on every path.
      fd = -1;
    }
  });
  if (fd >= 0) close(fd);
  return result;
}

bool Simulator::WithFirmware(const std::string& name, const std::function<void(Firmware&)>& fn) {
  bool found = false;
  RunOnLoop([&] {
    Device* device = Find(name);
    if (!device) return;
    found = true;
    fn(*device->firmware);
  });
  return found;
}

}  // namespace sim
