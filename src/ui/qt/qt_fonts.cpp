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
  font.setPixelSize(std::max(1, spec.sizePx));
  font.setBold(spec.bold);
  font.setItalic(spec.italic);
  font.setUnderline(spec.underline);
  font.setStrikeOut(spec.strikeout);
  font.setHintingPreference(QFont::PreferVerticalHinting);
  font.setStyleStrategy(QFont::PreferAntialias);
  return font;
}

int FontTable::Create(const FontSpec& spec) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].spec == spec) return static_cast<int>(i + 1);
  }
  Entry entry;
  entry.spec = spec;
  entry.font = MakeFont(spec);
  entry.metrics = std::make_unique<QFontMetrics>(entry.font);
  entries_.push_back(std::move(entry));
  return static_cast<int>(entries_.size());
}

FontTable::Entry& FontTable::EntryFor(int id) {
  if (id < 1 || id > static_cast<int>(entries_.size())) id = Create(FontSpec{});
  return entries_[static_cast<size_t>(id - 1)];
}

const QFont& FontTable::Get(int id) { return EntryFor(id).font; }
const QFontMetrics& FontTable::Metrics(int id) { return *EntryFor(id).metrics; }

}  // namespace ui::qt
