// Text entry: CEditUI (single line; number-only, max characters, read-only, password) and
// CRichEditUI (multi-line). While focused, the backend's text-edit overlay does the typing; the
// control keeps the text and raises "setfocus", "textchanged", "return" and "killfocus".
#pragma once

#include <string>

#include "ui/backend.h"
#include "ui/label.h"

namespace ui {

class CEditUI : public CLabelUI, public ITextEditSink {
 public:
  CEditUI();
  ~CEditUI() override;
  std::string_view GetClass() const override;

  void SetText(std::string_view text) override;  // programmatic: no notification
  int GetMaxChar() const { return maxChar_; }
  void SetMaxChar(int count);                     // 0 = unlimited; longer texts are cut
  bool IsReadOnly() const { return readOnly_; }
  void SetReadOnly(bool on);
  bool IsNumberOnly() const { return numberOnly_; }
  void SetNumberOnly(bool on);
  bool IsPasswordMode() const { return password_; }
  void SetPasswordMode(bool on);
  bool IsMultiLine() const { return multiLine_; }

  // What typing does: the text is filtered (digits only with number-only, cut at the maximum),
  // stored, and "textchanged" is sent when it changed. Nothing happens when read-only. Returns
  // whether the text changed.
  bool ReplaceTextAsUser(std::string_view text);

  const std::string& GetNormalImage() const { return normalImage_; }
  void SetNormalImage(std::string_view image) { normalImage_ = std::string(image); Invalidate(); }

  bool WantsFocus() const override { return true; }
  void SetPos(const Rect& rc, bool needInvalidate = true) override;
  void DoEvent(TEventUI& event) override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  void PaintStatusImage(IRender& render) override;
  void PaintText(IRender& render) override;

  // --- ITextEditSink (the overlay)
  void OnEditTextChanged(const std::string& text) override;
  void OnEditReturn() override;
  void OnEditFocusLost() override;

  // Text filter used for typing; public for tests.
  std::string FilterTyped(std::string_view text) const;

 protected:
  std::string DisplayText() const override;
  void BeginOverlay();
  void EndOverlay();

  int maxChar_ = 255;
  bool readOnly_ = false;
  bool numberOnly_ = false;
  bool password_ = false;
  bool multiLine_ = false;
  bool wantReturn_ = false;  // Return makes a new line (multi-line edits)
  bool overlayActive_ = false;
  Color nativeBkColor_ = 0xFFFFFFFF;
  std::string normalImage_;
  std::string hotImage_;
  std::string focusedImage_;
  std::string disabledImage_;
};

class CRichEditUI : public CEditUI {
 public:
  CRichEditUI();
  std::string_view GetClass() const override;
  bool SetAttribute(std::string_view name, std::string_view value) override;
  bool IsWantReturn() const { return wantReturn_; }

  void OnEditReturn() override;
};

}  // namespace ui
