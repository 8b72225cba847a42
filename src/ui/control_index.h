// Lookup part of the paint manager: control names and option groups of one window.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class CControlUI;

class ControlIndex {
 public:
  // Adds a named control (no-op for an empty name or when already present).
  void Add(CControlUI* control);
  void Remove(CControlUI* control);
  void Rename(CControlUI* control, std::string_view oldName);
  // The first control registered under the name.
  CControlUI* Find(std::string_view name) const;
  const std::vector<CControlUI*>* FindAll(std::string_view name) const;

  void AddToGroup(std::string_view group, CControlUI* control);
  void RemoveFromGroup(std::string_view group, CControlUI* control);
  const std::vector<CControlUI*>* Group(std::string_view group) const;
  // Removes the control from every group.
  void ForgetInGroups(CControlUI* control);

  void Clear();

 private:
  void RemoveName(const std::string& name, CControlUI* control);
  std::map<std::string, std::vector<CControlUI*>, std::less<>> names_;
  std::map<std::string, std::vector<CControlUI*>, std::less<>> groups_;
};

}  // namespace ui
