/*
 * Turns the simulator's text input into Simulator calls. ParseDeviceArgument reads a device
 * description into a DeviceSpec; the forms are KIND or KIND:VID:PID, each optionally followed by
 * @NAME. ExecuteCommand splits a line into whitespace-separated words and matches the verb and the
 * word count. It checks each number with ParseHex or ParseDecimal and turns the called Simulator
 * method's error string into one answer line through Answer. Any shape it does not recognise gives
 * an error line and calls nothing.
 */
#include "sim/command_protocol.h"

#include <json/writer.h>

#include <cstdlib>
#include <sstream>
#include <vector>

namespace sim {
namespace {

// Hexadecimal, with or without "0x", fitting in maxValue.
bool ParseHex(const std::string& text, uint32_t maxValue, uint32_t* out) {
  // The prefix is stripped only from text longer than two characters, so "0x" on its own fails on
  // its 'x'. At most eight digits are allowed, which keeps value within 32 bits before the
  // maxValue check. For example, "0x1A2B" gives 6699, which passes for maxValue 0xFFFF.
  std::string digits = text;
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
  }
  if (digits.empty() || digits.size() > 8) return false;
  uint32_t value = 0;
  for (char c : digits) {
    uint32_t digit;
    if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    value = value * 16 + digit;
  }
  if (value > maxValue) return false;
  *out = value;
  return true;
}

bool ParseDecimal(const std::string& text, uint32_t maxValue, uint32_t* out) {
  // At most nine digits, so value cannot go past 999999999 and never wraps a uint32_t. Signs and
  // spaces are refused.
  if (text.empty() || text.size() > 9) return false;
  uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  if (value > maxValue) return false;
  *out = value;
  return true;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  std::string word;
  while (stream >> word) words.push_back(word);
  return words;
}

// Simulator methods report success as an empty string.
std::string Answer(const std::string& error) { return error.empty() ? "ok" : "error " + error; }

std::string FaultCommand(Simulator& simulator, const std::vector<std::string>& words) {
  // ExecuteCommand only calls this with at least three words.
  const std::string& name = words[1];
  const std::string& what = words[2];
  Fault fault;
  uint32_t number = 0;
  if (what == "none" && words.size() == 3) {
    // none clears both the unplug countdown and the fault, and answers with the first error met.
    std::string error = simulator.SetUnplugAfter(name, -1);
    return Answer(error.empty() ? simulator.SetFault(name, fault) : error);
  }
  if (what == "noreply" && words.size() == 3) {
    fault.mode = Fault::Mode::kNoReply;
  } else if (what == "echo" && words.size() == 3) {
    fault.mode = Fault::Mode::kWrongEcho;
  } else if (what == "late" && words.size() == 4 && ParseDecimal(words[3], 600000, &number)) {
    fault.mode = Fault::Mode::kLate;
    fault.lateMs = number;
  } else if (what == "status" && words.size() == 4 && ParseHex(words[3], 0xFF, &number) &&
             (number == 0xFE || number == 0xFF)) {
    fault.mode = Fault::Mode::kStatus;
    fault.status = static_cast<uint8_t>(number);
  } else if (what == "unplug-after" && words.size() == 4 &&
             ParseDecimal(words[3], 1000000000, &number)) {
    // unplug-after sets the countdown and leaves the current fault as it is.
    return Answer(simulator.SetUnplugAfter(name, static_cast<int>(number)));
  } else {
    return "error usage: fault NAME none|noreply|late MS|status FE|status FF|echo|unplug-after N";
  }
  return Answer(simulator.SetFault(name, fault));
}

std::string PowerCommand(Simulator& simulator, const std::vector<std::string>& words) {
  if (words.size() != 3 || words[2].size() != 12) return "error usage: power NAME 12-HEX-DIGITS";
  std::vector<uint8_t> bytes;
  // Each pair of digits becomes one byte, so "640000000001" gives the six bytes 0x64, 0, 0, 0, 0
  // and 0x01.
  for (size_t i = 0; i < 12; i += 2) {
    uint32_t byte = 0;
    if (!ParseHex(words[2].substr(i, 2), 0xFF, &byte)) return "error usage: power NAME 12-HEX-DIGITS";
    bytes.push_back(static_cast<uint8_t>(byte));
  }
  return Answer(simulator.SetPowerStatus(words[1], bytes));
}

}  // namespace

