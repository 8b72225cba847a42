/*
 * Implements the per-window paint manager. It owns a root control tree and hands control lookup,
 * input routing, control timers and painting to four helper objects, each given this manager.
 * Process-wide state lives in file-level globals: resource paths, the list of live managers and an
 * optional shared font set. SetAllDPI and SetSharedFonts fan out over that list. Deferred work
 * (control deletion, asynchronous notifications) goes through PostTask, guarded by a shared alive
 * flag that the destructor clears, so tasks queued for a destroyed manager do nothing.
 */
#include "ui/paint_manager.h"

#include <algorithm>
#include <optional>

#include "plat/debug_log.h"
#include "ui/attributes.h"
#include "ui/container.h"
#include "ui/control.h"
#include "ui/control_index.h"
#include "ui/control_timers.h"
#include "ui/input_router.h"
#include "ui/message_loop.h"
#include "ui/paint_scheduler.h"
#include "ui/scrollbar.h"
#include "ui/thread_check.h"
#include "ui/window.h"

namespace ui {

namespace {

std::string g_instancePath;
std::string g_resourcePath;
// Every constructed manager, in construction order; the constructor adds it and the destructor
// removes it, both under the window-thread assertion.
std::vector<CPaintManagerUI*> g_managers;
// Empty until SetSharedFonts is called; AttachDialog then applies it to each newly attached tree.
std::optional<SharedFontSet> g_sharedFonts;

// Appends '/' so paths can be joined by concatenation: "res" gives "res/", "res/" is unchanged,
// and an empty path stays empty.
std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

// --- process-wide

void CPaintManagerUI::SetInstance(const std::string& programFolder) {
  g_instancePath = WithSlash(programFolder);
}
const std::string& CPaintManagerUI::GetInstancePath() { return g_instancePath; }
// The resource type is ignored.
void CPaintManagerUI::SetResourceType(ResourceType) {}
void CPaintManagerUI::SetResourcePath(const std::string& path) { g_resourcePath = WithSlash(path); }
const std::string& CPaintManagerUI::GetResourcePath() { return g_resourcePath; }
int CPaintManagerUI::MessageLoop() { return RunMessageLoop(); }

// Iterates a copy of the list, so a manager added or removed during a SetDPI call does not
// invalidate the loop.
void CPaintManagerUI::SetAllDPI(int dpi) {
  std::vector<CPaintManagerUI*> managers = g_managers;
  for (CPaintManagerUI* manager : managers) manager->SetDPI(dpi);
}

const std::vector<CPaintManagerUI*>& CPaintManagerUI::GetPaintManagers() { return g_managers; }

// The set is stored first so managers whose tree is attached later also pick it up. Existing
// managers drop their own fonts and take the set's.
void CPaintManagerUI::SetSharedFonts(const SharedFontSet& set) {
  g_sharedFonts = set;
  std::vector<CPaintManagerUI*> managers = g_managers;
  for (CPaintManagerUI* manager : managers) manager->ApplyFontSet(set);
}

// Null until SetSharedFonts has been called.
const SharedFontSet* CPaintManagerUI::GetSharedFonts() {
  return g_sharedFonts ? &*g_sharedFonts : nullptr;
}

// --- construction

CPaintManagerUI::CPaintManagerUI()
    : index_(std::make_unique<ControlIndex>()),
      input_(std::make_unique<InputRouter>(*this)),
      timers_(std::make_unique<ControlTimers>(*this)),
      painter_(std::make_unique<PaintScheduler>(*this)),
      alive_(std::make_shared<bool>(true)) {
  // The default font is Sans 12 until a layout or a shared font set replaces it.
  AssertWindowThread();
  defaultFont_.spec = FontSpec{"Sans", 12};
  g_managers.push_back(this);
}

// Clears the alive flag first, so tasks already posted by AddDelayedCleanup or SendNotify return
// without touching this object. root_ is nulled before the delete, so calls back into this manager
// during the deletion find no root.
CPaintManagerUI::~CPaintManagerUI() {
  AssertWindowThread();
  *alive_ = false;
  g_managers.erase(std::remove(g_managers.begin(), g_managers.end(), this), g_managers.end());
  CControlUI* root = root_;
  root_ = nullptr;
  delete root;
  // Controls still waiting for delayed cleanup are deleted here, since their posted task will no
  // longer run.
  for (CControlUI* control : cleanup_) delete control;
  cleanup_.clear();
}

void CPaintManagerUI::Init(CWindowWnd* window, std::string_view name) {
  AssertWindowThread();
  window_ = window;
  name_ = std::string(name);
}

// Returns 0 before Init, or when Init was given no window.
NativeWindowId CPaintManagerUI::GetNativeWindow() const {
  return window_ ? window_->GetNativeId() : 0;
}

// Attaching a different root deletes the old tree. Attaching the same root again only repeats the
// font, manager and attach setup.
bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  AssertWindowThread();
  if (!root) return false;
  if (root_ && root_ != root) {
    CControlUI* old = root_;
    root_ = nullptr;
    delete old;
  }
  root_ = root;
  // The shared set wins over the fonts the layout brought.
  if (g_sharedFonts) ApplyFontSet(*g_sharedFonts);
  root->SetManager(this, nullptr, true);
  NotifyAttached(root);
  NeedUpdate();
  return true;
}

// Calls OnAttached on the control and, through the kFindMeFirst walk, on the controls below it.
// The callback always returns null, so the walk never stops early.
void CPaintManagerUI::NotifyAttached(CControlUI* control) {
  control->FindControl(
      [](CControlUI* c) -> CControlUI* {
        c->OnAttached();
        return nullptr;
      },
      kFindMeFirst);
}

// Without a parent argument, the control keeps its current parent.
bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  AssertWindowThread();
  if (!control) return false;
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  NotifyAttached(control);
  return true;
}

