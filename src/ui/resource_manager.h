// CResourceManager: the resource index ("res.xml": ids of layout files and images) and the
// language texts. A control with the resource-text flag shows the translation of its text key;
// ReloadText makes every window show the texts of the language loaded last.
//
// Language files are XML (format in ui/LAYOUT_FORMAT.md, section "Language files"):
//   <Language name="English"> <Text key="message_text_22" value="Delete this profile?"/> ...
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Asked for texts the language file lacks (the main window implements it).
class IQueryControlText {
 public:
  virtual ~IQueryControlText() = default;
  // The text for the key, or an empty string when it has none either.
  virtual std::string QueryControlText(std::string_view key, std::string_view type) = 0;
};

class CResourceManager {
 public:
  static CResourceManager* GetInstance();

  // Reads the resource index (relative to the resource path, or absolute). False when it cannot
  // be read; entries already loaded are kept.
  bool LoadResource(std::string_view file);
  // The file registered for a resource id ("XML_MAIN" → "main.xml"); empty when unknown.
  std::string GetXmlPath(std::string_view id) const;
  std::string GetImagePath(std::string_view id) const;

  void SetLanguage(std::string_view name);
  const std::string& GetLanguage() const { return language_; }
  // Replaces the text table by the file's (relative to the resource path, or absolute). False
  // (table unchanged) when the file cannot be read or parsed.
  bool LoadLanguage(std::string_view file);
  bool LoadLanguageFromString(std::string_view xml, std::string_view sourceName = "<string>");
  // The text of a key: the language table, then the query interface, then the key itself.
  std::string GetText(std::string_view key, std::string_view type = {}) const;
  bool HasText(std::string_view key) const;
  size_t TextCount() const { return texts_.size(); }
  // Every key of the loaded table, sorted.
  std::vector<std::string> TextKeys() const;
  // Every window re-resolves its resource texts (relayout and repaint).
  void ReloadText();
  void SetTextQueryInterface(IQueryControlText* query) { query_ = query; }

  // Forgets the index and the texts.
  void Release();

 private:
  CResourceManager() = default;
  std::map<std::string, std::string, std::less<>> xmlIds_;
  std::map<std::string, std::string, std::less<>> imageIds_;
  std::map<std::string, std::string, std::less<>> texts_;
  std::string language_;
  IQueryControlText* query_ = nullptr;
};

}  // namespace ui
