/*
 * Holds the process-wide resource index and language text table behind a singleton. LoadResource
 * reads an XML index whose <Xml> and <Image> children map ids to files; GetXmlPath and
 * GetImagePath read that map, and image path resolution uses it too. LoadLanguage locates a
 * language file, and LoadLanguageFromString parses its <Text> entries into a new table that
 * replaces the old one only on success. GetText looks up the table first, then the registered
 * query interface, then falls back to the key itself. Problems in either file go to the debug log
 * with file and line, and bad entries are skipped rather than failing the load.
 */
#include "ui/resource_manager.h"

#include <pugixml.hpp>

#include <algorithm>

#include "plat/debug_log.h"
#include "plat/file_util.h"
#include "plat/paths.h"
#include "ui/attributes.h"
#include "ui/control.h"
#include "ui/paint_manager.h"

namespace ui {

namespace {

// The size limit passed to every ReadWholeFile call in this file.
constexpr size_t kMaxResourceBytes = 8u << 20;

// Backslashes become '/' before the absolute check, so a name starting with a backslash counts as
// absolute. Relative names are appended to the resource path with nothing inserted between them.
std::string ResolveResource(std::string_view file) {
  std::string name(file);
  std::replace(name.begin(), name.end(), '\\', '/');
  if (!name.empty() && name.front() == '/') return name;
  return CPaintManagerUI::GetResourcePath() + name;
}

int LineOf(std::string_view text, ptrdiff_t offset) {
  size_t end = std::min(static_cast<size_t>(std::max<ptrdiff_t>(offset, 0)), text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + end, '\n'));
}

}  // namespace

CResourceManager* CResourceManager::GetInstance() {
  // Created on the first call; function-local static initialisation runs once even with concurrent
  // callers. Release only empties the object and does not delete it.
  static CResourceManager* manager = new CResourceManager();
  return manager;
}

bool CResourceManager::LoadResource(std::string_view file) {
  std::string path = ResolveResource(file);
  std::optional<std::string> text = plat::ReadWholeFile(path, kMaxResourceBytes);
  if (!text) {
    plat::DebugLog("ui: cannot read resource index %s\n", path.c_str());
    return false;
  }
  pugi::xml_document doc;
  // The index is parsed from the bytes already read, so pugixml's error offset can be turned into
  // a line number with LineOf.
  pugi::xml_parse_result result = doc.load_buffer(text->data(), text->size());
  if (!result) {
    plat::DebugLog("ui: %s:%d: XML error: %s\n", path.c_str(), LineOf(*text, result.offset),
                   result.description());
    return false;
  }
  pugi::xml_node root = doc.document_element();
  // The root, child element and attribute names are all compared case-insensitively.
  if (!EqualsNoCase(root.name(), "Resource")) {
    plat::DebugLog("ui: %s: root element must be <Resource>\n", path.c_str());
    return false;
  }
  for (pugi::xml_node node : root.children()) {
    // Text, comments and other non-element nodes are skipped without a message.
    if (node.type() != pugi::node_element) continue;
    int line = LineOf(*text, node.offset_debug());
    std::string id = node.attribute("id").value();
    std::string target = node.attribute("file").value();
    bool isXml = EqualsNoCase(node.name(), "Xml");
    bool isImage = EqualsNoCase(node.name(), "Image");
    if (!isXml && !isImage) {
      plat::DebugLog("ui: %s:%d: unknown element <%s>\n", path.c_str(), line, node.name());
      continue;
    }
    // Extra attributes are only logged; the entry is still registered.
    for (pugi::xml_attribute attr : node.attributes()) {
      if (!EqualsNoCase(attr.name(), "id") && !EqualsNoCase(attr.name(), "file")) {
        plat::DebugLog("ui: %s:%d: unknown attribute '%s'\n", path.c_str(), line, attr.name());
      }
    }
    // An entry missing id or file is skipped. A repeated id, within one file or across loads,
    // overwrites the file stored before, and entries from earlier loads are kept.
    if (id.empty() || target.empty()) {
      plat::DebugLog("ui: %s:%d: <%s> needs 'id' and 'file'\n", path.c_str(), line, node.name());
      continue;
    }
    (isXml ? xmlIds_ : imageIds_)[id] = target;
  }
  // Returns true even if every entry was skipped.
  return true;
}

std::string CResourceManager::GetXmlPath(std::string_view id) const {
  // The map's std::less<> comparator lets a string_view key be found without building a
  // std::string. Matches are exact and case-sensitive, and an unknown id gives an empty string.
  auto it = xmlIds_.find(id);
  return it == xmlIds_.end() ? std::string() : it->second;
}

