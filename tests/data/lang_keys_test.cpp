// Every language key of the code tables and of the lighting mode list has an English and a
// Chinese text, so no page shows a raw key.
#include <gtest/gtest.h>

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "data/assign_code.h"
#include "data/light_data.h"
#include "data/macro_store.h"

namespace {

// Both language files are read relative to this source root.
const std::string kSourceDir = PELKA_SOURCE_DIR;
const char* const kLanguageFiles[] = {"resources/skin/lan_en.xml", "resources/skin/lan_cn.xml"};

// key -> text of one language file; the text is the "value" attribute or the element's content.
std::map<std::string, std::string> ReadLanguageFile(const std::string& path) {
  std::map<std::string, std::string> texts;
  pugi::xml_document document;
  // An unreadable file gives an empty map, which KeysWithoutText reports as a single message.
  if (!document.load_file(path.c_str())) return texts;
  for (pugi::xml_node entry : document.child("Language").children("Text")) {
    pugi::xml_attribute value = entry.attribute("value");
    // A later entry with the same key overwrites an earlier one, and an entry without a key
    // attribute is filed under the empty key.
    texts[entry.attribute("key").as_string()] =
        value ? value.as_string() : entry.text().as_string();
  }
  return texts;
}

// The keys that have no non-blank text in `file`.
std::string KeysWithoutText(const std::set<std::string>& keys, const std::string& file) {
  const auto texts = ReadLanguageFile(kSourceDir + "/" + file);
  // Reports the file once instead of listing every key as missing.
  if (texts.empty()) return file + " could not be read";
  std::string missing;
  for (const std::string& key : keys) {
    auto found = texts.find(key);
    // A key fails if it is absent or if its text is only spaces, tabs or line breaks.
    if (found == texts.end() || found->second.find_first_not_of(" \t\r\n") == std::string::npos) {
      missing += "\n  '" + key + "'";
    }
  }
  return missing.empty() ? std::string() : file + " has no text for:" + missing;
}

void ExpectTexts(const std::set<std::string>& keys) {
  // Each language file is checked on its own, so the failure message names the file.
  for (const char* file : kLanguageFiles) {
    const std::string missing = KeysWithoutText(keys, file);
    EXPECT_TRUE(missing.empty()) << missing;
  }
}

TEST(LanguageKeys, CodeTableNamesHaveTexts) {
  std::set<std::string> keys;
  auto addRows = [&](std::span<const data::CodeRow> rows) {
    for (const data::CodeRow& row : rows) {
      if (row.name[0] != '\0') keys.insert(row.name);  // combination rows carry no name
    }
  };
  auto addNames = [&](std::span<const char* const> names) {
    keys.insert(names.begin(), names.end());
  };
  addRows(data::KeyboardTable());
  addRows(data::MouseButtonTable());
  addRows(data::DpiTable());
  addRows(data::SystemTable());
  addRows(data::MediaTable());
  addRows(data::EditShortcutTable());
  addRows(data::PageFunctionTable());
  addNames(data::EditFunctionNames());
  addNames(data::SwingNames());
  addNames(data::GunNames());
  addNames(data::MouseKeyNames());
  keys.insert(data::NameTable().begin(), data::NameTable().end());
  for (const data::MacroMouseRow& row : data::MacroMouseTable()) keys.insert(row.name);
  // Guards against the tables coming back empty, which would let ExpectTexts pass on nothing.
  ASSERT_GT(keys.size(), 200u);
  ExpectTexts(keys);
}

TEST(LanguageKeys, LightingModeAndAreaNamesHaveTexts) {
  const std::string modeList = kSourceDir + "/resources/DefaultData/" + data::kModeListFileName;
  std::set<std::string> keys;
  for (int model :
       {data::kModelKeyboard, data::kModelMouse, data::kModelMousePad, data::kModelHeadset}) {
    const data::ModeList modes = data::LoadModeList(modeList, model);
    EXPECT_FALSE(modes.names.empty()) << "no modes for model " << model;
    keys.insert(modes.names.begin(), modes.names.end());
    keys.insert(modes.areaNames.begin(), modes.areaNames.end());
  }
  // Modes or areas with no name would otherwise be reported as a missing key.
  keys.erase("");
  ExpectTexts(keys);
}

}  // namespace
