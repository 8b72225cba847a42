// CPaintManagerUI: one per window. A facade over the parts that do the work, each its own class:
//   ControlIndex  - names → controls, option groups (lookup)
//   InputRouter   - mouse hover/capture, focus, keys, event delivery (input and focus)
//   ControlTimers - per-control timers through the message loop (timers)
//   PaintScheduler- invalidation, layout passes and painting (painting)
// plus the window's fonts, default attributes, DPI and notifiers, which are small enough to keep
// here. Process-wide resource settings (instance and resource path) are static.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/backend.h"
#include "ui/dpi.h"
#include "ui/notify.h"
#include "ui/render.h"
#include "ui/types.h"

namespace ui {

class CControlUI;
class CWindowWnd;
class ControlIndex;
class InputRouter;
class ControlTimers;
class PaintScheduler;

// How the toolkit finds its files. Only plain files are supported here.
enum class ResourceType { kFile = 1 };

// A font of the window's table ("<Font id=... />" in a layout, or AddFont).
struct FontEntry {
  FontSpec spec;        // size in layout units (96 DPI)
  int backendId = 0;    // id at the manager's current DPI, 0 until first use
};

// A font set every window shares (the fonts of the user-interface language): a default font and
// the fonts by id, sizes in layout units.
struct SharedFontSet {
  FontSpec defaultFont;
  std::map<int, FontSpec> fonts;
};

class CPaintManagerUI {
 public:
  CPaintManagerUI();
  ~CPaintManagerUI();
  CPaintManagerUI(const CPaintManagerUI&) = delete;
  CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

  // --- process-wide resources
  // The program folder (with a trailing "/"); layouts, images and language files are found below
  // GetResourcePath(). SetInstance keeps the name of the original call and takes the folder.
  static void SetInstance(const std::string& programFolder);
  static const std::string& GetInstancePath();
  static void SetResourceType(ResourceType type);
  static void SetResourcePath(const std::string& path);  // a trailing "/" is added when missing
  static const std::string& GetResourcePath();
  // Runs the message loop until the quit message; returns its code.
  static int MessageLoop();
  // Sets the DPI of every window's manager.
  static void SetAllDPI(int dpi);
  // Every manager of the process (window thread only).
  static const std::vector<CPaintManagerUI*>& GetPaintManagers();
  // Replaces the fonts of every window (its own and an earlier set) by the set and relayouts;
  // windows built later take it once their layout has been read. Window thread.
  static void SetSharedFonts(const SharedFontSet& set);
  // The set in force (nullptr before the first SetSharedFonts).
  static const SharedFontSet* GetSharedFonts();

  // --- window and tree
  void Init(CWindowWnd* window, std::string_view name = {});
  CWindowWnd* GetWindow() const { return window_; }
  NativeWindowId GetNativeWindow() const;
  const std::string& GetName() const { return name_; }
  // Makes `root` the window's control tree (owned from now on) and initialises it.
  bool AttachDialog(CControlUI* root);
  CControlUI* GetRoot() const { return root_; }
  // Attaches a subtree to this manager (controls created after the window was built).
  bool InitControls(CControlUI* control, CControlUI* parent = nullptr);
  // Called by a control's destructor: forgets every reference to it (focus, hover, names, timers).
  void ReapObjects(CControlUI* control);
  // Deletes the control at the next loop turn (for removal from inside its own handlers).
  void AddDelayedCleanup(CControlUI* control);

  // --- lookup
  CControlUI* FindControl(std::string_view name) const;
  // All controls of that name in tree order (names may repeat).
  std::vector<CControlUI*> FindControls(std::string_view name) const;
  CControlUI* FindControl(Point pt) const;
  CControlUI* FindSubControlByName(CControlUI* parent, std::string_view name) const;
  CControlUI* FindSubControlByClass(CControlUI* parent, std::string_view className,
                                    int index = 0) const;
  // Kept current by CControlUI::SetName.
  void RenameControl(CControlUI* control, std::string_view oldName);
  // Option groups ("group" attribute of options).
  void AddOptionGroup(std::string_view group, CControlUI* control);
  const std::vector<CControlUI*>* GetOptionGroup(std::string_view group) const;
  void RemoveOptionGroup(std::string_view group, CControlUI* control);

  // --- input and focus
  CControlUI* GetFocus() const;
  // Moves the focus ("killfocus" to the old control, "setfocus" to the new one); nullptr clears.
  void SetFocus(CControlUI* control);
  void SetCapture();
  void ReleaseCapture();
  bool IsCaptured() const;
  Point GetMousePos() const;
  CControlUI* GetHoverControl() const;
  // Moves the focus to the next (previous) control in tab order; false when none takes it.
  bool MoveFocus(bool forward);
  // Native input from the window (Tab that the focused control ignores moves the focus).
  void HandleMouse(const MouseInput& input);
  void HandleKey(const KeyInput& input);
  // The window lost activation: ends hover and capture.
  void HandleDeactivate();