// Removes every reference the manager holds to a control that is going away: input state, the name
// index and its groups, timers, queued async notifications and the root pointer. Queued
// notifications get a null sender, so their posted task drops them. The control itself is not
// deleted here.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  AssertWindowThread();
  if (!control) return;
  input_->Forget(control);
  index_->Remove(control);
  index_->ForgetInGroups(control);
  timers_->KillAll(control);
  for (TNotifyUI& msg : asyncNotify_) {
    if (msg.pSender == control) msg.pSender = nullptr;
  }
  if (root_ == control) root_ = nullptr;
}

// Detaches the control and defers its deletion to a posted task. Several calls before a task runs
// are batched: the first task to run swaps out and deletes the whole list, and the later ones find
// it empty.
void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control) return;
  control->SetManager(this, nullptr, false);
  cleanup_.push_back(control);
  std::weak_ptr<bool> alive = alive_;
  // The weak alive flag keeps the task away from a destroyed manager, whose destructor has already
  // deleted the pending controls.
  PostTask([alive, this] {
    auto token = alive.lock();
    if (!token || !*token) return;
    std::vector<CControlUI*> pending;
    pending.swap(cleanup_);
    for (CControlUI* c : pending) delete c;
  });
}

// --- lookup

CControlUI* CPaintManagerUI::FindControl(std::string_view name) const {
  AssertWindowThread();
  return index_->Find(name);
}

// Unlike FindControl(name), this walks the whole tree and returns every control with that name, in
// walk order. It returns an empty vector when there is no root.
std::vector<CControlUI*> CPaintManagerUI::FindControls(std::string_view name) const {
  std::vector<CControlUI*> found;
  if (!root_) return found;
  root_->FindControl(
      [&](CControlUI* c) -> CControlUI* {
        if (c->GetName() == name) found.push_back(c);
        return nullptr;
      },
      kFindMeFirst);
  return found;
}

