/*
 * Lays out and paints one window's tree: NeedUpdate flags a pass, invalidates the whole client
 * area and posts at most one loop task. The pass then runs in that task or at the start of Paint,
 * whichever comes first.
 */
#include "ui/paint_scheduler.h"

#include "ui/backend.h"
#include "ui/control.h"
#include "ui/message_loop.h"
#include "ui/paint_manager.h"

namespace ui {

PaintScheduler::PaintScheduler(CPaintManagerUI& manager)
    : manager_(manager), alive_(std::make_shared<bool>(true)) {}

PaintScheduler::~PaintScheduler() { *alive_ = false; }

void PaintScheduler::NeedUpdate() {
  updateNeeded_ = true;
  Invalidate(Rect{0, 0, manager_.GetClientSize().cx, manager_.GetClientSize().cy});
  if (layoutPosted_) return;
  layoutPosted_ = true;
  // The weak token lets a task that outlives the scheduler return without touching it, because the
  // destructor sets the shared flag to false.
  std::weak_ptr<bool> alive = alive_;
  PaintScheduler* self = this;
  PostTask([alive, self] {
    auto token = alive.lock();
    if (!token || !*token) return;
    self->layoutPosted_ = false;
    if (self->updateNeeded_) self->UpdateLayout();
  });
}

void PaintScheduler::UpdateLayout() {
  updateNeeded_ = false;
  CControlUI* root = manager_.GetRoot();
  Size client = manager_.GetClientSize();
  // The flag is already cleared, so an empty or rootless window waits for the next NeedUpdate.
  if (!root || client.cx <= 0 || client.cy <= 0) return;
  root->SetPos(Rect{0, 0, client.cx, client.cy}, false);
}

void PaintScheduler::Invalidate(const Rect& rc) {
  IBackend* backend = Backend();
  NativeWindowId native = manager_.GetNativeWindow();
  if (backend && native && !rc.IsEmpty()) backend->Invalidate(native, rc);
}

void PaintScheduler::Paint(IRender& render, const Rect& dirty) {
  if (updateNeeded_) UpdateLayout();
  CControlUI* root = manager_.GetRoot();
  if (!root) return;
  render.PushClip(dirty);
  root->DoPaint(render, dirty);
  render.PopClip();
}

}  // namespace ui
