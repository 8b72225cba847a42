/*
 * Pairs a CoreAutomationTarget with an AutomationServer that posts commands through ui::PostTask,
 * so every command runs on the toolkit's message loop; the destructor stops the server and joins
 * its threads.
 */
#include "ui/automation/automation_channel.h"

#include "ui/message_loop.h"

namespace ui::automation {

AutomationChannel::AutomationChannel()
    : server_(&target_, [](std::function<void()> task) { return ui::PostTask(std::move(task)); }) {}

AutomationChannel::~AutomationChannel() { Stop(); }

bool AutomationChannel::Start(const std::string& socketPath, std::string* error) {
  return server_.Start(socketPath, error);
}

void AutomationChannel::Stop() { server_.Stop(); }

std::unique_ptr<AutomationChannel> StartAutomationChannel(const std::string& socketPath, std::string* error) {
  auto channel = std::make_unique<AutomationChannel>();
  // When Start fails, the half-built channel is destroyed here and *error keeps the reason.
  if (!channel->Start(socketPath, error)) return nullptr;
  return channel;
}

}  // namespace ui::automation