namespace {

// The top-most visible, mouse-enabled control under the point; children before their parent,
// later siblings before earlier ones, scroll bars before the children they scroll.
CControlUI* HitTestTree(CControlUI* control, Point pt) {
  // An invisible control hides its whole subtree from hit testing.
  if (!control->IsVisible()) return nullptr;
  bool inside = control->GetPos().Contains(pt);
  if (auto* container = dynamic_cast<CContainerUI*>(control)) {
    for (CScrollBarUI* bar : {container->GetVerticalScrollBar(),
                              container->GetHorizontalScrollBar()}) {
      // Scroll bars are tested before the children, so they take the hit where they overlap
      // content.
      if (bar && bar->IsVisible() && bar->GetPos().Contains(pt)) return bar;
    }
    // Children are tested last first, so the later sibling takes the hit where siblings overlap.
    for (int i = container->GetCount() - 1; i >= 0; --i) {
      CControlUI* child = container->GetItemAt(i);
      // Children outside the container are clipped away, except float ones.
      if (!inside && !child->IsFloat()) continue;
      if (CControlUI* hit = HitTestTree(child, pt)) return hit;
    }
  }
  // A point inside a mouse-disabled control yields null here, so the caller goes on with earlier
  // siblings and then the parent.
  return inside && control->IsMouseEnabled() ? control : nullptr;
}

}  // namespace

CControlUI* CPaintManagerUI::FindControl(Point pt) const {
  AssertWindowThread();
  return root_ ? HitTestTree(root_, pt) : nullptr;
}

CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, std::string_view name) const {
  if (!parent || name.empty()) return nullptr;
  return parent->FindControl(
      [name](CControlUI* c) -> CControlUI* { return c->GetName() == name ? c : nullptr; },
      kFindMeFirst);
}

// Class names are compared case-insensitively. index counts matches in walk order from 0, so index
// 1 returns the second match; null when there are fewer matches.
CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, std::string_view className,
                                                   int index) const {
  if (!parent) return nullptr;
  int seen = 0;
  return parent->FindControl(
      [&](CControlUI* c) -> CControlUI* {
        if (EqualsNoCase(c->GetClass(), className)) {
          if (seen == index) return c;
          ++seen;
        }
        return nullptr;
      },
      kFindMeFirst);
}

void CPaintManagerUI::RenameControl(CControlUI* control, std::string_view oldName) {
  index_->Rename(control, oldName);
}

void CPaintManagerUI::AddOptionGroup(std::string_view group, CControlUI* control) {
  index_->AddToGroup(group, control);
}

const std::vector<CControlUI*>* CPaintManagerUI::GetOptionGroup(std::string_view group) const {
  return index_->Group(group);
}

void CPaintManagerUI::RemoveOptionGroup(std::string_view group, CControlUI* control) {
  index_->RemoveFromGroup(group, control);
}

// --- input

CControlUI* CPaintManagerUI::GetFocus() const { return input_->Focus(); }
void CPaintManagerUI::SetFocus(CControlUI* control) {
  AssertWindowThread();
  input_->SetFocus(control);
}

// The capture flag is set even without a backend or native window; only the backend call is
// skipped.
void CPaintManagerUI::SetCapture() {
  input_->SetCaptured(true);
  IBackend* backend = Backend();
  if (backend && GetNativeWindow()) backend->SetCapture(GetNativeWindow());
}

void CPaintManagerUI::ReleaseCapture() {
  input_->SetCaptured(false);
  IBackend* backend = Backend();
  if (backend && GetNativeWindow()) backend->ReleaseCapture(GetNativeWindow());
}

bool CPaintManagerUI::IsCaptured() const { return input_->Captured(); }
Point CPaintManagerUI::GetMousePos() const { return input_->MousePos(); }
CControlUI* CPaintManagerUI::GetHoverControl() const { return input_->Hover(); }

