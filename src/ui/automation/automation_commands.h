// One automation request, executed against a target on the window thread.
#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

#include "ui/automation/automation_target.h"

namespace ui::automation {

// Default of the "wait" command's "timeout_ms", and the longest wait: a longer time-out waits this
// long. A request above kLongestWaitRequestMs (or not a finite number) is a bad request.
constexpr int64_t kDefaultWaitMs = 5000;
constexpr int64_t kMaxWaitMs = 10 * 60 * 1000;
constexpr int64_t kLongestWaitRequestMs = INT32_MAX;

// Runs every command but "wait" and "quit" (the server handles those two, since they span time
// or end the program). Returns the answer object without "id".
Json::Value RunCommand(AutomationTarget& target, const Json::Value& request);

// A failure answer: {"ok": false, "error": "<kind>[: detail]"}.
Json::Value ErrorAnswer(Status status, const std::string& detail);
Json::Value OutcomeAnswer(const Outcome& outcome);

// The fields of a request naming a control; false (with an error answer) when "name" is missing
// or a field has the wrong type.
bool ReadControlRef(const Json::Value& request, ControlRef* ref, Json::Value* error);

// The "wait" command's time-out in milliseconds (default kDefaultWaitMs, at most kMaxWaitMs);
// false (with an error answer) when "timeout_ms" is not a number from 0 to kLongestWaitRequestMs.
bool ReadWaitTimeout(const Json::Value& request, int64_t* timeoutMs, Json::Value* error);

// One step of "wait": whether the control's attribute equals the wanted value now. Numbers are
// compared by value whatever their JSON type. Fills *answer with an error answer when the
// control cannot be read (no-window, no-control, bad-request).
bool WaitConditionMet(AutomationTarget& target, const Json::Value& request, Json::Value* answer);

}  // namespace ui::automation
