// Child processes for the integration tests: the program (pelka-device) with its automation
// socket, and the device simulator (pelka-devsim) driven through its standard input. Every wait
// is bounded; children are killed when their object goes.
#pragma once

#include <json/value.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace itest {

// One child process with optional pipes to its standard input and output.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `args[0]` with the environment of this process plus `env`. False when it could not
  // be started.
  // With a log path the child's standard error goes to that file.
  bool Start(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
             bool pipeStdio, const std::string& errorLog = {});
  // Waits at most timeoutMs for the process to end; its exit status (or -1 on time-out, -2 when
  // killed by a signal).
  int Wait(int timeoutMs);
  // SIGTERM, a bounded wait, then SIGKILL.
  void Kill();
  bool Running();
  pid_t pid() const { return pid_; }

  bool WriteLine(const std::string& line);
  // One line of the child's output (without "\n"); false on time-out or end of output.
  bool ReadLine(std::string* line, int timeoutMs);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

// A JSON-lines client of the automation socket.
class AutomationClient {
 public:
  ~AutomationClient();
  bool Connect(const std::string& path, int timeoutMs);
  // One request and its answer (null on failure or after timeoutMs).
  Json::Value Call(const std::string& request, int timeoutMs = 15000);
  void Close();

 private:
  int fd_ = -1;
  std::string pending_;
};

std::string ProgramPath();
std::string SimulatorPath();

// The program and a simulator sharing one private bus and private user folders.
class Harness {
 public:
  Harness();
  ~Harness();

  const testing_support::TempFolder& folder() const { return folder_; }
  std::string BusFolder() const { return folder_ / "bus"; }
  std::string SocketPath() const { return folder_ / "automation.sock"; }
  std::map<std::string, std::string> Environment() const;
  void SetEnv(const std::string& name, const std::string& value) { extraEnv_[name] = value; }
  // Starts this program file instead of the build tree's (an installed copy).
  void SetProgram(const std::string& path) { programPath_ = path; }

  // Starts the program and waits until its automation channel answers.
  bool StartProgram(const std::vector<std::string>& extraArgs = {});
  // Starts the simulator with the devices ("keyboard@kb1", "headset@hs") and waits for "ready".
  bool StartSimulator(const std::vector<std::string>& devices);
  // One simulator command; true when it answered "ok".
  bool Sim(const std::string& command);

  Json::Value Call(const std::string& request, int timeoutMs = 15000);
  // The state of a device page through the pseudo-window ("keyboard", "HD", ...).
  Json::Value Device(const std::string& kind);
  // Waits (bounded) until the field of the named control (or pseudo-window device) equals value.
  bool Wait(const std::string& window, const std::string& name, const std::string& attr,
            const Json::Value& value, int timeoutMs = 8000);
  bool WaitDevice(const std::string& kind, const std::string& attr, const Json::Value& value,
                  int timeoutMs = 8000) {
    return Wait("PelkaApp", kind, attr, value, timeoutMs);
  }

  // The "Device" object of the first profile file in a device kind's data folder ("keyboard",
  // "mouse", ...); null when there is none.
  Json::Value StoredProfile(const std::string& kindFolder) const;

  // Whether the main window is shown, polled until it equals `visible` (bounded).
  bool WaitWindowVisible(bool visible, int timeoutMs = 8000);

  ChildProcess& program() { return program_; }
  ChildProcess& simulator() { return simulator_; }

 private:
  testing_support::TempFolder folder_;
  std::map<std::string, std::string> extraEnv_;
  std::string programPath_ = ProgramPath();
  ChildProcess program_;
  ChildProcess simulator_;
  AutomationClient client_;
};

// A short quoted JSON string.
std::string Quoted(const std::string& text);

}  // namespace itest