// Layout is brought up to date before routing, so hit testing sees current positions.
void CPaintManagerUI::HandleMouse(const MouseInput& input) {
  AssertWindowThread();
  if (painter_->UpdateNeeded()) painter_->UpdateLayout();
  input_->HandleMouse(input);
}

void CPaintManagerUI::HandleKey(const KeyInput& input) {
  AssertWindowThread();
  input_->HandleKey(input);
}

bool CPaintManagerUI::MoveFocus(bool forward) { return input_->MoveFocus(forward); }
void CPaintManagerUI::HandleDeactivate() { input_->HandleDeactivate(); }

// --- timers

bool CPaintManagerUI::SetTimer(CControlUI* control, uint32_t id, uint32_t elapseMs) {
  return timers_->Set(control, id, elapseMs);
}
bool CPaintManagerUI::KillTimer(CControlUI* control, uint32_t id) { return timers_->Kill(control, id); }
void CPaintManagerUI::KillTimers(CControlUI* control) { timers_->KillAll(control); }

// Only controls in the current tree lose their timers; this does nothing without a root.
void CPaintManagerUI::RemoveAllTimers() {
  if (!root_) return;
  root_->FindControl(
      [this](CControlUI* c) -> CControlUI* {
        timers_->KillAll(c);
        return nullptr;
      },
      kFindAll);
}

// --- notifications

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  AssertWindowThread();
  if (!notifier) return false;
  if (std::find(notifiers_.begin(), notifiers_.end(), notifier) != notifiers_.end()) return false;
  notifiers_.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  AssertWindowThread();
  auto it = std::find(notifiers_.begin(), notifiers_.end(), notifier);
  if (it == notifiers_.end()) return false;
  notifiers_.erase(it);
  return true;
}

void CPaintManagerUI::DeliverNotify(TNotifyUI& msg) {
  // A notifier may remove itself or others while handling; iterate over a copy and skip the
  // ones that left.
  std::vector<INotifyUI*> notifiers = notifiers_;
  for (INotifyUI* notifier : notifiers) {
    if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) continue;
    notifier->Notify(msg);
  }
}

// Before delivery, fills in the sender's virtual window (only when the caller left it empty), the
// loop clock and the last mouse position.
void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  AssertWindowThread();
  if (msg.pSender && msg.sVirtualWnd.empty()) msg.sVirtualWnd = msg.pSender->GetVirtualWnd();
  msg.dwTimestamp = LoopNow();
  msg.ptMouse = input_->MousePos();
  if (!async) {
    DeliverNotify(msg);
    return;
  }
  // Each async send queues one message and posts one task, and each task takes the oldest queued
  // message, so delivery keeps send order. A message whose sender ReapObjects cleared is dropped.
  asyncNotify_.push_back(msg);
  std::weak_ptr<bool> alive = alive_;
  PostTask([alive, this] {
    auto token = alive.lock();
    if (!token || !*token) return;
    if (asyncNotify_.empty()) return;
    TNotifyUI next = asyncNotify_.front();
    asyncNotify_.erase(asyncNotify_.begin());
    // The sender was destroyed meanwhile: the notification is dropped.
    if (next.pSender) DeliverNotify(next);
  });
}