  // --- timers (any thread may arm or kill; the handler runs on the window thread)
  // The control receives a kTimer event with wParam = id every `elapseMs` until killed. Setting a
  // running timer restarts it.
  bool SetTimer(CControlUI* control, uint32_t id, uint32_t elapseMs);
  bool KillTimer(CControlUI* control, uint32_t id);
  void KillTimers(CControlUI* control);
  // Kills the timers of every control of the window (at destruction).
  void RemoveAllTimers();

  // --- notifications
  bool AddNotifier(INotifyUI* notifier);
  bool RemoveNotifier(INotifyUI* notifier);
  // Delivers to every notifier (at once, or posted to the loop with async).
  void SendNotify(TNotifyUI& msg, bool async = false);
  void SendNotify(CControlUI* control, std::string_view type, WParam wParam = 0,
                  LParam lParam = 0, bool async = false);
  void SendNotify(CControlUI* control, NotifyType type, WParam wParam = 0, LParam lParam = 0,
                  bool async = false);

  // --- fonts (index as used in layouts by "font"; -1 = the default font)
  void AddFont(int index, const std::string& face, int size, bool bold, bool underline,
               bool italic);
  void SetDefaultFont(const std::string& face, int size, bool bold, bool underline, bool italic);
  // The backend font id for the index at the current DPI (the default font when unknown).
  int GetFontId(int index);
  // Forgets the window's fonts; the default font goes back to the toolkit's.
  void RemoveAllFonts();
  const FontEntry* GetFontEntry(int index) const;
  Color GetDefaultFontColor() const { return defaultFontColor_; }
  void SetDefaultFontColor(Color color) { defaultFontColor_ = color; }
  Color GetDefaultDisabledColor() const { return defaultDisabledColor_; }
  void SetDefaultDisabledColor(Color color) { defaultDisabledColor_ = color; }

  // --- default attributes per class ("<Default name="Button" value='...'/>")
  void AddDefaultAttributeList(std::string_view className, std::string_view list);
  // Empty when the class has none. Class names compare without case.
  std::string GetDefaultAttributeList(std::string_view className) const;

  // --- DPI
  CDPI* GetDPIObj() { return &dpi_; }
  int GetDPI() const { return dpi_.GetDPI(); }
  // Rescales fonts and relayouts.
  void SetDPI(int dpi);

  // --- window geometry (layout units)
  Size GetInitSize() const { return initSize_; }
  void SetInitSize(Size size) { initSize_ = size; }
  Size GetMinInfo() const { return minInfo_; }
  void SetMinInfo(Size size) { minInfo_ = size; }
  Size GetMaxInfo() const { return maxInfo_; }
  void SetMaxInfo(Size size) { maxInfo_ = size; }
  Rect GetCaptionRect() const { return caption_; }
  void SetCaptionRect(const Rect& rc) { caption_ = rc; }
  Size GetRoundCorner() const { return roundCorner_; }
  void SetRoundCorner(Size size) { roundCorner_ = size; }
  // Window client size in pixels, as the backend reports it.
  Size GetClientSize() const { return clientSize_; }
  void SetClientSize(Size size);

  // --- painting
  void Invalidate();
  void Invalidate(const Rect& rc);
  // Requests a layout pass before the next paint (or at the next loop turn).
  void NeedUpdate();
  bool IsUpdateNeeded() const;
  // Runs a pending layout pass now (tests, the automation channel, size queries).
  void UpdateLayout();
  // Lays out when needed and paints the dirty part of the tree.
  void Paint(IRender& render, const Rect& dirty);

  // Parts, for the classes that implement them.
  ControlIndex& Index() { return *index_; }
  InputRouter& Input() { return *input_; }

 private:
  friend class PaintScheduler;
  void DeliverNotify(TNotifyUI& msg);
  void ApplyFontSet(const SharedFontSet& set);
  void NotifyAttached(CControlUI* control);

  CWindowWnd* window_ = nullptr;
  std::string name_;
  CControlUI* root_ = nullptr;
  std::unique_ptr<ControlIndex> index_;
  std::unique_ptr<InputRouter> input_;
  std::unique_ptr<ControlTimers> timers_;
  std::unique_ptr<PaintScheduler> painter_;
  std::vector<INotifyUI*> notifiers_;
  std::map<int, FontEntry> fonts_;
  FontEntry defaultFont_;
  std::map<std::string, std::string> defaultAttributes_;  // key: lower-case class name
  Color defaultFontColor_ = 0xFF000000;
  Color defaultDisabledColor_ = 0xFFA7A6AA;
  CDPI dpi_;
  Size initSize_;
  Size minInfo_;
  Size maxInfo_;
  Size roundCorner_;
  Size clientSize_;
  Rect caption_;
  std::vector<TNotifyUI> asyncNotify_;
  std::vector<CControlUI*> cleanup_;
  std::shared_ptr<bool> alive_;  // posted tasks check it before touching the manager
};

}  // namespace ui
