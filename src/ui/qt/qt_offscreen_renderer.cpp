#include "ui/qt/qt_offscreen_renderer.h"

#include "ui/qt/qt_backend.h"

namespace ui::qt {

QtOffscreenRenderer::QtOffscreenRenderer(const headless::HeadlessBackend& backend) : backend_(backend) {
  EnsureApplication();
}

bool QtOffscreenRenderer::RenderToPng(INativeWindowSink& sink, Size size, int dpi, const std::string& path) {
  const headless::HeadlessBackend* backend = &backend_;
  return RenderSinkToPng(sink, size, dpi, [backend](int id) {
    const FontSpec* spec = backend->FontById(id);
    return spec ? *spec : FontSpec{};
  }, path);
}

}  // namespace ui::qt
