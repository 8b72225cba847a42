/*
 * Turns a parsed JSON request into calls on an AutomationTarget, and the target's Outcome into a
 * JSON answer. Small readers check each field's type and range. On failure they leave a finished
 * bad-request answer in *error, which the caller returns unchanged. RunCommand dispatches every op
 * except "wait" and "quit". WaitConditionMet is one poll of a wait and ReadWaitTimeout is its time
 * limit; the server drives both.
 */
#include "ui/automation/automation_commands.h"

#include <algorithm>
#include <cstdint>

#include "plat/json_file.h"

namespace ui::automation {

const char* StatusName(Status status) {
  switch (status) {
    case Status::kOk: return "ok";
    case Status::kNoWindow: return "no-window";
    case Status::kNoControl: return "no-control";
    case Status::kNotApplicable: return "not-applicable";
    case Status::kBadRequest: return "bad-request";
    case Status::kTimeout: return "timeout";
  }
  // Reached only for a value outside the enum's named cases, which then reads as bad-request.
  return "bad-request";
}

// Example: kNoControl with the detail "\"save\" in Prefs" gives {"ok": false, "error":
// "no-control: \"save\" in Prefs"}; an empty detail leaves just the kind name.
Json::Value ErrorAnswer(Status status, const std::string& detail) {
  Json::Value answer(Json::objectValue);
  answer["ok"] = false;
  std::string text = StatusName(status);
  if (!detail.empty()) text += ": " + detail;
  answer["error"] = text;
  return answer;
}

Json::Value OutcomeAnswer(const Outcome& outcome) {
  if (!outcome.ok()) return ErrorAnswer(outcome.status, outcome.detail);
  Json::Value answer(Json::objectValue);
  answer["ok"] = true;
  return answer;
}

namespace {

// Reads an integer field within [min, max]; false when present with another type, out of that
// range, or missing while required.
bool ReadInt(const Json::Value& request, const char* key, bool required, int* out, Json::Value* error,
             int min = INT32_MIN, int max = INT32_MAX) {
  const Json::Value& value = request[key];
  // An absent key reads as null; an optional field then keeps the caller's value in *out, while a
  // required one is passed on to the range check.
  if (value.isNull() && !required) return true;
  int64_t number = 0;
  switch (plat::JsonBoundedNumber(value, min, max, true, &number)) {
    case plat::JsonNumber::kOk:
      *out = static_cast<int>(number);
      return true;
    // Example: "index": -1 against 0..INT32_MAX yields "\"index\" must be from 0 to 2147483647";
    // every result other than kOk and kOutOfRange gets the "must be an integer" text.
    case plat::JsonNumber::kOutOfRange:
      *error = ErrorAnswer(Status::kBadRequest, std::string("\"") + key + "\" must be from " +
                                                    std::to_string(min) + " to " + std::to_string(max));
      return false;
    default:
      *error = ErrorAnswer(Status::kBadRequest, std::string("\"") + key + "\" must be an integer");
      return false;
  }
}

bool ReadString(const Json::Value& request, const char* key, bool required, std::string* out,
                Json::Value* error) {
  const Json::Value& value = request[key];
  if (value.isNull() && !required) return true;
  if (!value.isString()) {
    *error = ErrorAnswer(Status::kBadRequest, std::string("\"") + key + "\" must be a string");
    return false;
  }
  *out = value.asString();
  return true;
}

// There is no optional form here: a missing key is null, not a bool, and fails, so callers that
// allow omission test isNull first, as "extended" does.
bool ReadBool(const Json::Value& request, const char* key, bool* out, Json::Value* error) {
  const Json::Value& value = request[key];
  if (!value.isBool()) {
    *error = ErrorAnswer(Status::kBadRequest, std::string("\"") + key + "\" must be true or false");
    return false;
  }
  *out = value.asBool();
  return true;
}

bool SameValue(const Json::Value& a, const Json::Value& b) {
  // Numbers compare as doubles, so 1, 1.0 and an unsigned 1 all match; bools are kept off this
  // path and go to operator==, so true never matches 1.
  if (a.isNumeric() && b.isNumeric() && !a.isBool() && !b.isBool()) return a.asDouble() == b.asDouble();
  return a == b;
}

}  // namespace

// Only "name" is required; "window" stays empty (the main window) and "index" stays 0 when absent,
// and a negative index is refused.
bool ReadControlRef(const Json::Value& request, ControlRef* ref, Json::Value* error) {
  if (!ReadString(request, "name", true, &ref->name, error)) return false;
  if (!ReadString(request, "window", false, &ref->window, error)) return false;
  return ReadInt(request, "index", false, &ref->index, error, 0, INT32_MAX);
}

bool ReadWaitTimeout(const Json::Value& request, int64_t* timeoutMs, Json::Value* error) {
  *timeoutMs = kDefaultWaitMs;
  const Json::Value& value = request["timeout_ms"];
  if (value.isNull()) return true;
  int64_t number = 0;
  if (plat::JsonBoundedNumber(value, 0, kLongestWaitRequestMs, false, &number) != plat::JsonNumber::kOk) {
    *error = ErrorAnswer(Status::kBadRequest, "\"timeout_ms\" must be a number of milliseconds from 0 to " +
                                                  std::to_string(kLongestWaitRequestMs));
    return false;
  }
  *timeoutMs = std::min(number, kMaxWaitMs);
  return true;
}

Json::Value RunCommand(AutomationTarget& target, const Json::Value& request) {
  // A missing or non-string "op" becomes empty and ends in the "no \"op\"" error below.
  const std::string op = request["op"].isString() ? request["op"].asString() : std::string();
  Json::Value error;
  if (op == "windows") {
    Json::Value answer(Json::objectValue);
    answer["ok"] = true;
    answer["windows"] = target.Windows();
    return answer;
  }
  if (op == "key") {
    int scancode = 0;
    bool extended = false, down = false;
    if (!ReadInt(request, "scancode", true, &scancode, &error)) return error;
    // "extended" is optional but must be a bool when present; "down" is required.
    if (!request["extended"].isNull() && !ReadBool(request, "extended", &extended, &error)) return error;
    if (!ReadBool(request, "down", &down, &error)) return error;
    return OutcomeAnswer(target.Key(scancode, extended, down));
  }
  if (op == "screenshot") {
    std::string path, window;
    if (!ReadString(request, "path", true, &path, &error)) return error;
    if (!ReadString(request, "window", false, &window, &error)) return error;
    // An empty path passes ReadString's type check, so it is refused here before the target is
    // called.
    if (path.empty()) return ErrorAnswer(Status::kBadRequest, "\"path\" is empty");
    return OutcomeAnswer(target.Screenshot(window, path));
  }

  // Only these ops read a ControlRef; checking the list first gives an unknown op its own error
  // instead of a missing-"name" one.
  const bool namesControl = op == "get" || op == "click" || op == "select" || op == "check" ||
                            op == "settext" || op == "focus" || op == "blur" || op == "setvalue";
  if (!namesControl) {
    return ErrorAnswer(Status::kBadRequest, op.empty() ? "no \"op\"" : "unknown op \"" + op + "\"");
  }
  ControlRef ref;
  if (!ReadControlRef(request, &ref, &error)) return error;

  if (op == "get") {
    Json::Value state(Json::objectValue);
    // The control's state object becomes the answer itself with "ok" added, so fields such as
    // "text" and "visible" sit at the top level.
    Outcome outcome = target.Get(ref, &state);
    if (!outcome.ok()) return OutcomeAnswer(outcome);
    state["ok"] = true;
    return state;
  }
  if (op == "click") return OutcomeAnswer(target.Click(ref));
  if (op == "focus") return OutcomeAnswer(target.Focus(ref, true));
  if (op == "blur") return OutcomeAnswer(target.Focus(ref, false));
  if (op == "select") {
    int item = 0;
    if (!ReadInt(request, "item", true, &item, &error)) return error;
    return OutcomeAnswer(target.Select(ref, item));
  }
  if (op == "check") {
    bool selected = false;
    if (!ReadBool(request, "selected", &selected, &error)) return error;
    return OutcomeAnswer(target.Check(ref, selected));
  }
  if (op == "settext") {
    std::string text;
    if (!ReadString(request, "text", true, &text, &error)) return error;
    return OutcomeAnswer(target.SetText(ref, text));
  }
  // setvalue
  int value = 0;
  // Only "setvalue" reaches this point, since it is the one name in the list above not handled
  // earlier.
  if (!ReadInt(request, "value", true, &value, &error)) return error;
  return OutcomeAnswer(target.SetValue(ref, value));
}

bool WaitConditionMet(AutomationTarget& target, const Json::Value& request, Json::Value* answer) {
  ControlRef ref;
  if (!ReadControlRef(request, &ref, answer)) return false;
  std::string attr;
  if (!ReadString(request, "attr", true, &attr, answer)) return false;
  if (!request.isMember("equals")) {
    *answer = ErrorAnswer(Status::kBadRequest, "no \"equals\"");
    return false;
  }
  Json::Value state(Json::objectValue);
  Outcome outcome = target.Get(ref, &state);
  if (!outcome.ok()) {
    *answer = OutcomeAnswer(outcome);
    return false;
  }
  // A missing attribute gives not-applicable, which the wait loop treats as final rather than
  // retrying.
  if (!state.isMember(attr)) {
    *answer = ErrorAnswer(Status::kNotApplicable, "the control has no \"" + attr + "\"");
    return false;
  }
  *answer = Json::Value(Json::objectValue);
  if (!SameValue(state[attr], request["equals"])) return false;
  (*answer)["ok"] = true;
  (*answer)[attr] = state[attr];
  return true;
}

}  // namespace ui::automation
