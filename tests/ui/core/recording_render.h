// A render target that records what is drawn, for checking paint order and clipping.
#pragma once

#include <string>
#include <vector>

#include "ui/render.h"

namespace ui_test {

// One DrawImage call, kept in call order.
struct DrawnImage {
  std::string path;
  ui::Rect dest;
  ui::Rect clip;  // the clip in force (an empty rectangle = none)
};

struct DrawnFill {
  ui::Rect rc;
  ui::Color color = 0;
};

// Records what is drawn so tests can check it; lines, pies and round borders are accepted and
// dropped.
class RecordingRender : public ui::IRender {
 public:
  void FillRect(const ui::Rect& rc, ui::Color color) override { fills.push_back({rc, color}); }
  // A rounded fill is stored like a plain fill; its corner radii are not kept.
  void FillRoundRect(const ui::Rect& rc, int, int, ui::Color color) override {
    fills.push_back({rc, color});
  }
  void DrawRoundRect(const ui::Rect&, int, int, int, ui::Color) override {}
  void DrawLine(ui::Point, ui::Point, int, ui::Color) override {}
  void DrawBorder(const ui::Rect& rc, int, ui::Color color) override {
    borders.push_back({rc, color});
  }
  void FillPie(const ui::Rect&, int, int, ui::Color) override {}
  void DrawText(const ui::Rect&, std::string_view text, int, ui::Color color, uint32_t) override {
    texts.emplace_back(text);
    textColors.push_back(color);
  }
  ui::Size MeasureText(std::string_view text, int, uint32_t, int) override {
    // Fixed metrics: 6 pixels per byte of text and 12 high, so "OK" measures 12x12; a multi-byte
    // UTF-8 character counts once per byte.
    return {static_cast<int>(text.size()) * 6, 12};
  }
  void DrawImage(const ui::IImage& image, const ui::ImageDraw& draw) override {
    // Stores the clip on top of the stack at draw time, or an empty rectangle when none was
    // pushed.
    images.push_back({image.Path(), draw.dest, clips.empty() ? ui::Rect{} : clips.back()});
  }
  void PushClip(const ui::Rect& rc) override {
    // Each entry is the effective clip: a new rectangle is narrowed by Intersect with the one on
    // top, so nested clips only shrink.
    clips.push_back(clips.empty() ? rc : clips.back().Intersect(rc));
  }
  void PopClip() override {
    // A pop with nothing pushed is ignored.
    if (!clips.empty()) clips.pop_back();
  }
  int Dpi() const override { return 96; }

  // Drawings of pictures whose path ends with `name`.
  std::vector<DrawnImage> ImagesNamed(const std::string& name) const {
    std::vector<DrawnImage> out;
    for (const DrawnImage& d : images) {
      // Suffix match; the size check keeps the subtraction from going below zero. An empty name
      // matches every image.
      if (d.path.size() >= name.size() &&
          d.path.compare(d.path.size() - name.size(), name.size(), name) == 0) {
        out.push_back(d);
      }
    }
    return out;
  }

  std::vector<DrawnImage> images;
  std::vector<DrawnFill> fills;
  std::vector<DrawnFill> borders;
  std::vector<std::string> texts;
  std::vector<ui::Color> textColors;
  std::vector<ui::Rect> clips;
};

}  // namespace ui_test
