// The headless backend's offscreen renderer on Qt: windows of the headless backend painted with
// QPainter into a QImage (QT_QPA_PLATFORM=offscreen is enough) and saved as PNG.
#pragma once

#include <memory>

#include "ui/headless/headless_backend.h"

namespace ui::qt {

class FontTable;

class QtOffscreenRenderer : public headless::IOffscreenRenderer {
 public:
  // Fonts are looked up in the headless backend's table by id. Makes the QApplication when
  // there is none (set QT_QPA_PLATFORM=offscreen first where no display exists).
  explicit QtOffscreenRenderer(const headless::HeadlessBackend& backend);
  ~QtOffscreenRenderer() override;

  bool RenderToPng(INativeWindowSink& sink, Size size, int dpi, const std::string& path) override;
  // Qt's font metrics, as RenderToPng draws the text.
  bool MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth,
                   Size* size) override;

 private:
  const headless::HeadlessBackend& backend_;
  std::unique_ptr<FontTable> fonts_;  // the backend's fonts by id, for measuring
};

}  // namespace ui::qt
