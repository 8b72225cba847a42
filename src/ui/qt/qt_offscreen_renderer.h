// The headless backend's offscreen renderer on Qt: windows of the headless backend painted with
// QPainter into a QImage (QT_QPA_PLATFORM=offscreen is enough) and saved as PNG.
#pragma once

#include "ui/headless/headless_backend.h"

namespace ui::qt {

class QtOffscreenRenderer : public headless::IOffscreenRenderer {
 public:
  // Fonts are looked up in the headless backend's table by id. Makes the QApplication when
  // there is none (set QT_QPA_PLATFORM=offscreen first where no display exists).
  explicit QtOffscreenRenderer(const headless::HeadlessBackend& backend);

  bool RenderToPng(INativeWindowSink& sink, Size size, int dpi, const std::string& path) override;

 private:
  const headless::HeadlessBackend& backend_;
};

}  // namespace ui::qt
