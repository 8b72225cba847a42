/*
 * Finds rows of the assignment code tables and turns an assignment into the caption a device page
 * shows. CaptionOf branches on the type byte and hands each type to a row lookup in one or two
 * tables. Each lookup scans its table linearly, takes the first match and returns its index, or -1
 * when nothing matches. NameOfRow then turns -1 into "no caption" and any other index into the
 * row's resolved language key. Keyboard captions are either the name of one matching row or a
 * "+"-joined list of modifier rows and a key row.
 */
#include "data/assign_code.h"

namespace data {

namespace {

int FindByP1(std::span<const CodeRow> table, uint8_t p1) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].p1 == p1) return static_cast<int>(i);
  }
  return -1;
}

int FindByTypeP1(std::span<const CodeRow> table, uint8_t type, uint8_t p1) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].type == type && table[i].p1 == p1) return static_cast<int>(i);
  }
  return -1;
}

int FindByType(std::span<const CodeRow> table, uint8_t type) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].type == type) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> NameOfRow(std::span<const CodeRow> table, int row,
                                     const TextResolver& resolve) {
  // A negative row means the lookup failed, and this becomes "no caption" rather than a name. A
  // non-negative row must lie inside `table`.
  if (row < 0) return std::nullopt;
  return resolve(table[static_cast<size_t>(row)].name);
}

// Keyboard keys and key combinations (types 0x00 and 0x20).
std::optional<std::string> KeyboardCaption(Assignment code, const TextResolver& resolve) {
  std::span<const CodeRow> keys = KeyboardTable();
  // The first row with the same p1 and p2 (the type is not compared).
  for (const CodeRow& row : keys) {
    // A type-0x00 code can match here too, because only p1 and p2 are compared.
    if (row.p1 == code.p1 && row.p2 == code.p2) return resolve(row.name);
  }
  // This is reached only when no row matched both bytes, so a code whose p1 and p2 are both zero
  // falls back to the close text.
  if (code.p1 == 0 && code.p2 == 0) return resolve("close_text");
  // A combination: the modifier rows whose bit is set, then the key row of the usage, in table
  // order, joined with "+".
  std::string text;
  for (const CodeRow& row : keys) {
    // Rows of other types never contribute. A type-0x00 code that reaches this loop therefore gets
    // an empty caption, because the keyboard table holds no type-0 rows.
    if (row.type != code.type) continue;
    // A modifier row qualifies when all of its bits are set in the code's p1. For example, {0x20,
    // 0x05, 0x04} matches no single row. Its p1 0x05 covers the Left Ctrl bit 0x01 and the Left
    // Alt bit 0x04, and its p2 selects the row with usage 0x04. The caption is those three names
    // in table order, joined with "+".
    bool modifierPart = code.p1 != 0 && row.p2 == 0 && row.p1 != 0 && (code.p1 & row.p1) == row.p1;
    bool keyPart = code.p2 != 0 && row.p1 == 0 && row.p2 == code.p2;
    if (!modifierPart && !keyPart) continue;
    if (!text.empty()) text += "+";
    text += resolve(row.name);
  }
  return text;
}

}  // namespace

int FindRow(std::span<const CodeRow> table, Assignment code) {
  // The mouse-button and DPI tables are recognised by comparing data pointers. A span over their
  // storage matches on p1 alone, while any other span needs all three bytes to be equal.
  if (table.data() == MouseButtonTable().data() || table.data() == DpiTable().data()) {
    return FindByP1(table, code.p1);
  }
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].code() == code) return static_cast<int>(i);
  }
  return -1;
}

int FindMouseButtonRow(uint8_t p1) { return FindByP1(MouseButtonTable(), p1); }
int FindDpiRow(uint8_t p1) { return FindByP1(DpiTable(), p1); }

