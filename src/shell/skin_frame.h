// The skin frame: a drop-down below the main window's skin button from which the user picks the
// main window's background colour or picture ("skin.xml"). Choices go to every skin receiver
// (the main window is one) and pictures are remembered in "main.ini" ([SKINIMAGE] FLAGS, IMAGE).
// The frame closes itself when it loses the focus.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ui/window.h"

namespace shell {

struct SkinChangedParam {
  bool colour = false;
  ui::Color colourValue = 0;
  std::string picture;
};

class ISkinReceiver {
 public:
  virtual ~ISkinReceiver() = default;
  virtual void Receive(const SkinChangedParam& param) = 0;
};

// The process-wide list of skin receivers (window thread).
class SkinBroadcaster {
 public:
  static SkinBroadcaster& Instance();
  void AddReceiver(ISkinReceiver* receiver);
  void RemoveReceiver(ISkinReceiver* receiver);
  // Calls every receiver in the order they were added.
  void Broadcast(const SkinChangedParam& param);

 private:
  std::vector<ISkinReceiver*> receivers_;
};

// The default background and the skin file's place.
inline constexpr const char kDefaultBackground[] = "common/background.png";
std::string SkinSettingsPath();  // "main.ini" in the user data folder

class CSkinFrame : public ui::WindowImplBase {
 public:
  // Creates the frame at once below `skinButton` of `owner` (right edges aligned).
  CSkinFrame(ui::WindowImplBase& owner, ui::CControlUI* skinButton);

  std::string GetWindowClassName() const override { return "skinframe"; }
  std::string GetSkinFile() override { return "skin.xml"; }
  void Notify(ui::TNotifyUI& msg) override;
  void OnNativeActivate(bool active) override;
  void OnNativeCloseRequest() override;
  // Deletes itself when the native window is gone.
  void OnFinalMessage(ui::WindowHandle window) override;

  // The file dialog of "skin_Custom" (tests replace it). Returns the chosen path or "".
  static void SetPictureChooser(std::function<std::string(ui::NativeWindowId)> chooser);

 private:
  void ChooseCustomPicture();

  bool choosing_ = false;
};

}  // namespace shell
