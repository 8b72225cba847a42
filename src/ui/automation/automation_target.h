// What the automation channel drives: the program's windows and controls, seen through the
// toolkit. Every call is made on the window thread, one command at a time.
#pragma once

#include <json/value.h>

#include <string>

namespace ui::automation {

// Result kinds; their names start the "error" text of a failed answer.
enum class Status { kOk, kNoWindow, kNoControl, kNotApplicable, kBadRequest, kTimeout };

const char* StatusName(Status status);

struct Outcome {
  Status status = Status::kOk;
  std::string detail;  // appended to the error text after ": "

  bool ok() const { return status == Status::kOk; }
  static Outcome Ok() { return {}; }
};

// A control by name in a top-level window (by window class name; empty = the main window);
// index picks the n-th control of that name in tree order.
struct ControlRef {
  std::string window;
  std::string name;
  int index = 0;
};

class AutomationTarget {
 public:
  virtual ~AutomationTarget() = default;

  // [{"class","title","visible","modal"}] in creation order.
  virtual Json::Value Windows() = 0;
  // The control's state object (fields as the "get" answer lists them).
  virtual Outcome Get(const ControlRef& ref, Json::Value* state) = 0;
  virtual Outcome Click(const ControlRef& ref) = 0;
  virtual Outcome Select(const ControlRef& ref, int item) = 0;
  virtual Outcome Check(const ControlRef& ref, bool selected) = 0;
  virtual Outcome SetText(const ControlRef& ref, const std::string& text) = 0;
  virtual Outcome Focus(const ControlRef& ref, bool focus) = 0;
  virtual Outcome SetValue(const ControlRef& ref, int value) = 0;
  virtual Outcome Key(int scancode, bool extended, bool down) = 0;
  // Renders the window (empty = main) to a PNG file.
  virtual Outcome Screenshot(const std::string& window, const std::string& path) = 0;
  // Starts closing the program as the tray menu's exit does. The program may end after this
  // returns, never inside it (the answer still has to be written).
  virtual void Quit() = 0;
};

}  // namespace ui::automation
