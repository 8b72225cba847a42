// Fonts for the Qt backend: private font files added to the application's font database, and
// fonts made by face name with a fallback chain that always ends in installed faces (Latin and
// CJK), so a missing face never leaves text unreadable. Each distinct spec gets one id.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"

namespace ui::qt {

class FontTable {
 public:
  FontTable() = default;
  ~FontTable();  // removes the private fonts it added
  FontTable(const FontTable&) = delete;
  FontTable& operator=(const FontTable&) = delete;

  // Adds a font file (TTF/OTF/TTC) for this process only. Returns the family names it brings
  // (empty on failure: missing, unreadable or not a font).
  QStringList AddFontFile(const std::string& path);
  void RemoveAddedFonts();

  // The id (> 0) of the font description; the same description always gives the same id.
  int Create(const FontSpec& spec);
  // For ids this table did not make: asked once per unknown id (another backend's fonts).
  void SetResolver(std::function<FontSpec(int)> resolver) { resolver_ = std::move(resolver); }
  // The font of an id; ids never created give the default font (12 px).
  const QFont& Get(int id);
  const QFontMetrics& Metrics(int id);

  // True when the face is known (installed or added).
  static bool HasFace(const std::string& face);
  // The requested face first, then FallbackFaces for glyphs it lacks.
  static QFont MakeFont(const FontSpec& spec);
  static const QStringList& FallbackFaces();

 public:
  struct Entry {
    FontSpec spec;
    QFont font;
    std::unique_ptr<QFontMetrics> metrics;
  };

 private:
  Entry& EntryFor(int id);

  std::vector<int> added_;
  std::map<int, Entry> entries_;
  int nextId_ = 1;
  std::function<FontSpec(int)> resolver_;
};

}  // namespace ui::qt
