// The user-interface language: the language list "Language.config", the remembered choice
// ("LANGUAGE"), the first choice taken from the user's locale, the font set of a language and
// the switch itself.
//
// Font faces. The layouts were drawn for faces that a Linux desktop does not have; each is
// mapped to the installed Noto face that covers the same script:
//   "汉仪菱心体简" (language 0, Simplified Chinese)  -> "Noto Sans CJK SC"
//   "Noto Sans CJK TC Regular" (language 2)          -> "Noto Sans CJK TC"
//   "Noto Sans Thai" (language 15)                   -> "Noto Sans Thai"
//   "Verdana Unicode MS" (every other language)      -> "Noto Sans"
// The Qt backend adds its fallback chain (Noto Sans, Noto Sans CJK SC, DejaVu Sans) behind each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/paint_manager.h"

namespace shell {

// The settings value holding the chosen language's "Language_ID".
inline constexpr const char kLanguageValueName[] = "LANGUAGE";

struct LanguageEntry {
  std::string name;     // "Language_name": given to the resource manager
  std::string file;     // "Language_file": the language's text file in the skin folder
  uint32_t id = 0;      // "Language_ID": the number remembered
  std::string textKey;  // "Language_text": the key shown in the language list
};

// "DefaultData/Language.config" in the program folder.
std::string LanguageConfigPath();
// The entries in file order (the position is the language index); empty when the file is
// missing or unreadable. Entries whose file is not a plain file name keep an empty file.
std::vector<LanguageEntry> ReadLanguageList(const std::string& path);

// The locale that names the user's message language: the first set and non-empty one of
// LC_ALL, LC_MESSAGES and LANG ("" when none is).
std::string MessageLocale();
// Chinese for a locale starting "zh", English otherwise: the first entry of that language
// (by the primary language of its Language_ID), else 0.
int IndexForLocale(const std::vector<LanguageEntry>& entries, const std::string& locale);
// The index to start with: the entry whose Language_ID equals the stored value (0 when none
// does); without a stored value, the one the locale picks.
int LoadLanguageIndex(const std::vector<LanguageEntry>& entries,
                      std::optional<uint32_t> storedId, const std::string& locale);

// The installed face of a language index (mapping above).
std::string FontFaceForLanguage(int index);
// The language's font set: ids and sizes of the layouts, all on one face.
ui::SharedFontSet FontSetForFace(const std::string& face);

// Switches the user interface between languages; owned by the main window's settings subsystem.
class LanguageSwitcher {
 public:
  struct Hooks {
    // Reads and writes the remembered Language_ID.
    std::function<std::optional<uint32_t>()> readStored;
    std::function<void(uint32_t)> writeStored;
    // After the switch: repaint and relayout the windows that show texts.
    std::function<void()> afterSwitch;
  };
  LanguageSwitcher(std::string configPath, Hooks hooks);

  // LoadLanguageIndex over the configuration file, the stored value and the locale.
  int StartIndex() const;
  // Applies the language at that position: the font set (when the face changes), the texts, the
  // stored value. Choosing the language in use does nothing. False when nothing was applied.
  bool Apply(int index);
  int Current() const { return current_; }
  // How often the font set was rebuilt (tests).
  int FontRebuilds() const { return fontRebuilds_; }

 private:
  std::string configPath_;
  Hooks hooks_;
  int current_ = -1;
  int fontRebuilds_ = 0;
};

}  // namespace shell
