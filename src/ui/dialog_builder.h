// CDialogBuilder: builds a control tree from an XML layout file (format: ui/LAYOUT_FORMAT.md).
// Class names the control factory does not know are asked of the callback; unknown elements and
// attributes are reported with file and line in the debug log and skipped.
#pragma once

#include <string>
#include <string_view>

namespace ui {

class CControlUI;
class CPaintManagerUI;

class IDialogBuilderCallback {
 public:
  virtual ~IDialogBuilderCallback() = default;
  // A new control for the class name, or nullptr when the callback does not know it.
  virtual CControlUI* CreateControl(std::string_view className) = 0;
};

class CDialogBuilder {
 public:
  // Builds `file`: a resource id of the resource index ("XML_MAIN"), a path relative to the
  // resource path, or an absolute path. With a manager, the <Window> element's settings (size,
  // fonts, default attributes) go to it and the tree is attached to it (not as its root; the
  // caller attaches). With a parent container the built controls are added to it and the first
  // one is returned. nullptr when the file cannot be read or parsed or has no control.
  CControlUI* Create(std::string_view file, IDialogBuilderCallback* callback = nullptr,
                     CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr);
  // Same from XML text; `sourceName` names it in diagnostics.
  CControlUI* CreateFromString(std::string_view xml, IDialogBuilderCallback* callback = nullptr,
                               CPaintManagerUI* manager = nullptr, CControlUI* parent = nullptr,
                               std::string_view sourceName = "<string>");

  // Diagnostics of the last Create (one line per problem, "file:line: text").
  const std::string& GetDiagnostics() const { return diagnostics_; }
  int GetProblemCount() const { return problems_; }

 private:
  friend class LayoutReader;
  std::string diagnostics_;
  int problems_ = 0;
  int includes_ = 0;
};

}  // namespace ui
