// The program's automation channel in one object: the toolkit target and its socket server,
// commands posted to the toolkit's message loop. main() calls StartAutomationChannel when the
// command line has "--automation SOCKET" and keeps the result until the loop has ended.
#pragma once

#include <memory>
#include <string>

#include "ui/automation/automation_server.h"
#include "ui/automation/core_target.h"

namespace ui::automation {

class AutomationChannel {
 public:
  AutomationChannel();
  ~AutomationChannel();  // stops the server (joins its threads)

  bool Start(const std::string& socketPath, std::string* error);
  void Stop();
  CoreAutomationTarget& target() { return target_; }
  AutomationServer& server() { return server_; }

 private:
  CoreAutomationTarget target_;
  AutomationServer server_;
};

// Starts the channel on the socket; nullptr (with the reason in *error) when it cannot listen.
// Call on the window thread after SetBackend.
std::unique_ptr<AutomationChannel> StartAutomationChannel(const std::string& socketPath,
                                                          std::string* error = nullptr);

}  // namespace ui::automation