std::string CResourceManager::GetImagePath(std::string_view id) const {
  auto it = imageIds_.find(id);
  return it == imageIds_.end() ? std::string() : it->second;
}

void CResourceManager::SetLanguage(std::string_view name) { language_ = std::string(name); }

bool CResourceManager::LoadLanguage(std::string_view file) {
  std::string path = ResolveResource(file);
  // A relative name that does not exist under the resource path is retried under "lang/", so
  // "en.xml" becomes the resource path plus "lang/en.xml". Absolute and empty names are read as
  // they are.
  if (!plat::FileExists(path) && !file.empty() && file.front() != '/') {
    // Language files live in "lang/" below the skin folder.
    path = ResolveResource(std::string("lang/") + std::string(file));
  }
  std::optional<std::string> text = plat::ReadWholeFile(path, kMaxResourceBytes);
  if (!text) {
    plat::DebugLog("ui: cannot read language file %s\n", path.c_str());
    return false;
  }
  return LoadLanguageFromString(*text, path);
}

bool CResourceManager::LoadLanguageFromString(std::string_view xml, std::string_view sourceName) {
  std::string source(sourceName);
  pugi::xml_document doc;
  pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
  if (!result) {
    plat::DebugLog("ui: %s:%d: XML error: %s\n", source.c_str(), LineOf(xml, result.offset),
                   result.description());
    return false;
  }
  pugi::xml_node root = doc.document_element();
  if (!EqualsNoCase(root.name(), "Language")) {
    plat::DebugLog("ui: %s: root element must be <Language>\n", source.c_str());
    return false;
  }
  // Entries are collected in a local map that is swapped in only at the end, so any failure above
  // leaves the old table. A valid file with no <Text> leaves an empty table.
  std::map<std::string, std::string, std::less<>> texts;
  for (pugi::xml_node node : root.children()) {
    if (node.type() != pugi::node_element) continue;
    int line = LineOf(xml, node.offset_debug());
    if (!EqualsNoCase(node.name(), "Text")) {
      plat::DebugLog("ui: %s:%d: unknown element <%s>\n", source.c_str(), line, node.name());
      continue;
    }
    pugi::xml_attribute key = node.attribute("key");
    pugi::xml_attribute value = node.attribute("value");
    for (pugi::xml_attribute attr : node.attributes()) {
      if (!EqualsNoCase(attr.name(), "key") && !EqualsNoCase(attr.name(), "value")) {
        plat::DebugLog("ui: %s:%d: unknown attribute '%s'\n", source.c_str(), line, attr.name());
      }
    }
    // A missing or empty key skips the entry. A duplicate key keeps the last text given.
    if (!key || key.value()[0] == '\0') {
      plat::DebugLog("ui: %s:%d: <Text> without 'key'\n", source.c_str(), line);
      continue;
    }
    // The text is the "value" attribute, or the element's content (which may span lines).
    texts[key.value()] = value ? value.value() : node.text().get();
  }
  texts_.swap(texts);
  // The file's name attribute sets the language only when none is set yet. SetLanguage, or an
  // earlier load, therefore takes precedence until Release clears it.
  if (language_.empty()) language_ = root.attribute("name").value();
  return true;
}

std::string CResourceManager::GetText(std::string_view key, std::string_view type) const {
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second;
  // An empty answer from the query interface counts as no answer. For example, GetText("ok") gives
  // "ok" when neither source has it.
  if (query_) {
    std::string answer = query_->QueryControlText(key, type);
    if (!answer.empty()) return answer;
  }
  return std::string(key);
}

std::vector<std::string> CResourceManager::TextKeys() const {
  std::vector<std::string> keys;
  // std::map iteration already yields the keys in sorted order.
  for (const auto& [key, text] : texts_) keys.push_back(key);
  return keys;
}

bool CResourceManager::HasText(std::string_view key) const { return texts_.count(key) > 0; }

void CResourceManager::ReloadText() {
  // Texts are resolved at every paint and query; every window only needs a new layout (text
  // widths change) and a repaint.
  for (CPaintManagerUI* manager : CPaintManagerUI::GetPaintManagers()) {
    manager->NeedUpdate();
    manager->Invalidate();
  }
}

void CResourceManager::Release() {
  xmlIds_.clear();
  imageIds_.clear();
  texts_.clear();
  language_.clear();
  // The query interface is dropped too, so it must be registered again after Release.
  query_ = nullptr;
}

}  // namespace ui
