/*
 * Keeps two maps, from control names and from group names, to lists of control pointers that the
 * index does not own. A name can map to several controls in insertion order, and Find returns the
 * first of them. Each removal erases a key when its list becomes empty, so neither map keeps empty
 * lists, and lookups of such keys return nullptr.
 */
#include "ui/control_index.h"

#include <algorithm>

#include "ui/control.h"

namespace ui {

void ControlIndex::Add(CControlUI* control) {
  const std::string& name = control->GetName();
  // Unnamed controls are not indexed, and adding the same control again is ignored.
  if (name.empty()) return;
  auto& list = names_[name];
  if (std::find(list.begin(), list.end(), control) == list.end()) list.push_back(control);
}

void ControlIndex::RemoveName(const std::string& name, CControlUI* control) {
  auto it = names_.find(name);
  if (it == names_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
  // Erasing the emptied key makes FindAll return nullptr instead of an empty list.
  if (list.empty()) names_.erase(it);
}

// Uses the control's current name, so it must run before the name changes; renames go through
// Rename.
void ControlIndex::Remove(CControlUI* control) { RemoveName(control->GetName(), control); }

void ControlIndex::Rename(CControlUI* control, std::string_view oldName) {
  // The old name is passed in because, by the time SetName reports a rename, the control already
  // holds the new name.
  RemoveName(std::string(oldName), control);
  Add(control);
}

CControlUI* ControlIndex::Find(std::string_view name) const {
  auto it = names_.find(name);
  // front is the earliest-added control with that name.
  return it == names_.end() || it->second.empty() ? nullptr : it->second.front();
}

const std::vector<CControlUI*>* ControlIndex::FindAll(std::string_view name) const {
  auto it = names_.find(name);
  return it == names_.end() ? nullptr : &it->second;
}

void ControlIndex::AddToGroup(std::string_view group, CControlUI* control) {
  if (group.empty()) return;
  auto& list = groups_[std::string(group)];
  if (std::find(list.begin(), list.end(), control) == list.end()) list.push_back(control);
}

void ControlIndex::RemoveFromGroup(std::string_view group, CControlUI* control) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  auto& list = it->second;
  list.erase(std::remove(list.begin(), list.end(), control), list.end());
  if (list.empty()) groups_.erase(it);
}

const std::vector<CControlUI*>* ControlIndex::Group(std::string_view group) const {
  auto it = groups_.find(group);
  return it == groups_.end() ? nullptr : &it->second;
}

void ControlIndex::ForgetInGroups(CControlUI* control) {
  for (auto it = groups_.begin(); it != groups_.end();) {
    auto& list = it->second;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
    // erase returns the next iterator, which keeps the loop valid while emptied groups are
    // dropped.
    it = list.empty() ? groups_.erase(it) : std::next(it);
  }
}

void ControlIndex::Clear() {
  names_.clear();
  groups_.clear();
}

}  // namespace ui
