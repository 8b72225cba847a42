/*
 * Reads the language list, picks the starting language from the stored choice or the locale, and
 * maps a language index to a font face and font set. LanguageSwitcher ties these together:
 * StartIndex computes where to begin, and Apply installs fonts and texts, stores the choice and
 * runs the after-switch hook.
 */
#include "shell/language.h"

#include <cstdlib>

#include "plat/debug_log.h"
#include "plat/file_util.h"
#include "plat/json_file.h"
#include "plat/paths.h"
#include "ui/resource_manager.h"

namespace shell {
namespace {

// Primary language of a Windows language identifier (its low ten bits).
constexpr uint32_t kPrimaryLanguageMask = 0x3FF;
constexpr uint32_t kLangChinese = 0x04;
constexpr uint32_t kLangEnglish = 0x09;

// Language indexes with a face of their own.
constexpr int kThaiIndex = 15;
constexpr int kChineseIndex = 0;
constexpr int kTraditionalChineseIndex = 2;

// Indexes 0, 2 and 15 each have a face of their own; every other index shares the common face.
bool HasOwnFace(int index) {
  return index == kThaiIndex || index == kChineseIndex || index == kTraditionalChineseIndex;
}

int FirstOfLanguage(const std::vector<LanguageEntry>& entries, uint32_t primary) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // Example: the identifier 0x0804 masked with 0x3FF gives 0x04 (Chinese), and 0x0409 gives 0x09
    // (English).
    if ((entries[i].id & kPrimaryLanguageMask) == primary) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::string LanguageConfigPath() {
  return plat::ProgramSubfolder("DefaultData") + "Language.config";
}

std::vector<LanguageEntry> ReadLanguageList(const std::string& path) {
  const Json::Value document = plat::ReadJsonFile(path);
  const Json::Value& list = plat::JsonMember(document, "Language");
  std::vector<LanguageEntry> entries;
  // A missing file, or a document without a "Language" array, gives an empty list.
  if (!list.isArray()) return entries;
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
    const Json::Value& item = plat::JsonElement(list, i);
    LanguageEntry entry;
    entry.name = plat::JsonString(plat::JsonMember(item, "Language_name"));
    entry.file = plat::JsonString(plat::JsonMember(item, "Language_file"));
    // Anything that is not a plain file name is dropped, so only a name inside the skin folder
    // reaches LoadLanguage.
    if (!plat::IsPlainFileName(entry.file)) entry.file.clear();
    entry.id = plat::JsonUInt(plat::JsonMember(item, "Language_ID"));
    entry.textKey = plat::JsonString(plat::JsonMember(item, "Language_text"));
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string MessageLocale() {
  // Checked in that order, so LC_ALL=de_DE with LANG=zh_CN gives "de_DE".
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

int IndexForLocale(const std::vector<LanguageEntry>& entries, const std::string& locale) {
  // "zh_CN.UTF-8" picks Chinese; an empty locale or "en_US" picks English; a list without either
  // falls back to index 0.
  const bool chinese = locale.rfind("zh", 0) == 0;
  const int index = FirstOfLanguage(entries, chinese ? kLangChinese : kLangEnglish);
  return index < 0 ? 0 : index;
}

int LoadLanguageIndex(const std::vector<LanguageEntry>& entries,
                      std::optional<uint32_t> storedId, const std::string& locale) {
  // A stored value that matches no entry gives 0, not the locale's choice.
  if (!storedId) return IndexForLocale(entries, locale);
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].id == *storedId) return static_cast<int>(i);
  }
  return 0;
}

std::string FontFaceForLanguage(int index) {
  switch (index) {
    case kThaiIndex:
      return "Noto Sans Thai";
    case kChineseIndex:
      return "Noto Sans CJK SC";
    case kTraditionalChineseIndex:
      return "Noto Sans CJK TC";
    default:
      return "Noto Sans";
  }
}

ui::SharedFontSet FontSetForFace(const std::string& face) {
  struct Row {
    int id;
    int size;
    bool bold;
    bool underline;
  };
  // Ids 0 to 11 and 50; only id 1 is underlined and only id 50 is bold.
  static constexpr Row kRows[] = {{0, 15, false, false}, {1, 14, false, true},
                                  {2, 18, false, false}, {3, 30, false, false},
                                  {4, 16, false, false}, {5, 20, false, false},
                                  {6, 22, false, false}, {7, 14, false, false},
                                  {8, 12, false, false}, {9, 11, false, false},
                                  {10, 10, false, false}, {11, 28, false, false},
                                  {50, 18, true, false}};
  ui::SharedFontSet set;
  set.defaultFont = ui::FontSpec{face, 14};
  for (const Row& row : kRows) {
    ui::FontSpec spec{face, row.size};
    spec.bold = row.bold;
    spec.underline = row.underline;
    set.fonts[row.id] = spec;
  }
  return set;
}

LanguageSwitcher::LanguageSwitcher(std::string configPath, Hooks hooks)
    : configPath_(std::move(configPath)), hooks_(std::move(hooks)) {}

int LanguageSwitcher::StartIndex() const {
  return LoadLanguageIndex(ReadLanguageList(configPath_),
                           hooks_.readStored ? hooks_.readStored() : std::nullopt,
                           MessageLocale());
}

bool LanguageSwitcher::Apply(int index) {
  // Re-choosing the current language returns false before the file is read.
  if (index == current_) return false;
  const std::vector<LanguageEntry> entries = ReadLanguageList(configPath_);
  if (index < 0 || index >= static_cast<int>(entries.size())) {
    plat::DebugLog("language %d is not in %s\n", index, configPath_.c_str());
    return false;
  }
  // Languages sharing the common face keep the fonts they have.
  if (HasOwnFace(index) || HasOwnFace(current_) || current_ < 0) {
    ui::CPaintManagerUI::SetSharedFonts(FontSetForFace(FontFaceForLanguage(index)));
    ++fontRebuilds_;
  }
  // The index is taken as current before the text file loads, so a language file that cannot be
  // read is still counted as applied and only logged.
  current_ = index;
  const LanguageEntry& entry = entries[static_cast<size_t>(index)];
  ui::CResourceManager* resources = ui::CResourceManager::GetInstance();
  resources->SetLanguage(entry.name);
  if (!entry.file.empty() && !resources->LoadLanguage(entry.file)) {
    plat::DebugLog("language file %s could not be read\n", entry.file.c_str());
  }
  // Texts are reloaded after the language name and file are set. The stored value and the
  // after-switch hook come last, each only when its hook is present.
  resources->ReloadText();
  if (hooks_.writeStored) hooks_.writeStored(entry.id);
  if (hooks_.afterSwitch) hooks_.afterSwitch();
  return true;
}

}  // namespace shell