void CPaintManagerUI::SendNotify(CControlUI* control, std::string_view type, WParam wParam,
                                 LParam lParam, bool async) {
  TNotifyUI msg;
  msg.sType = std::string(type);
  msg.pSender = control;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

void CPaintManagerUI::SendNotify(CControlUI* control, NotifyType type, WParam wParam,
                                 LParam lParam, bool async) {
  SendNotify(control, NotifyTypeName(type), wParam, lParam, async);
}

// --- fonts

void CPaintManagerUI::AddFont(int index, const std::string& face, int size, bool bold,
                              bool underline, bool italic) {
  // Replaces any font already at the same index.
  FontEntry entry;
  entry.spec = FontSpec{face, size, bold, italic, underline, false};
  fonts_[index] = entry;
}

void CPaintManagerUI::SetDefaultFont(const std::string& face, int size, bool bold,
                                     bool underline, bool italic) {
  defaultFont_ = FontEntry{};
  defaultFont_.spec = FontSpec{face, size, bold, italic, underline, false};
}

void CPaintManagerUI::RemoveAllFonts() {
  fonts_.clear();
  defaultFont_ = FontEntry{};
  defaultFont_.spec = FontSpec{"Sans", 12};
}

// Replaces the fonts rather than merging them, so indexes absent from the set then resolve to the
// set's default font.
void CPaintManagerUI::ApplyFontSet(const SharedFontSet& set) {
  RemoveAllFonts();
  defaultFont_.spec = set.defaultFont;
  for (const auto& [index, spec] : set.fonts) fonts_[index] = FontEntry{spec, 0};
  NeedUpdate();
  Invalidate();
}

// An unknown index falls back to the default font, so the result is never null.
const FontEntry* CPaintManagerUI::GetFontEntry(int index) const {
  auto it = fonts_.find(index);
  return it == fonts_.end() ? &defaultFont_ : &it->second;
}

// Creates the backend font lazily at the DPI-scaled size and caches its id. With no backend it
// returns 0 and caches nothing, so a later call retries.
int CPaintManagerUI::GetFontId(int index) {
  auto it = fonts_.find(index);
  FontEntry& entry = it == fonts_.end() ? defaultFont_ : it->second;
  if (entry.backendId == 0) {
    IBackend* backend = Backend();
    if (!backend) return 0;
    FontSpec scaled = entry.spec;
    scaled.sizePx = dpi_.Scale(entry.spec.sizePx);
    entry.backendId = backend->CreateFont(scaled);
  }
  return entry.backendId;
}

// --- default attributes

void CPaintManagerUI::AddDefaultAttributeList(std::string_view className, std::string_view list) {
  // Class names are lowercased both when stored and when looked up, so "Button" and "button" share
  // one list. A second call replaces the first.
  defaultAttributes_[ToLowerAscii(className)] = std::string(list);
}

std::string CPaintManagerUI::GetDefaultAttributeList(std::string_view className) const {
  auto it = defaultAttributes_.find(ToLowerAscii(className));
  return it == defaultAttributes_.end() ? std::string() : it->second;
}

// --- DPI

void CPaintManagerUI::SetDPI(int dpi) {
  AssertWindowThread();
  if (!dpi_.SetDPI(dpi)) {
    plat::DebugLog("ui: DPI %d not supported, kept %d\n", dpi, dpi_.GetDPI());
    return;
  }
  for (auto& [index, entry] : fonts_) entry.backendId = 0;
  defaultFont_.backendId = 0;
  NeedUpdate();
}

// --- geometry and painting

void CPaintManagerUI::SetClientSize(Size size) {
  // An unchanged size does nothing. A new size schedules a layout and posts an async windowsize
  // notification from the root.
  if (size == clientSize_) return;
  clientSize_ = size;
  NeedUpdate();
  if (root_) SendNotify(root_, NotifyType::kWindowSize, 0, 0, true);
}

void CPaintManagerUI::Invalidate() {
  AssertWindowThread();
  painter_->Invalidate(Rect{0, 0, clientSize_.cx, clientSize_.cy});
}
void CPaintManagerUI::Invalidate(const Rect& rc) {
  AssertWindowThread();
  painter_->Invalidate(rc);
}
void CPaintManagerUI::NeedUpdate() {
  AssertWindowThread();
  painter_->NeedUpdate();
}
bool CPaintManagerUI::IsUpdateNeeded() const { return painter_->UpdateNeeded(); }
void CPaintManagerUI::UpdateLayout() {
  AssertWindowThread();
  painter_->UpdateLayout();
}
void CPaintManagerUI::Paint(IRender& render, const Rect& dirty) {
  AssertWindowThread();
  painter_->Paint(render, dirty);
}

}  // namespace ui
