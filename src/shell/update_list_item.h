// CUpdateInfoListItemUI: one row of the settings window's update list
// ("XML/CustomControlXML/device_Update_list_item.xml"): the product name on its check box
// ("check_name_select"), the installed version ("OldRev"), the newest version ("updateRev",
// hidden while empty), the state's text ("update_state_text"), the progress
// ("update_progress_value") and the done mark ("update_done_image").
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "ui/list.h"

namespace ui {
class CControlFactory;
}

namespace shell {

// Look of a row state (the UpdateState values 0 to 8).
struct UpdateStateLook {
  const char* textKey;
  bool progress;
  bool done;
  bool checkEnabled;
  ui::Color textColor;
  ui::Color disabledTextColor;
};
// The look of a state; states outside 0 to 8 take the look of 0.
const UpdateStateLook& LookOfUpdateState(int state);

inline constexpr char kUpdateRowFile[] = "XML/CustomControlXML/device_Update_list_item.xml";

class CUpdateInfoListItemUI : public ui::CListContainerElementUI {
 public:
  std::string_view GetClass() const override { return "UpdateInfoListItemUI"; }

  void SetProductName(std::string_view name);
  void SetLocalVersion(std::string_view text);
  void SetServerVersion(std::string_view text);
  // Setting the current state again changes nothing.
  void SetState(int state);
  int GetState() const { return state_; }
  void SetProgress(int percent);
  void EnableCheck(bool enabled);
  void SelectCheck(bool selected);
  bool IsCheckSelected();

 private:
  ui::CControlUI* Part(const char* name);

  int state_ = -1;
  std::map<std::string, ui::CControlUI*, std::less<>> parts_;
};

// Registers the row class with the control factory ("UpdateInfoListItem" in layouts, and
// "CUpdateInfoListItemUI").
void RegisterUpdateRow(ui::CControlFactory& factory);

}  // namespace shell
