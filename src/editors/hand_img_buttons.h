// Buttons of the recoil panel that carry a picture of their own.
//
// CHandImgButtonUI: a button that paints an extra picture ("handimage") over its state image and
// reports the mouse entering and leaving it ("msenter", "msleave").
//
// CHandImgSelectButtonUI: a window onto a picture larger than the control; dragging inside it
// pans the picture. It reports entering and leaving as CHandImgButtonUI does and shows the
// cursor its "cursor" attribute names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/backend.h"
#include "ui/button.h"
#include "ui/types.h"

namespace editors {

class CHandImgButtonUI : public ui::CButtonUI {
 public:
  // "HandImgButton".
  std::string_view GetClass() const override;

  const std::string& GetHandImage() const { return handImage_; }
  // The delete-icon pictures are kept for layouts that name them; the icon itself is never shown.
  const std::string& GetDeleteNormalImage() const { return deleteNormalImage_; }
  const std::string& GetDeleteHotImage() const { return deleteHotImage_; }

  // "handimage", "deletenormalimage", "deletehotimage"; everything else goes to the button.
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void DoEvent(ui::TEventUI& event) override;
  void PaintStatusImage(ui::IRender& render) override;

 private:
  std::string handImage_;
  std::string deleteNormalImage_;
  std::string deleteHotImage_;
};

class CHandImgSelectButtonUI : public ui::CButtonUI {
 public:
  // "HandImgSelectButton".
  std::string_view GetClass() const override;

  // The picture as given, the description painted now, the picture's size and the part shown.
  const std::string& GetHandImage() const { return handImage_; }
  const std::string& GetShownImage() const { return shownImage_; }
  ui::Size GetPictureSize() const { return picture_; }
  const ui::Rect& GetSource() const { return source_; }
  std::optional<ui::CursorShape> GetCursor() const { return cursor_; }

  // "handimage" (the picture; see SetHandImage) and "cursor" (a cursor name; an unknown name
  // changes nothing, an empty one goes to the button); everything else goes to the button.
  bool SetAttribute(std::string_view name, std::string_view value) override;
  // Stores the picture and takes its size. When the control is narrower or lower than the
  // picture, the control shows the picture's top-left part of its own size; otherwise the
  // whole picture as given.
  void SetHandImage(std::string_view image);
  void DoEvent(ui::TEventUI& event) override;
  void PaintStatusImage(ui::IRender& render) override;
  // A control laid out anew shows as much of the picture as its new size holds, from the same
  // top-left point.
  void SetPos(const ui::Rect& rc, bool needInvalidate = true) override;

 private:
  // The shown part becomes `size` from its top-left point; the description follows.
  void FitSource(ui::Size size);
  // Moves the shown part with the mouse from the last point to `point`, never before the
  // picture's left or top edge.
  void Pan(ui::Point point);
  void ShowSource();

  std::string handImage_;
  std::string shownImage_;
  ui::Size picture_;
  ui::Rect source_;
  ui::Point last_;
  bool dragging_ = false;
  std::optional<ui::CursorShape> cursor_;
};

// The cursor a "cursor" attribute names (compared without case), or nothing.
std::optional<ui::CursorShape> CursorByName(std::string_view name);

ui::CControlUI* CreateHandImgButton();
ui::CControlUI* CreateHandImgSelectButton();

}  // namespace editors
