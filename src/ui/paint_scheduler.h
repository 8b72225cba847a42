// Painting part of the paint manager: layout passes, invalidation and painting of one window.
#pragma once

#include <memory>

#include "ui/render.h"
#include "ui/types.h"

namespace ui {

class CPaintManagerUI;

class PaintScheduler {
 public:
  explicit PaintScheduler(CPaintManagerUI& manager);
  ~PaintScheduler();

  // A layout pass is needed; it runs before the next paint or at the next loop turn.
  void NeedUpdate();
  bool UpdateNeeded() const { return updateNeeded_; }
  void UpdateLayout();
  void Invalidate(const Rect& rc);
  void Paint(IRender& render, const Rect& dirty);

 private:
  CPaintManagerUI& manager_;
  bool updateNeeded_ = true;
  bool layoutPosted_ = false;
  std::shared_ptr<bool> alive_;
};

}  // namespace ui
