/*
 * Text parsers for layout attribute values: booleans, decimal integers, hex colours,
 * comma-separated rectangles and sizes, and quoted name=value lists. Each value parser trims ASCII
 * whitespace first and returns nullopt rather than a partial result; ParseRect and ParseSize go
 * through ParseIntList, which runs ParseInt on each part.
 */
#include "ui/attributes.h"

#include <charconv>
#include <climits>
#include <vector>

namespace ui {

namespace {

// Strips only space, tab, CR and LF from both ends; an all-blank string gives an empty view.
std::string_view Trim(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size() && (text[begin] == ' ' || text[begin] == '\t' ||
                                 text[begin] == '\r' || text[begin] == '\n')) {
    ++begin;
  }
  size_t end = text.size();
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' ||
                         text[end - 1] == '\r' || text[end - 1] == '\n')) {
    --end;
  }
  return text.substr(begin, end - begin);
}

// Only A-Z change, so the result does not depend on the C locale.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Splits at commas; false when the number of parts is not `count` or one is not an integer.
bool ParseIntList(std::string_view text, int* out, size_t count) {
  size_t index = 0;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view part = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
    // Checked before parsing, so "1,2,3,4,5" fails as soon as the fifth part appears; an empty
    // part, as in "1,,3", fails inside ParseInt.
    if (index >= count) return false;
    std::optional<int> value = ParseInt(part);
    if (!value) return false;
    out[index++] = *value;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // Example: "1,2" with count 4 ends with index 2 and fails.
  return index == count;
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

std::optional<bool> ParseBool(std::string_view text) {
  text = Trim(text);
  if (EqualsNoCase(text, "true") || text == "1") return true;
  if (EqualsNoCase(text, "false") || text == "0") return false;
  return std::nullopt;
}

std::optional<int> ParseInt(std::string_view text) {
  text = Trim(text);
  // from_chars refuses a leading '+', so one is stripped here; a '-' is left for from_chars.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing text such as "12px", or a value beyond int range, makes the whole value invalid.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Color> ParseColor(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '#') {
    text.remove_prefix(1);
  } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
  }
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // Six digits get full alpha: "#FF8000" becomes 0xFFFF8000, while eight digits keep their alpha
  // as written.
  if (text.size() == 6) value |= 0xFF000000u;
  return value;
}

std::optional<Rect> ParseRect(std::string_view text) {
  int v[4];
  if (!ParseIntList(Trim(text), v, 4)) return std::nullopt;
  return Rect{v[0], v[1], v[2], v[3]};
}

std::optional<Size> ParseSize(std::string_view text) {
  int v[2];
  if (!ParseIntList(Trim(text), v, 2)) return std::nullopt;
  return Size{v[0], v[1]};
}

bool ForEachAttribute(std::string_view list,
                      const std::function<void(std::string_view, std::string_view)>& each) {
  size_t pos = 0;
  while (true) {
    while (pos < list.size() && (list[pos] == ' ' || list[pos] == '\t' || list[pos] == '\r' ||
                                 list[pos] == '\n')) {
      ++pos;
    }
    // Only whitespace, or nothing, remains, so the list is complete.
    if (pos >= list.size()) return true;
    size_t eq = list.find('=', pos);
    if (eq == std::string_view::npos) return false;
    std::string_view name = Trim(list.substr(pos, eq - pos));
    if (name.empty()) return false;
    size_t q = eq + 1;
    while (q < list.size() && (list[q] == ' ' || list[q] == '\t')) ++q;
    if (q >= list.size() || (list[q] != '"' && list[q] != '\'')) return false;
    char quote = list[q];
    // The value ends at the next matching quote, with no escape, so a value may hold the other
    // quote character but never its own.
    size_t close = list.find(quote, q + 1);
    if (close == std::string_view::npos) return false;
    each(name, list.substr(q + 1, close - q - 1));
    pos = close + 1;
  }
}

}  // namespace ui
