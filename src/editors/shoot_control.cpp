/*
 * Drives the recoil panel. InitPanel sets the two folders, binds the named controls and selects
 * gun 0 and bullet 0, in that order, because Bind and the loads reach the folders through Store().
 * Selecting a gun or bullet clamps the index and moves the option highlight. Selecting a bullet
 * also loads it from the gun's file into the direction options and the three edits; SaveBullet
 * writes them back. Store() builds a fresh data::RecoilStore from the folders on each call, so the
 * files hold the only state besides the two indices.
 */
#include "editors/shoot_control.h"

#include <algorithm>
#include <charconv>

#include "plat/json_file.h"
#include "ui/button.h"
#include "ui/container.h"
#include "ui/edit.h"

namespace editors {

namespace {

constexpr char kGunPrefix[] = "shoot_gun_op_";
constexpr char kBulletPrefix[] = "bullet_op_";
constexpr char kPictures[] = "shoot_image_display_switch";
constexpr char kBulletIndex[] = "bullet_select_index";
constexpr char kEditLayout[] = "bullet_edit_layout";
constexpr char kXCheck[] = "bullet_x_check";
constexpr char kYCheck[] = "bullet_y_check";
constexpr char kXEdit[] = "bullet_x_eidt";
constexpr char kYEdit[] = "bullet_y_eidt";
constexpr char kDelayEdit[] = "bullet_delay_eidt";
constexpr char kLeftText[] = "mouse_move_to_left_text";
constexpr char kRightText[] = "mouse_move_to_right_text";
constexpr char kUpText[] = "mouse_move_to_up_text";
constexpr char kDownText[] = "mouse_move_to_down_text";

// Decimal text as typed; empty or not a number counts as 0.
int64_t ParseDecimal(const std::string& text) {
  // from_chars stops at the first non-digit, so "12px" gives 12. Empty text, a leading '+' or a
  // value beyond int64_t gives an error and therefore 0.
  int64_t value = 0;
  const auto [ptr, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  (void)ptr;
  return error == std::errc() ? value : 0;
}

void Select(ui::COptionUI* option, bool selected) {
  // Skips options already in the wanted state and accepts null, so callers need not check whether
  // binding succeeded.
  if (option != nullptr && option->IsSelected() != selected) option->Selected(selected, false);
}

}  // namespace

CShootControlUI::~CShootControlUI() = default;

std::string_view CShootControlUI::GetClass() const {
  return "ShootControlUI";
}

ui::CControlUI* CreateShootControl() {
  return new CShootControlUI();
}

void CShootControlUI::InitPanel(const std::string& userFolder, const std::string& defaultFolder) {
  SetUserFolder(userFolder);
  SetDefaultFolder(defaultFolder);
  Bind();
  SelectGun(0);
  SelectBullet(0);
}

bool CShootControlUI::Bind() {
  auto option = [this](const std::string& name) {
    return dynamic_cast<ui::COptionUI*>(FindSubControl(name));
  };
  auto edit = [this](const char* name) { return dynamic_cast<ui::CEditUI*>(FindSubControl(name)); };
  bound_ = true;
  for (int g = 0; g < data::kGunCount; ++g) {
    gunOptions_[g] = option(kGunPrefix + std::to_string(g));
    // bound_ stays true only if every option was found; missing ones stay null and are skipped
    // later.
    bound_ = bound_ && gunOptions_[g] != nullptr;
  }
  for (int b = 0; b < data::kBulletsPerGun; ++b) {
    bulletOptions_[b] = option(kBulletPrefix + std::to_string(b));
    bound_ = bound_ && bulletOptions_[b] != nullptr;
  }
  gunPictures_ = dynamic_cast<ui::CTabLayoutUI*>(FindSubControl(kPictures));
  bulletIndex_ = FindSubControl(kBulletIndex);
  editLayout_ = FindSubControl(kEditLayout);
  xCheck_ = option(kXCheck);
  yCheck_ = option(kYCheck);
  xEdit_ = edit(kXEdit);
  yEdit_ = edit(kYEdit);
  delayEdit_ = edit(kDelayEdit);
  bound_ = bound_ && gunPictures_ && bulletIndex_ && editLayout_ && xCheck_ && yCheck_ && xEdit_ &&
           yEdit_ && delayEdit_;
  // Pattern files are created only when a user folder is set.
  if (!userFolder_.empty()) Store().EnsureFiles();
  return bound_;
}

void CShootControlUI::SelectGun(int gun) {
  for (ui::COptionUI* option : gunOptions_) Select(option, false);
  // Out-of-range guns are clamped: SelectGun(7) selects gun 3, and SelectGun(-1) selects gun 0.
  gun_ = std::clamp(gun, 0, data::kGunCount - 1);
  Select(gunOptions_[gun_], true);
  if (gunPictures_) gunPictures_->SelectItem(gun_, false);
}

void CShootControlUI::SelectBullet(int bullet) {
  for (ui::COptionUI* option : bulletOptions_) Select(option, false);
  // SelectPreviousBullet at bullet 0 asks for -1, which clamps back to 0; index 0 is shown as "1".
  bullet_ = std::clamp(bullet, 0, data::kBulletsPerGun - 1);
  Select(bulletOptions_[bullet_], true);
  if (bulletIndex_) bulletIndex_->SetText(std::to_string(bullet_ + 1));
  ShowBullet();
}

void CShootControlUI::UpdateDirectionCaption(ui::COptionUI* option) {
  if (option == nullptr) return;
  const bool selected = option->IsSelected();
  if (option == xCheck_) option->SetText(selected ? kLeftText : kRightText);
  if (option == yCheck_) option->SetText(selected ? kUpText : kDownText);
}

void CShootControlUI::ShowBullet() {
  // bullet_ is -1 until the first SelectBullet, so there is nothing to show yet.
  if (bullet_ < 0) return;
  const std::optional<data::Bullet> bullet = Store().ReadBullet(gun_, bullet_);
  // A failed read leaves the controls showing the previous bullet.
  if (!bullet) return;
  Select(xCheck_, bullet->xDown);
  Select(yCheck_, bullet->yDown);
  UpdateDirectionCaption(xCheck_);
  UpdateDirectionCaption(yCheck_);
  if (xEdit_) xEdit_->SetText(std::to_string(bullet->x));
  if (yEdit_) yEdit_->SetText(std::to_string(bullet->y));
  if (delayEdit_) delayEdit_->SetText(std::to_string(bullet->delay));
}

bool CShootControlUI::SaveBullet() {
  if (bullet_ < 0 || !xEdit_ || !yEdit_ || !delayEdit_) return false;
  data::Bullet bullet;
  bullet.xDown = xCheck_ && xCheck_->IsSelected();
  bullet.yDown = yCheck_ && yCheck_->IsSelected();
  // Each text is clamped into its field's type: "3000000000" becomes INT32_MAX, and a delay of
  // "-7" becomes 0.
  bullet.x =
      static_cast<int>(std::clamp<int64_t>(ParseDecimal(xEdit_->GetText()), INT32_MIN, INT32_MAX));
  bullet.y =
      static_cast<int>(std::clamp<int64_t>(ParseDecimal(yEdit_->GetText()), INT32_MIN, INT32_MAX));
  bullet.delay = static_cast<uint32_t>(
      std::clamp<int64_t>(ParseDecimal(delayEdit_->GetText()), 0, UINT32_MAX));
  return Store().WriteBullet(gun_, bullet_, bullet);
}

bool CShootControlUI::ResetGun() {
  const bool done = Store().ResetGun(gun_);
  // Selecting the same bullet again reloads it from the reset file.
  SelectBullet(bullet_);
  return done;
}

ImportResult CShootControlUI::ImportGun(const std::string& source) {
  // The source is read with a size limit and checked before the store touches the gun's file.
  if (!data::IsRecoilDocument(plat::ReadJsonFile(source, data::kMaxRecoilFileBytes))) {
    return ImportResult::kNotAPattern;
  }
  if (!Store().ImportGun(gun_, source)) return ImportResult::kFailed;
  SelectBullet(bullet_);
  return ImportResult::kDone;
}

bool CShootControlUI::ExportGun(const std::string& target) const {
  return Store().ExportGun(gun_, target);
}

}  // namespace editors
