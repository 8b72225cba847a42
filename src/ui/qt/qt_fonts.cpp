/*
 * Keeps Qt fonts in a table keyed by integer id. Create gives each distinct spec one id and builds
 * its QFont and metrics once. Get and Metrics look an id up, and unknown ids are filled from the
 * resolver or the default spec. Font files added here are registered in Qt's application font
 * database and removed again when the table is destroyed.
 */
#include "ui/qt/qt_fonts.h"

#include <QFontDatabase>

#include <algorithm>

namespace ui::qt {

FontTable::~FontTable() { RemoveAddedFonts(); }

QStringList FontTable::AddFontFile(const std::string& path) {
  const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
  if (id < 0) return {};
  added_.push_back(id);
  return QFontDatabase::applicationFontFamilies(id);
}

void FontTable::RemoveAddedFonts() {
  for (int id : added_) QFontDatabase::removeApplicationFont(id);
  added_.clear();
}

bool FontTable::HasFace(const std::string& face) {
  return !face.empty() && QFontDatabase::hasFamily(QString::fromStdString(face));
}

const QStringList& FontTable::FallbackFaces() {
  static const QStringList faces = {"Noto Sans", "Noto Sans CJK SC", "DejaVu Sans", "Sans Serif"};
  return faces;
}

QFont FontTable::MakeFont(const FontSpec& spec) {
  QStringList families;
  if (!spec.face.empty()) families << QString::fromStdString(spec.face);
  families << FallbackFaces();
  QFont font;
  font.setFamilies(families);
  // The size is clamped to at least 1 px, so a zero or negative size still makes a usable font.
  font.setPixelSize(std::max(1, spec.sizePx));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeout);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

namespace {

void Fill(FontTable::Entry* entry, const FontSpec& spec) {
  entry->spec = spec;
  entry->font = FontTable::MakeFont(spec);
  entry->metrics = std::make_unique<QFontMetrics>(entry->font);
}

}  // namespace

int FontTable::Create(const FontSpec& spec) {
  // This is a linear search over every entry; a repeated spec returns its earlier id.
  for (const auto& [id, entry] : entries_) {
    if (entry.spec == spec) return id;
  }
  while (entries_.count(nextId_)) ++nextId_;
  const int id = nextId_++;
  Fill(&entries_[id], spec);
  return id;
}

FontTable::Entry& FontTable::EntryFor(int id) {
  auto it = entries_.find(id);
  if (it != entries_.end()) return it->second;
  if (resolver_ && id > 0) {
    // The foreign id stays the key, so later lookups of it hit the map directly.
    Fill(&entries_[id], resolver_(id));
    return entries_[id];
  }
  // Without a resolver, or for id 0 or below, the default spec's id is used; it is created on
  // first need and found by Create afterwards.
  return entries_[Create(FontSpec{})];
}

const QFont& FontTable::Get(int id) { return EntryFor(id).font; }
const QFontMetrics& FontTable::Metrics(int id) { return *EntryFor(id).metrics; }

}  // namespace ui::qt