// The returned index is also a keyboard row, because the capture table runs parallel to keyboard
// rows 0..112. The extended byte is normalised to bool before it is compared.
int FindCapturedKey(uint8_t scanCode, bool extended) {
  std::span<const CaptureRow> rows = CaptureTable();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].scanCode == scanCode && (rows[i].extended != 0) == extended) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::optional<std::string> CaptionOf(Assignment code, PageKind page,
                                     const std::vector<std::string>& macroNames,
                                     const TextResolver& resolve) {
  const bool keyboardPage = page == PageKind::kKeyboard;
  switch (code.type) {
    case kTypeNone:
    case kTypeKeyboard:
      return KeyboardCaption(code, resolve);
    case kTypeMouseButton:
      return NameOfRow(MouseButtonTable(), FindMouseButtonRow(code.p1), resolve);
    case kTypeSwing:
      // Bit 7 of p2 gives the direction: set means right (or down for the wheel), clear means left
      // (or up).
      return resolve((code.p2 & 0x80) ? "mouse_key_right_Swing" : "mouse_key_left_Swing");
    case kTypeWheel:
      return resolve((code.p2 & 0x80) ? "mouse_key_down_Swing" : "mouse_key_up_Swing");
    case kTypeDpi:
      return NameOfRow(DpiTable(), FindDpiRow(code.p1), resolve);
    case kTypeRapidFire:
      return resolve("mouse_key_fire_key");
    case kTypeDpiShift:
      // This names the only page-function row of type 0x16, whatever p1 and p2 hold.
      return NameOfRow(PageFunctionTable(), FindByType(PageFunctionTable(), kTypeDpiShift),
                       resolve);
    case kTypeEditShortcut:
      return NameOfRow(EditShortcutTable(), FindRow(EditShortcutTable(), code), resolve);
    case kTypeShowWindow:
      return NameOfRow(PageFunctionTable(), FindRow(PageFunctionTable(), code), resolve);
    case kTypeConsumer:
      return NameOfRow(MediaTable(), FindRow(MediaTable(), code), resolve);
    case kTypeSystem:
      return NameOfRow(SystemTable(), FindRow(SystemTable(), code), resolve);
    case kTypeMacro:
    case kTypeMacroCount:
      // p1 indexes the page's macro list. An index past its end gives no caption, and the macro
      // name is returned as-is without resolving.
      if (code.p1 >= macroNames.size()) return std::nullopt;
      return macroNames[code.p1];
    case kTypeGun:
      // Guns are shown only on the mouse page and M keys only on the keyboard page; on the other
      // page each reads as the off text.
      if (keyboardPage) return std::string(kOffText);
      if (code.p1 >= GunNames().size()) return std::nullopt;
      return resolve(GunNames()[code.p1]);
    case kTypeMKey:
      if (!keyboardPage) return std::string(kOffText);
      [[fallthrough]];
    case kTypeSpecial: {
      // First the page-function row with the same type and p1 is tried, with p2 ignored. Only when
      // none exists does the keyboard table need all three bytes to match. For example, {0xA0,
      // 0x02, 0x00} gives "mouse_key_smart_key". {0xA0, 0x1B, 0x00} has no page row and gives
      // "keyboard_key_GM". {0xD0, 0xA2, 0x03} gives "keyboard_key_M3".
      int row = FindByTypeP1(PageFunctionTable(), code.type, code.p1);
      if (row >= 0) return NameOfRow(PageFunctionTable(), row, resolve);
      return NameOfRow(KeyboardTable(), FindRow(KeyboardTable(), code), resolve);
    }
    // These types get no caption at all, while any type not listed in this switch reads as the off
    // text.
    case 0x15:
    case 0x21:
    case 0x50:
    case 0x60:
    case 0xB0:
    case 0xC0:
      return std::nullopt;
    default:
      return std::string(kOffText);
  }
}

// The result is the unresolved language key, or an empty string when no keyboard row equals the
// code in all three bytes.
std::string KeyboardKeyName(Assignment factoryCode) {
  int row = FindRow(KeyboardTable(), factoryCode);
  return row < 0 ? std::string() : std::string(KeyboardTable()[static_cast<size_t>(row)].name);
}

}  // namespace data