std::optional<DeviceSpec> ParseDeviceArgument(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& message) -> std::optional<DeviceSpec> {
    if (error) *error = message + ": " + text;
    return std::nullopt;
  };
  DeviceSpec spec;
  std::string body = text;
  // Only the first '@' splits the text; everything after it is the name.
  if (size_t at = text.find('@'); at != std::string::npos) {
    spec.name = text.substr(at + 1);
    body = text.substr(0, at);
    if (!IsValidBusName(spec.name)) return fail("bad device name");
  }
  std::vector<std::string> parts;
  size_t start = 0;
  // The split always gives at least one part, so parts[0] exists even for an empty body, which is
  // then refused as an unknown kind.
  for (;;) {
    size_t colon = body.find(':', start);
    parts.push_back(body.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  std::optional<DeviceKind> kind = KindFromName(parts[0]);
  if (!kind) return fail("unknown device kind");
  spec.kind = *kind;
  // Keyboard and headset IDs are left at DeviceSpec's defaults.
  const bool fixedIds = spec.kind == DeviceKind::kKeyboard || spec.kind == DeviceKind::kHeadset;
  if (fixedIds) {
    if (parts.size() != 1) return fail("this kind takes no IDs");
    return spec;
  }
  uint32_t vid = 0;
  uint32_t pid = 0;
  // Exactly two ID parts are needed. "mouse:1a2b:3c4d@left" gives the name left, vendor 0x1A2B and
  // product 0x3C4D, while "mouse:1a2b" fails.
  if (parts.size() != 3 || !ParseHex(parts[1], 0xFFFF, &vid) || !ParseHex(parts[2], 0xFFFF, &pid)) {
    return fail("expected KIND:VID:PID with hexadecimal IDs");
  }
  spec.vendorId = static_cast<uint16_t>(vid);
  spec.productId = static_cast<uint16_t>(pid);
  return spec;
}

std::string ExecuteCommand(Simulator& simulator, const std::string& line, bool* quit) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) return "error empty command";
  const std::string& verb = words[0];
  // quit followed by any other word falls through to the incomplete-command error.
  if (verb == "quit" && words.size() == 1) {
    if (quit) *quit = true;
    return "ok";
  }
  // Every other verb needs a device name as its second word.
  if (words.size() < 2) return "error unknown or incomplete command: " + verb;
  const std::string& name = words[1];
  if (verb == "plug" && words.size() == 2) return Answer(simulator.Plug(name));
  if (verb == "unplug" && words.size() == 2) return Answer(simulator.Unplug(name));
  if (verb == "event" && words.size() == 3) {
    uint32_t usage = 0;
    if (!ParseHex(words[2], 0xFFFF, &usage)) return "error usage: event NAME HEX-USAGE";
    return Answer(simulator.SendEvent(name, static_cast<uint16_t>(usage)));
  }
  if (verb == "key" && words.size() == 4 && (words[2] == "down" || words[2] == "up")) {
    uint32_t usage = 0;
    if (!ParseHex(words[3], 0xFF, &usage)) return "error usage: key NAME down|up HEX-USAGE";
    return Answer(simulator.SendKey(name, static_cast<uint8_t>(usage), words[2] == "down"));
  }
  if (verb == "fault" && words.size() >= 3) return FaultCommand(simulator, words);
  if (verb == "wireless" && words.size() == 3 && (words[2] == "on" || words[2] == "off")) {
    return Answer(simulator.SetWireless(name, words[2] == "on"));
  }
  // power checks its own word count so that it can answer with its usage text.
  if (verb == "power") return PowerCommand(simulator, words);
  if (verb == "dump" && words.size() == 2) {
    Json::Value dump = simulator.Dump(name);
    if (dump.isNull()) return "error no device " + name;
    Json::StreamWriterBuilder builder;
    // Empty indentation writes the JSON on one line, which keeps each answer to one line.
    builder["indentation"] = "";
    return Json::writeString(builder, dump);
  }
  // The error echoes the whole line, not just the verb.
  return "error unknown or incomplete command: " + line;
}

}  // namespace sim
