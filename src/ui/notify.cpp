/*
 * Maps each NotifyType to the string carried in TNotifyUI::sType and back, through one constexpr
 * table indexed by the enum's value. A compile-time check keeps every entry at the index of its
 * own type. Because of that check, the name lookup is a plain array index, while the reverse
 * lookup scans the table in order.
 */
#include "ui/notify.h"

#include <array>

namespace ui {

namespace {

struct NotifyName {
  NotifyType type;
  const char* name;
};

// The one table of notification strings, in NotifyType order.
constexpr std::array<NotifyName, static_cast<size_t>(NotifyType::kCount)> kNotifyNames = {{
    {NotifyType::kWindowInit, "windowinit"},
    {NotifyType::kWindowSize, "windowsize"},
    {NotifyType::kClick, "click"},
    {NotifyType::kDbClick, "dbclick"},
    {NotifyType::kSelectChanged, "selectchanged"},
    {NotifyType::kItemSelect, "itemselect"},
    {NotifyType::kItemClick, "itemclick"},
    {NotifyType::kItemActivate, "itemactivate"},
    {NotifyType::kValueChanged, "valuechanged"},
    {NotifyType::kMoveValueChanged, "movevaluechanged"},
    {NotifyType::kColorChanged, "colorchanged"},
    {NotifyType::kTextChanged, "textchanged"},
    {NotifyType::kSetFocus, "setfocus"},
    {NotifyType::kKillFocus, "killfocus"},
    {NotifyType::kReturn, "return"},
    {NotifyType::kMenu, "menu"},
    {NotifyType::kMouseEnter, "msenter"},
    {NotifyType::kMouseLeave, "msleave"},
    {NotifyType::kTimer, "timer"},
    {NotifyType::kDropDown, "dropdown"},
    {NotifyType::kScroll, "scroll"},
    {NotifyType::kTabSelect, "tabselect"},
}};

// Evaluated at compile time: entry i must hold the type whose value is i. The static_assert below
// fails the build otherwise, which NotifyTypeName relies on when it indexes by the enum value.
constexpr bool TableInOrder() {
  for (size_t i = 0; i < kNotifyNames.size(); ++i) {
    if (static_cast<size_t>(kNotifyNames[i].type) != i) return false;
  }
  return true;
}
static_assert(TableInOrder(), "notification table out of order");

}  // namespace

// kCount, or any value at or past the table size, gives an empty string rather than reading past
// the table.
const char* NotifyTypeName(NotifyType type) {
  size_t index = static_cast<size_t>(type);
  return index < kNotifyNames.size() ? kNotifyNames[index].name : "";
}

// Exact, case-sensitive comparison. Strings that custom controls send find no entry and yield
// kCount.
NotifyType NotifyTypeFromName(std::string_view name) {
  for (const NotifyName& entry : kNotifyNames) {
    if (name == entry.name) return entry.type;
  }
  return NotifyType::kCount;
}

}  // namespace ui
