#include "devices/key_captions.h"

#include <algorithm>
#include <optional>
#include <string>

#include "data/factory_tables.h"
#include "devices/device_key_button.h"
#include "devices/keyboard_device.h"
#include "devices/mouse_device.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/render.h"
#include "ui/resource_manager.h"

namespace devices {

namespace {

constexpr char kKeyInfoList[] = "device_setkeyinfo_list";
constexpr int kRowHeight = 25;
constexpr int kTitleWidth = 200;
constexpr int kCaptionWidth = 180;
constexpr ui::Color kTitleColor = 0xFFFFFFFF;
constexpr ui::Color kCaptionColor = 0xFF0099FF;

std::string ResolveText(const std::string& key) {
  return ui::CResourceManager::GetInstance()->GetText(key);
}

// A new row of the key information list: the key's name and its caption, hidden and disabled
// until a key fills it.
ui::CListContainerElementUI* NewKeyInfoRow() {
  auto* row = new ui::CListContainerElementUI();
  row->SetFixedHeight(kRowHeight);
  auto* title = new ui::CLabelUI();
  title->SetFixedWidth(kTitleWidth);
  title->SetTextColor(kTitleColor);
  auto* caption = new ui::CLabelUI();
  caption->SetFixedWidth(kCaptionWidth);
  caption->SetTextColor(kCaptionColor);
  caption->SetTextStyle(caption->GetTextStyle() | ui::kTextEndEllipsis);
  row->Add(title);
  row->Add(caption);
  row->SetVisible(false);
  row->SetEnabled(false);
  return row;
}

}  // namespace

void ShowKeyCaptions(CTarvolenUSBDevice& page, const std::vector<data::KeyEntry>& keys,
                     data::PageKind kind, const std::vector<std::string>& macroNames,
                     const std::function<std::string(int key)>& titleKey) {
  auto* list = dynamic_cast<ui::CListUI*>(page.FindSubControl(kKeyInfoList));
  if (list) list->RemoveAll();
  const int count = std::min(static_cast<int>(keys.size()), page.KeyButtonSlots());
  for (int k = 0; k < count; ++k) {
    CDeviceKeyButtonUI* button = page.KeyButton(k);
    if (!button) continue;
    const data::KeyEntry& entry = keys[static_cast<size_t>(k)];
    button->SetKeyDefault(entry.current == entry.defaults);
    const std::optional<std::string> caption =
        data::CaptionOf(entry.current, kind, macroNames, ResolveText);
    if (!caption) {
      button->SetToolTip("");
      continue;
    }
    const std::string key = titleKey(k);
    const std::string title = key.empty() ? std::string() : ResolveText(key);
    // The toolkit's tooltip has no title line of its own: the key's name comes first.
    button->SetToolTip(title.empty() ? *caption : title + "\n" + *caption);

    if (!list) continue;
    while (list->GetCount() <= k) list->Add(NewKeyInfoRow());
    auto* row = dynamic_cast<ui::CContainerUI*>(list->GetItemAt(k));
    if (!row || row->GetCount() < 2) continue;
    row->GetItemAt(0)->SetText(title);
    row->GetItemAt(1)->SetText(*caption);
    // The key's own flag: keys this model lacks are hidden, while the page itself may be hidden
    // (another device shown) when the captions are refreshed.
    row->SetVisible(button->IsOwnVisible());
  }
}

void CTarvolenKeyboardDevice::RefreshKeyCaptions() {
  // A key's name is the keyboard row of its factory code.
  const std::span<const data::Assignment> factory = data::DefaultKeyTable();
  ShowKeyCaptions(*this, workingKeys_, data::PageKind::kKeyboard, macroNames_, [factory](int k) {
    return k < static_cast<int>(factory.size())
               ? data::KeyboardKeyName(factory[static_cast<size_t>(k)])
               : std::string();
  });
}

void CTarvolenMouseDevice::RefreshKeyCaptions() {
  const std::span<const char* const> names = data::MouseKeyNames();
  ShowKeyCaptions(*this, workingKeys_, data::PageKind::kMouse, macroNames_, [names](int k) {
    return k < static_cast<int>(names.size()) ? std::string(names[static_cast<size_t>(k)])
                                              : std::string();
  });
}

}  // namespace devices
