// Small helpers the device pages share for their option controls and numbered control names.
#pragma once

#include <string>
#include <string_view>

#include "ui/button.h"

namespace devices {

// Sets an option's selection without a notification (nothing for other controls).
inline void SelectOption(ui::CControlUI* control, bool selected) {
  if (auto* option = dynamic_cast<ui::COptionUI*>(control)) {
    if (option->IsSelected() != selected) option->Selected(selected, false);
  }
}

inline bool IsOptionSelected(ui::CControlUI* control) {
  auto* option = dynamic_cast<ui::COptionUI*>(control);
  return option != nullptr && option->IsSelected();
}

// True for "prefix" + one digit below `count` (at most 10), with the digit in *number.
inline bool NumberedOption(const std::string& name, std::string_view prefix, int count,
                           int* number) {
  if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0) return false;
  const int digit = name.back() - '0';
  if (digit < 0 || digit >= count) return false;
  *number = digit;
  return true;
}

}  // namespace devices
