// Automation requests from untrusted bytes: one request line is parsed and every command's fields
// are read and checked (numbers, strings, booleans, the wait's time-out and condition) against a
// target that answers for one control of each kind. No input may crash, throw or convert a
// number out of range; every request gets an answer object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plat/json_file.h"
#include "ui/automation/automation_commands.h"

namespace {

using namespace ui::automation;

// "title" is a label (text), "level" a slider (value, min, max), "list" a combo (items, cursel,
// selected). Other names are missing controls, other windows missing windows.
class StubTarget : public AutomationTarget {
 public:
  Json::Value Windows() override {
    Json::Value list(Json::arrayValue);
    Json::Value window;
    window["class"] = "MainWnd";
    window["visible"] = true;
    list.append(window);
    return list;
  }
  Outcome Get(const ControlRef& ref, Json::Value* state) override {
    Outcome found = Find(ref);
    if (!found.ok()) return found;
    (*state)["class"] = ref.name;
    (*state)["text"] = "hello";
    (*state)["value"] = level_;
    (*state)["min"] = -5;
    (*state)["max"] = 1.5;
    (*state)["selected"] = true;
    Json::Value items(Json::arrayValue);
    items.append("a");
    items.append(2);
    (*state)["items"] = items;
    return {};
  }
  Outcome Click(const ControlRef& ref) override { return Find(ref); }
  Outcome Select(const ControlRef& ref, int) override { return Find(ref); }
  Outcome Check(const ControlRef& ref, bool) override { return Find(ref); }
  Outcome SetText(const ControlRef& ref, const std::string&) override { return Find(ref); }
  Outcome Focus(const ControlRef& ref, bool) override { return Find(ref); }
  Outcome SetValue(const ControlRef& ref, int value) override {
    Outcome found = Find(ref);
    if (found.ok()) level_ = value;
    return found;
  }
  Outcome Key(int, bool, bool) override { return {Status::kNotApplicable, "capture is off"}; }
  Outcome Screenshot(const std::string&, const std::string&) override { return {}; }
  void Quit() override {}

 private:
  static Outcome Find(const ControlRef& ref) {
    if (!ref.window.empty() && ref.window != "MainWnd") return {Status::kNoWindow, ref.window};
    if (ref.name != "title" && ref.name != "level" && ref.name != "list") {
      return {Status::kNoControl, ref.name};
    }
    if (ref.index < 0) abort();  // the reader must have refused it
    return {};
  }
  int level_ = 0;
};

void ExpectAnswer(const Json::Value& answer) {
  // An answer is an object with "ok", and a failure says why.
  if (!answer.isObject() || !answer["ok"].isBool()) abort();
  if (!answer["ok"].asBool() && !answer["error"].isString()) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static StubTarget target;
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const Json::Value request = plat::ParseJson(line);
  if (!request.isObject()) return 0;

  int64_t timeoutMs = 0;
  Json::Value error;
  if (ReadWaitTimeout(request, &timeoutMs, &error)) {
    if (timeoutMs < 0 || timeoutMs > kMaxWaitMs) abort();
  } else {
    ExpectAnswer(error);
  }
  // One step of a wait: met (an ok answer), not yet (no answer), or an error answer.
  Json::Value waitAnswer;
  if (WaitConditionMet(target, request, &waitAnswer)) {
    if (!waitAnswer["ok"].asBool()) abort();
  } else if (waitAnswer.isMember("ok")) {
    ExpectAnswer(waitAnswer);
  }
  ExpectAnswer(RunCommand(target, request));
  return 0;
}
