/*
 * Edits one key's assignment, a type byte with two parameter bytes, through a panel of combos,
 * edit boxes and modifier options found by name. Bind, called through InitPanel, looks the
 * sub-controls up and fills the table-backed combos once; the other methods skip any sub-control
 * it did not find. Show decodes an assignment into the fields of its category and selects that
 * category's function-combo entry and tab page. BuildAssignment reads the selected category's
 * fields back into key_.current. key_ holds the current and default assignments, kept_ holds the
 * assignment DropEdit returns to, and OnCapturedKey turns a captured scan code into a keyboard
 * assignment.
 */
#include "editors/key_set_control.h"

#include <charconv>

#include "device/device_catalogue.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/edit.h"
#include "ui/list.h"
#include "ui/resource_manager.h"

namespace editors {
namespace {

constexpr char kLayout[] = "keyset_layout";
constexpr char kFunctionCombo[] = "keyset_function_combo";
constexpr char kPages[] = "function_switch_tablayout";
// Modifier options are named by this prefix plus their index, 0 to kModifierOptions - 1.
constexpr char kModifierPrefix[] = "key_ComBox_check_";

// Keyboard rows 0..7 are the modifiers; rows from 8 on are ordinary keys.
constexpr int kModifierRows = 8;
// Above this first parameter a keyboard assignment is not a modifier combination of the list.
constexpr uint8_t kHighestModifierBit = 0x80;
// In swing and wheel p2, the top bit is the direction (combo row 1) and the low seven bits are the
// count.
constexpr uint8_t kWheelDown = 0x80;
constexpr uint8_t kCountBits = 0x7F;

// Names of the combination list rows, in the order of the combination table (O, N, Z, S, C, X,
// V, F, A, -, =).
constexpr const char* kCombinationNames[] = {
    "custem_open", "custem_new",        "custem_undo", "custem_save",     "custem_copy",
    "custem_cut",  "custem_paste",      "custem_find", "custem_select_all", "custem_zoom_out",
    "custem_zoom_in"};

// Items mark their text as a language key, so combos show translated names; userData defaults to
// empty.
void AddItem(ui::CComboUI* combo, const std::string& text, std::string_view userData = {}) {
  auto* item = new ui::CListLabelElementUI();
  item->SetResourceText(true);
  item->SetText(text);
  item->SetUserData(userData);
  combo->Add(item);
}

// Fills a combo that is still empty with the names of a code table, in row order.
void FillFromTable(ui::CComboUI* combo, std::span<const data::CodeRow> table) {
  // A combo that already has items is left as it is, so a repeated fill adds no duplicates.
  if (combo == nullptr || combo->GetCount() > 0) return;
  for (const data::CodeRow& row : table) AddItem(combo, row.name);
}

int CurSel(const ui::CComboUI* combo) {
  return combo != nullptr ? combo->GetCurSel() : -1;
}

void Select(ui::CComboUI* combo, int index) {
  // A negative or too large index, such as -1, leaves the combo's selection unchanged.
  if (combo != nullptr && index >= 0 && index < combo->GetCount()) {
    combo->SelectItem(index, false, false);
  }
}

void Clear(ui::CComboUI* combo) {
  if (combo != nullptr) combo->SelectItem(-1, false, false);
}

// The row of a table the combo's selection names, or nothing.
std::optional<data::Assignment> RowAt(const ui::CComboUI* combo, std::span<const data::CodeRow> table) {
  // The combo row is used directly as the table row, so the combo must list the table in the same
  // order; no selection, or a row past the table, gives nothing.
  const int row = CurSel(combo);
  if (row < 0 || row >= static_cast<int>(table.size())) return std::nullopt;
  return table[static_cast<size_t>(row)].code();
}

// The first ordinary keyboard row (type 0x20 without modifier) with this usage, or -1.
int FindPlainKeyRow(uint8_t usage) {
  const std::span<const data::CodeRow> table = data::KeyboardTable();
  for (size_t row = 0; row < table.size(); ++row) {
    const data::CodeRow& r = table[row];
    if (r.type == data::kTypeKeyboard && r.p1 == 0 && r.p2 == usage) return static_cast<int>(row);
  }
  return -1;
}

// The modifier row (0..7) with this modifier bit, or -1.
int FindModifierRow(uint8_t bit) {
  const std::span<const data::CodeRow> table = data::KeyboardTable();
  // Only the first kModifierRows rows are searched, and p1 must equal the bit exactly, so a
  // combination such as 0x03 matches no row and gives -1.
  for (int row = 0; row < kModifierRows && row < static_cast<int>(table.size()); ++row) {
    if (table[static_cast<size_t>(row)].p1 == bit) return row;
  }
  return -1;
}

// Both macro types share one category; any unlisted type gives kCategoryNone.
int CategoryOfType(uint8_t type) {
  switch (type) {
    case data::kTypeMouseButton: return kCategoryMouseButton;
    case data::kTypeSwing: return kCategorySwing;
    case data::kTypeWheel: return kCategoryWheel;
    case data::kTypeDpi: return kCategoryDpi;
    case data::kTypeRapidFire: return kCategoryRapidFire;
    case data::kTypeKeyboard: return kCategoryKeyboard;
    case data::kTypeConsumer: return kCategoryMedia;
    case data::kTypeSystem: return kCategorySystem;
    case data::kTypeMacro:
    case data::kTypeMacroCount: return kCategoryMacro;
    case data::kTypeGun: return kCategoryGun;
    case 0xB0: return kCategoryCombination;
    default: return kCategoryNone;
  }
}

// Delay in the high nibble, speed in the low one.
uint8_t Timing(int delay, int speed) {
  // Each value keeps only its low four bits: delay 3 and speed 5 give 0x35, and delay 17 gives 1
  // in the high nibble.
  return static_cast<uint8_t>(((delay & 15) << 4) | (speed & 15));
}

}  // namespace

int ModifierOptionOfRow(int row) {
  // For any row from 0 up, the result is at least 1, so a modifier row never selects option 0,
  // which stands for no modifier.
  return ((row + 1) % kModifierOptions) + (row + 1) / kModifierOptions;
}

CKeySetControlUI::~CKeySetControlUI() = default;

std::string_view CKeySetControlUI::GetClass() const { return "KeySetControlUI"; }

ui::CControlUI* CreateKeySetControl() { return new CKeySetControlUI(); }

// ---------------------------------------------------------------------------------------------
// Page initialisation

void CKeySetControlUI::InitPanel(int deviceType, ui::WindowHandle mainWindow) {
  // Bind must come first, because SetDeviceKind reads the function combo that Bind finds. The
  // panel stays hidden until Show finds a category to show.
  Bind();
  SetDeviceKind(deviceType);
  if (layout_) layout_->SetVisible(false);
  mainWindow_ = mainWindow;
}

void CKeySetControlUI::Bind() {
  auto combo = [this](const char* name) { return dynamic_cast<ui::CComboUI*>(FindSubControl(name)); };
  auto edit = [this](const char* name) { return dynamic_cast<ui::CEditUI*>(FindSubControl(name)); };
  layout_ = FindSubControl(kLayout);
  functionCombo_ = combo(kFunctionCombo);
  pages_ = dynamic_cast<ui::CTabLayoutUI*>(FindSubControl(kPages));
  defaultBtn_ = FindSubControl("key_butt_keydefalut");
  saveBtn_ = FindSubControl("key_butt_keysave");
  cancelBtn_ = FindSubControl("key_butt_keycancel");
  proSaveBtn_ = FindSubControl("key_butt_prosave");
  mouseCombo_ = combo("keyset_mousekey_combo");
  swingCombo_ = combo("keyset_mouseswing_combo");
  swingCount_ = edit("keyset_mouseswing_num_edit");
  swingDelay_ = edit("keyset_mouseswing_delay_edit");
  swingSpeed_ = edit("keyset_mouseswing_speed_edit");
  wheelCombo_ = combo("keyset_mousewheel_combo");
  wheelCount_ = edit("keyset_mousewheel_num_edit");
  wheelDelay_ = edit("keyset_mousewheel_delay_edit");
  wheelSpeed_ = edit("keyset_mousewheel_speed_edit");
  dpiCombo_ = combo("keyset_mousedpi_combo");
  fireInterval_ = edit("keyset_mousefire_interval_edit");
  fireCount_ = edit("keyset_mousefire_num_edit");
  keyText_ = edit("keyset_keyboard_text_edit");
  // The key box holds the key's language key; it shows its name (and its tip) in the language.
  if (keyText_ != nullptr) keyText_->SetResourceText(true);
  // Option groups are window-wide and the keyboard and mouse pages each hold an editor: every
  // panel's modifier options form a group of their own.
  static int panels = 0;
  // The counter is shared by every instance and rises on every Bind call, but only a panel's first
  // Bind applies the group, giving names such as key_ComBox_check_group_0.
  const std::string group = std::string(kModifierPrefix) + "group_" + std::to_string(panels++);
  for (int i = 0; i < kModifierOptions; ++i) {
    modifiers_[i] =
        dynamic_cast<ui::COptionUI*>(FindSubControl(kModifierPrefix + std::to_string(i)));
    if (modifiers_[i] != nullptr && !bound_) modifiers_[i]->SetGroup(group);
  }
  mediaCombo_ = combo("keyset_media_combo");
  systemCombo_ = combo("keyset_system_combo");
  macroCombo_ = combo("keyset_macro_combo");
  macroModeCombo_ = combo("keyset_macro_over_combo");
  macroCountLayout_ = FindSubControl("keyset_macro_cycle_layout");
  macroCount_ = edit("keyset_macro_cycle_edit");
  gunCombo_ = combo("keyset_gunkey_combo");
  comboKeyCombo_ = combo("keyset_combokey_combo");

  // Sub-controls are looked up again on each call, but the combos are filled and the groups set
  // only once per panel.
  if (bound_) return;
  bound_ = true;
  FillFromTable(mouseCombo_, data::MouseButtonTable());
  FillFromTable(dpiCombo_, data::DpiTable());
  FillFromTable(mediaCombo_, data::MediaTable());
  FillFromTable(systemCombo_, data::SystemTable());
  if (comboKeyCombo_ != nullptr && comboKeyCombo_->GetCount() == 0) {
    for (const char* name : kCombinationNames) AddItem(comboKeyCombo_, name);
  }
}

void CKeySetControlUI::SetDeviceKind(int deviceType) {
  deviceType_ = deviceType;
  // Only keyboard devices change anything: their DPI and gun entries are hidden, matched by the
  // category number stored as text in user data. Nothing here shows them again for another kind.
  if (functionCombo_ == nullptr || deviceType != device::kTypeKeyboard) return;
  for (int i = 0; i < functionCombo_->GetCount(); ++i) {
    ui::CControlUI* item = functionCombo_->GetItemAt(i);
    const std::string& data = item->GetUserData();
    if (data == std::to_string(kCategoryDpi) || data == std::to_string(kCategoryGun)) {
      item->SetVisible(false);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Macro list

void CKeySetControlUI::FillMacroList(const std::vector<std::string>& names) {
  if (macroCombo_ == nullptr) return;
  // The combo row is the macro number that an assignment's p1 holds, so names must come in that
  // order; the selection is cleared afterwards.
  macroCombo_->RemoveAll();
  for (const std::string& name : names) AddMacroName(name);
  Clear(macroCombo_);
}

void CKeySetControlUI::AddMacroName(const std::string& name) {
  if (macroCombo_ == nullptr) return;
  // Macro names are the user's own: shown as they are, never looked up as language keys.
  auto* item = new ui::CListLabelElementUI();
  item->SetText(name);
  macroCombo_->Add(item);
}

void CKeySetControlUI::RemoveMacroName(int index) {
  if (macroCombo_ != nullptr && index >= 0 && index < macroCombo_->GetCount()) {
    macroCombo_->RemoveAt(index);
  }
}

void CKeySetControlUI::RenameMacroName(int index, const std::string& name) {
  if (macroCombo_ == nullptr || index < 0 || index >= macroCombo_->GetCount()) return;
  macroCombo_->GetItemAt(index)->SetText(name);
  macroCombo_->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// Showing an assignment

void CKeySetControlUI::LoadKey(const data::KeyEntry& key) {
  key_ = key;
  // kept_ is the assignment DropEdit returns to, until KeepEdit takes the current one instead.
  kept_ = key.current;
  Show(key_.current);
}

void CKeySetControlUI::KeepEdit() { kept_ = key_.current; }

bool CKeySetControlUI::DropEdit() {
  const bool changed = key_.current != kept_;
  key_.current = kept_;
  ShowCurrent();
  return changed;
}

void CKeySetControlUI::HidePanel() {
  if (layout_) layout_->SetVisible(false);
}

void CKeySetControlUI::ShowDefault() {
  // The default becomes the assignment the fields are built on: a keyboard key takes its usage
  // from the current assignment, so showing the default alone would build "no key".
  key_.current = key_.defaults;
  // kept_ is left untouched, so DropEdit after this returns to the assignment from before the
  // default.
  Show(key_.current);
}

void CKeySetControlUI::ShowCurrent() { Show(key_.current); }

void CKeySetControlUI::Show(data::Assignment code) {
  // The category comes from the type, except that a keyboard assignment with p1 above 0x80 is
  // shown as a combination.
  int category = CategoryOfType(code.type);
  switch (code.type) {
    case data::kTypeMouseButton:
      Select(mouseCombo_, data::FindMouseButtonRow(code.p1));
      break;
    case data::kTypeDpi:
      Select(dpiCombo_, data::FindDpiRow(code.p1));
      break;
    case data::kTypeConsumer:
      Select(mediaCombo_, data::FindRow(data::MediaTable(), code));
      break;
    case data::kTypeSystem:
      Select(systemCombo_, data::FindRow(data::SystemTable(), code));
      break;
    case data::kTypeSwing:
      // Example: p1 0x35 and p2 0x83 show delay 3, speed 5, count 3 and direction row 1.
      SetEditNumber(swingDelay_, code.p1 >> 4);
      SetEditNumber(swingSpeed_, code.p1 & 15);
      SetEditNumber(swingCount_, code.p2 & kCountBits);
      Select(swingCombo_, (code.p2 & kWheelDown) != 0 ? 1 : 0);
      break;
    case data::kTypeWheel:
      SetEditNumber(wheelDelay_, code.p1 >> 4);
      SetEditNumber(wheelSpeed_, code.p1 & 15);
      if ((code.p2 & kWheelDown) != 0) {
        // Downward counts are stored as 128 minus the count with the top bit set: count 3 is
        // stored as 0xFD, whose low bits 125 give 128 - 125 = 3 here.
        SetEditNumber(wheelCount_, 128 - (code.p2 & kCountBits));
        Select(wheelCombo_, 1);
      } else {
        SetEditNumber(wheelCount_, code.p2);
        Select(wheelCombo_, 0);
      }
      break;
    case data::kTypeRapidFire:
      SetEditNumber(fireInterval_, code.p1);
      SetEditNumber(fireCount_, code.p2);
      break;
    case data::kTypeKeyboard:
      if (code.p1 > kHighestModifierBit) {
        category = kCategoryCombination;
        Select(comboKeyCombo_, data::FindRow(data::CombinationTable(), code));
      } else {
        ShowKeyboardKey(code);
      }
      break;
    case data::kTypeMacro:
    case data::kTypeMacroCount:
      ShowMacro(code);
      break;
    case data::kTypeGun:
      Select(gunCombo_, code.p1);
      break;
    default:
      break;
  }
  // The category is shown even when no field for it could be selected.
  ShowCategory(category);
}

void CKeySetControlUI::ShowKeyboardKey(data::Assignment code) {
  if (code.p1 == 0) {
    // A plain key not in the table resets key_.current to a keyboard assignment with no key.
    const int row = FindPlainKeyRow(code.p2);
    if (row < 0) {
      ClearModifiers();
      ClearKeyText();
      key_.current = data::Assignment{data::kTypeKeyboard, 0, 0};
      return;
    }
    // Option 0 stands for no modifier; the edit box gets the row's language key.
    SelectModifier(0);
    if (keyText_) keyText_->SetText(data::KeyboardTable()[static_cast<size_t>(row)].name);
    return;
  }
  const int modifierRow = FindModifierRow(code.p1);
  // A modifier value not found among the modifier rows, such as two bits at once, shows as no
  // modifier; key text is shown only for a nonzero usage found in the table.
  SelectModifier(modifierRow >= 0 ? ModifierOptionOfRow(modifierRow) : 0);
  const int row = FindPlainKeyRow(code.p2);
  if (row >= 0 && code.p2 != 0) {
    if (keyText_) keyText_->SetText(data::KeyboardTable()[static_cast<size_t>(row)].name);
  } else {
    ClearKeyText();
  }
}

void CKeySetControlUI::ShowMacro(data::Assignment code) {
  // p1 is the macro's row in the macro combo; a number beyond the list clears both combos and
  // hides the count.
  const bool known = macroCombo_ != nullptr && code.p1 < macroCombo_->GetCount();
  if (!known) {
    Clear(macroCombo_);
    Clear(macroModeCombo_);
    if (macroCountLayout_) macroCountLayout_->SetVisible(false);
    return;
  }
  Select(macroCombo_, code.p1);
  // kTypeMacro keeps the repeat mode row in p2; kTypeMacroCount means the fixed-count mode, with
  // p2 as the count.
  if (code.type == data::kTypeMacro) {
    Select(macroModeCombo_, code.p2);
    if (macroCountLayout_) macroCountLayout_->SetVisible(false);
  } else {
    Select(macroModeCombo_, kRepeatFixedCount);
    SetEditNumber(macroCount_, code.p2);
    if (macroCountLayout_) macroCountLayout_->SetVisible(true);
  }
}

void CKeySetControlUI::ShowCategory(int category) {
  int item = -1;
  if (functionCombo_ != nullptr) {
    const std::string data = std::to_string(category);
    for (int i = 0; i < functionCombo_->GetCount(); ++i) {
      ui::CControlUI* entry = functionCombo_->GetItemAt(i);
      // Only a visible entry counts, so on a keyboard device a DPI or gun assignment finds none
      // and the whole panel is hidden.
      if (entry->IsOwnVisible() && entry->GetUserData() == data) {
        item = i;
        break;
      }
    }
  }
  if (item < 0) {
    if (layout_) layout_->SetVisible(false);
    return;
  }
  if (layout_) layout_->SetVisible(true);
  functionCombo_->SelectItem(item, false, false);
  ShowCategoryPage(category);
}

void CKeySetControlUI::ShowCategoryPage(int category) {
  if (pages_ != nullptr && category >= 0 && category < pages_->GetCount()) {
    pages_->SelectItem(category, false);
  }
}

int CKeySetControlUI::SelectedCategory() const {
  const int item = CurSel(functionCombo_);
  if (item < 0) return kCategoryNone;
  const std::string& data = functionCombo_->GetItemAt(item)->GetUserData();
  int category = kCategoryNone;
  // from_chars leaves category untouched on failure, so text that is not a number gives
  // kCategoryNone.
  std::from_chars(data.data(), data.data() + data.size(), category);
  return category;
}

void CKeySetControlUI::OnCategoryChosen() {
  const int category = SelectedCategory();
  ShowCategoryPage(category);
  // Switching to the keyboard starts empty: an empty key box makes BuildAssignment give usage 0.
  if (category == kCategoryKeyboard) {
    ClearKeyText();
    ClearModifiers();
  }
}

void CKeySetControlUI::OnRepeatModeChosen() {
  if (macroCountLayout_) macroCountLayout_->SetVisible(CurSel(macroModeCombo_) == kRepeatFixedCount);
}

// ---------------------------------------------------------------------------------------------
// Building an assignment

data::KeyEntry CKeySetControlUI::BuildAssignment() {
  // Every category starts from the current assignment, so a table category without a selection, or
  // macro without a chosen macro, returns it unchanged, whatever its type.
  data::Assignment code = key_.current;
  switch (SelectedCategory()) {
    case kCategoryMouseButton:
      code = RowAt(mouseCombo_, data::MouseButtonTable()).value_or(code);
      break;
    case kCategoryDpi:
      code = RowAt(dpiCombo_, data::DpiTable()).value_or(code);
      break;
    case kCategoryMedia:
      code = RowAt(mediaCombo_, data::MediaTable()).value_or(code);
      break;
    case kCategorySystem:
      code = RowAt(systemCombo_, data::SystemTable()).value_or(code);
      break;
    case kCategoryCombination:
      code = RowAt(comboKeyCombo_, data::CombinationTable()).value_or(code);
      break;
    case kCategorySwing: {
      const int count = EditNumber(swingCount_);
      code.type = data::kTypeSwing;
      code.p1 = Timing(EditNumber(swingDelay_), EditNumber(swingSpeed_));
      // The count keeps its low seven bits: count 3 going down (row 1) gives 0x83.
      code.p2 = static_cast<uint8_t>((count & kCountBits) | (CurSel(swingCombo_) == 1 ? kWheelDown : 0));
      break;
    }
    case kCategoryWheel: {
      const int count = EditNumber(wheelCount_);
      code.type = data::kTypeWheel;
      code.p1 = Timing(EditNumber(wheelDelay_), EditNumber(wheelSpeed_));
      // Downward, count 3 gives (128 - 3) | 0x80 = 0xFD, which Show turns back into 3; upward, the
      // count is kept in seven bits.
      code.p2 = CurSel(wheelCombo_) == 1 ? static_cast<uint8_t>((128 - count) | kWheelDown)
                                         : static_cast<uint8_t>(count & kCountBits);
      break;
    }
    case kCategoryRapidFire:
      code.type = data::kTypeRapidFire;
      code.p1 = static_cast<uint8_t>(EditNumber(fireInterval_));
      code.p2 = static_cast<uint8_t>(EditNumber(fireCount_));
      break;
    case kCategoryKeyboard: {
      const int modifier = GetModifier();
      code.type = data::kTypeKeyboard;
      // Options 1 to 4 become bits 0x01, 0x02, 0x04 and 0x08, so option 2 gives 0x02; option 0, no
      // option or any higher option gives no modifier.
      code.p1 = modifier >= 1 && modifier <= 4 ? static_cast<uint8_t>(1u << (modifier - 1)) : 0;
      // The usage is not read from the box, which holds a language key. It comes from
      // key_.current, set by a capture or by Show, and is dropped only when the box is empty.
      code.p2 = keyText_ != nullptr && keyText_->GetText().empty() ? 0 : key_.current.p2;
      break;
    }
    case kCategoryMacro: {
      const int macro = CurSel(macroCombo_);
      if (macro < 0) break;
      const int mode = CurSel(macroModeCombo_);
      code.p1 = static_cast<uint8_t>(macro);
      if (mode == kRepeatFixedCount) {
        code.type = data::kTypeMacroCount;
        code.p2 = static_cast<uint8_t>(EditNumber(macroCount_));
      } else {
        code.type = data::kTypeMacro;
        code.p2 = static_cast<uint8_t>(mode < 0 ? 0 : mode);
      }
      break;
    }
    case kCategoryGun: {
      const int gun = CurSel(gunCombo_);
      if (gun >= 0) code = data::Assignment{data::kTypeGun, static_cast<uint8_t>(gun), 0};
      break;
    }
    default:
      break;
  }
  // The built assignment becomes the current one, and the whole entry, defaults included, is
  // returned.
  key_.current = code;
  return key_;
}

void CKeySetControlUI::SetCaptured(data::Assignment captured) { key_.current = captured; }

bool CKeySetControlUI::OnCapturedKey(uint8_t scanCode, bool extended) {
  // Only keyboard-type rows are taken; anything else reports false and changes nothing.
  const int row = data::FindCapturedKey(scanCode, extended);
  if (row < 0) return false;
  const data::CodeRow& key = data::KeyboardTable()[static_cast<size_t>(row)];
  if (key.type != data::kTypeKeyboard) return false;
  uint8_t modifierBits = 0;
  // A modifier row selects its option and clears the key box. Its bit comes from BuildAssignment,
  // which reads it from the option only while the keyboard category is selected.
  if (row < kModifierRows) {
    SelectModifier(ModifierOptionOfRow(row));
    modifierBits = BuildAssignment().current.p1;
    ClearKeyText();
  } else {
    // An ordinary key with no option chosen selects option 0 and gets no modifier bits. With an
    // option chosen, its bits are kept, so pressing a modifier and then a letter yields both
    // together.
    if (GetModifier() < 0) {
      SelectModifier(0);
    } else {
      modifierBits = BuildAssignment().current.p1;
    }
    if (keyText_) keyText_->SetText(key.name);
  }
  // p2 is the captured row's usage, which BuildAssignment later reuses.
  SetCaptured(data::Assignment{data::kTypeKeyboard, modifierBits, key.p2});
  return true;
}

void CKeySetControlUI::SetCaptureScope(bool desktopWide) {
  // The tips are language keys that say whether keys are caught across the desktop or only in the
  // window.
  if (keyText_ != nullptr) keyText_->SetToolTip(desktopWide ? "keyset_key_tip" : "keyset_key_tip_window");
}

// ---------------------------------------------------------------------------------------------
// Modifier options, buttons, fields

void CKeySetControlUI::SelectModifier(int index) {
  for (int i = 0; i < kModifierOptions; ++i) {
    // Only options whose state differs are changed; index -1 clears all of them.
    if (modifiers_[i] != nullptr && modifiers_[i]->IsSelected() != (i == index)) {
      modifiers_[i]->Selected(i == index, false);
    }
  }
}

int CKeySetControlUI::GetModifier() const {
  for (int i = 0; i < kModifierOptions; ++i) {
    if (modifiers_[i] != nullptr && modifiers_[i]->IsSelected()) return i;
  }
  return -1;
}

void CKeySetControlUI::ClearModifiers() { SelectModifier(-1); }

void CKeySetControlUI::ClearKeyText() {
  if (keyText_) keyText_->SetText("");
}

void CKeySetControlUI::EnableButtons(bool enabled) {
  for (ui::CControlUI* button : {saveBtn_, cancelBtn_, proSaveBtn_}) {
    if (button) button->SetEnabled(enabled);
  }
}

void CKeySetControlUI::SetEditNumber(ui::CEditUI* edit, int value) {
  if (edit) edit->SetText(std::to_string(value));
}

int CKeySetControlUI::EditNumber(ui::CEditUI* edit) const {
  if (edit == nullptr) return 0;
  const std::string& text = edit->GetText();
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: empty text, "12a" or a value too large for int all read as 0,
  // while a leading minus sign is accepted.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace editors
