// CShootControlUI: the recoil panel of the mouse page. The user picks one of four guns and one of
// 30 bullets and edits that bullet's horizontal and vertical correction and the pause after it;
// each change reaches the gun's pattern file when an edit is left. The panel handles no
// notification itself: the main window routes its controls' notifications (mouse pages only) to
// the operations below. Writing the patterns to the mouse is the mouse device's (UploadRecoil).
#pragma once

#include <string>

#include "data/recoil_store.h"
#include "devices/panel_links.h"
#include "ui/container.h"

namespace ui {
class CEditUI;
class COptionUI;
class CTabLayoutUI;
}  // namespace ui

namespace editors {

// Why an import was refused.
enum class ImportResult { kDone, kNotAPattern, kFailed };

class CShootControlUI : public ui::CHorizontalLayoutUI, public devices::IRecoilPanel {
 public:
  CShootControlUI() = default;
  ~CShootControlUI() override;
  std::string_view GetClass() const override;

  // --- IRecoilPanel: SetUserFolder, SetDefaultFolder, Bind, SelectGun(0), SelectBullet(0).
  void InitPanel(const std::string& userFolder, const std::string& defaultFolder) override;

  void SetUserFolder(const std::string& path) { userFolder_ = path; }
  void SetDefaultFolder(const std::string& path) { defaultFolder_ = path; }
  // Looks up the controls, then creates missing pattern files from the defaults. True when every
  // control was found.
  bool Bind();
  bool IsBound() const { return bound_; }

  // Gun g (limited to 0..3): its option selected, the others cleared, its picture shown.
  void SelectGun(int gun);
  // Bullet b (limited to 0..29): its option selected, "b + 1" shown, the bullet loaded.
  void SelectBullet(int bullet);
  void SelectPreviousBullet() { SelectBullet(bullet_ - 1); }
  void SelectNextBullet() { SelectBullet(bullet_ + 1); }
  // The current bullet from the gun's file into the direction options and the three edits.
  void ShowBullet();
  // The direction options and the three edits into the current bullet of the gun's file.
  bool SaveBullet();
  // The caption of "bullet_x_check" / "bullet_y_check" for its state.
  void UpdateDirectionCaption(ui::COptionUI* option);
  // The default pattern over the current gun's file, then the bullet shown again.
  bool ResetGun();
  // A chosen pattern file over the current gun's file; a file that is not a recoil pattern
  // (180 well-formed events) changes nothing.
  ImportResult ImportGun(const std::string& source);
  bool ExportGun(const std::string& target) const;

  int CurrentGun() const { return gun_; }
  int CurrentBullet() const { return bullet_; }
  data::RecoilStore Store() const { return data::RecoilStore(userFolder_, defaultFolder_); }

 private:
  std::string userFolder_;
  std::string defaultFolder_;
  int gun_ = 0;
  int bullet_ = -1;  // none until the first selection
  bool bound_ = false;

  ui::COptionUI* gunOptions_[data::kGunCount] = {};
  ui::COptionUI* bulletOptions_[data::kBulletsPerGun] = {};
  ui::CTabLayoutUI* gunPictures_ = nullptr;
  ui::CControlUI* bulletIndex_ = nullptr;
  ui::CControlUI* editLayout_ = nullptr;
  ui::COptionUI* xCheck_ = nullptr;
  ui::COptionUI* yCheck_ = nullptr;
  ui::CEditUI* xEdit_ = nullptr;
  ui::CEditUI* yEdit_ = nullptr;
  ui::CEditUI* delayEdit_ = nullptr;
};

ui::CControlUI* CreateShootControl();

}  // namespace editors
