/*
 * Paints headless-backend windows with Qt and measures text with Qt's font metrics, so measured
 * sizes match the drawn text. Both paths resolve font ids through the backend's table, and an
 * unknown id becomes a default FontSpec.
 */
#include "ui/qt/qt_offscreen_renderer.h"

#include "ui/qt/qt_backend.h"
#include "ui/qt/qt_fonts.h"
#include "ui/qt/qt_render.h"

namespace ui::qt {

namespace {

FontSpec FontOf(const headless::HeadlessBackend& backend, int id) {
  const FontSpec* spec = backend.FontById(id);
  return spec ? *spec : FontSpec{};
}

}  // namespace

QtOffscreenRenderer::QtOffscreenRenderer(const headless::HeadlessBackend& backend)
    : backend_(backend), fonts_(std::make_unique<FontTable>()) {
  // The application is made first, before the font table is set up or any painting happens.
  EnsureApplication();
  const headless::HeadlessBackend* source = &backend_;
  fonts_->SetResolver([source](int id) { return FontOf(*source, id); });
}

QtOffscreenRenderer::~QtOffscreenRenderer() = default;

bool QtOffscreenRenderer::RenderToPng(INativeWindowSink& sink, Size size, int dpi, const std::string& path) {
  const headless::HeadlessBackend* backend = &backend_;
  return RenderSinkToPng(sink, size, dpi, [backend](int id) { return FontOf(*backend, id); }, path);
}

bool QtOffscreenRenderer::MeasureText(int fontId, std::string_view text, uint32_t flags, int maxWidth,
                                      Size* size) {
  *size = MeasureTextWith(*fonts_, text, fontId, flags, maxWidth);
  // Measuring always reports success.
  return true;
}

}  // namespace ui::qt
