/*
 * Stores the text through CLabelUI. Typing passes through FilterTyped and ReplaceTextAsUser, and
 * focus events start and stop the backend's text-edit overlay. While the overlay is active, it
 * receives the text, font and flags from BeginOverlay and reports changes through the
 * ITextEditSink callbacks, and the control does not paint its own text. Without an overlay, kChar
 * and kKeyDown events edit the stored text directly. Character limits count UTF-8 characters, not
 * bytes.
 */
#include "ui/edit.h"

#include "ui/attributes.h"
#include "ui/paint_manager.h"

namespace ui {

namespace {

// Byte length of the first `count` UTF-8 characters of text.
size_t Utf8Prefix(std::string_view text, size_t count) {
  size_t i = 0;
  size_t chars = 0;
  while (i < text.size() && chars < count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Lead bytes of the form 110xxxxx, 1110xxxx and 11110xxx start 2-, 3- and 4-byte characters;
    // any other byte counts as one character. For "é!" with count 1, the result is 2 bytes.
    size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i = std::min(text.size(), i + len);
    ++chars;
  }
  return i;
}

size_t Utf8Length(std::string_view text) {
  size_t chars = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++chars;
  }
  return chars;
}

}  // namespace

CEditUI::CEditUI() {
  textStyle_ = kTextSingleLine | kTextVCenter;
  textPadding_ = Rect{4, 3, 4, 3};
}

CEditUI::~CEditUI() { EndOverlay(); }

std::string_view CEditUI::GetClass() const { return "Edit"; }

// Programmatic text is cut to maxChar_ characters but is not filtered and sends no notification.
// An active overlay is restarted so it shows the new text.
void CEditUI::SetText(std::string_view text) {
  std::string cut(text);
  if (maxChar_ > 0) cut.resize(Utf8Prefix(cut, static_cast<size_t>(maxChar_)));
  CLabelUI::SetText(cut);
  if (overlayActive_) BeginOverlay();
}

void CEditUI::SetPos(const Rect& rc, bool needInvalidate) {
  CLabelUI::SetPos(rc, needInvalidate);
  // The overlay follows the control when the layout moves it.
  if (overlayActive_) BeginOverlay();
}

void CEditUI::SetMaxChar(int count) {
  // A negative count is stored as 0, which means no limit. The stored text is cut again only when
  // it is now too long.
  maxChar_ = count < 0 ? 0 : count;
  if (maxChar_ > 0 && Utf8Length(GetTextRaw()) > static_cast<size_t>(maxChar_)) {
    SetText(GetTextRaw());
  }
}

void CEditUI::SetReadOnly(bool on) { readOnly_ = on; Invalidate(); }
void CEditUI::SetNumberOnly(bool on) { numberOnly_ = on; }
void CEditUI::SetPasswordMode(bool on) { password_ = on; Invalidate(); }

// Number-only mode keeps only ASCII digits; otherwise line breaks become spaces unless the edit is
// multi-line. The text is cut to the maximum after filtering, so removed characters do not count
// toward it.
std::string CEditUI::FilterTyped(std::string_view text) const {
  std::string out;
  if (numberOnly_) {
    for (char c : text) {
      if (c >= '0' && c <= '9') out.push_back(c);
    }
  } else {
    out = std::string(text);
    if (!multiLine_) {
      for (char& c : out) {
        if (c == '\r' || c == '\n') c = ' ';
      }
    }
  }
  if (maxChar_ > 0) out.resize(Utf8Prefix(out, static_cast<size_t>(maxChar_)));
  return out;
}

bool CEditUI::ReplaceTextAsUser(std::string_view text) {
  if (readOnly_ || !IsEnabled()) return false;
  std::string filtered = FilterTyped(text);
  // Comparing after filtering means input that filters back to the current text sends nothing; for
  // example, a letter typed into a number-only edit holding "5" gives "5" again.
  if (filtered == GetTextRaw()) return false;
  CLabelUI::SetText(filtered);
  Notify(NotifyType::kTextChanged);
  return true;
}

std::string CEditUI::DisplayText() const {
  if (!password_) return GetText();
  // Writes one '*' per UTF-8 character, so the mask is as long as the typed text.
  return std::string(Utf8Length(GetTextRaw()), '*');
}

// Does nothing unless there is a backend, a manager and a native window, in which case the edit
// keeps using the direct event path. Calling it again while the overlay is active resends the
// current parameters; SetText and SetPos rely on this.
void CEditUI::BeginOverlay() {
  IBackend* backend = Backend();
  if (!backend || !manager_ || !manager_->GetNativeWindow()) return;
  TextEditParams params;
  params.rect = rcItem_.Deflate(ScaleRect(textPadding_));
  params.text = GetTextRaw();
  params.fontId = manager_->GetFontId(font_);
  params.textColor = OpaqueIfNoAlpha(EffectiveTextColor());
  params.bkColor = OpaqueIfNoAlpha(nativeBkColor_);
  params.align = textStyle_;
  params.maxChars = maxChar_;
  params.numberOnly = numberOnly_;
  params.readOnly = readOnly_;
  params.password = password_;
  params.multiLine = multiLine_;
  overlayActive_ = true;
  backend->BeginTextEdit(manager_->GetNativeWindow(), params, this);
}

void CEditUI::EndOverlay() {
  if (!overlayActive_) return;
  // The flag is cleared even when the window is gone, so the control paints its own text again.
  overlayActive_ = false;
  IBackend* backend = Backend();
  if (backend && manager_ && manager_->GetNativeWindow()) {
    backend->EndTextEdit(manager_->GetNativeWindow());
  }
}

void CEditUI::DoEvent(TEventUI& event) {
  switch (event.Type) {
    case UiEvent::kSetFocus:
      if (IsEnabled()) BeginOverlay();
      Invalidate();
      return;
    case UiEvent::kKillFocus:
      EndOverlay();
      Invalidate();
      return;
    case UiEvent::kChar:
      // Typing without an overlay (headless, or a backend that forwards keys).
      if (IsFocused() && !overlayActive_) ReplaceTextAsUser(GetTextRaw() + event.text);
      return;
    case UiEvent::kKeyDown:
      if (!IsFocused()) return;
      if (event.chKey == kKeyReturn) {
        // The newline is added here only when there is no overlay; otherwise Return goes to
        // OnEditReturn, which CRichEditUI overrides.
        if (multiLine_ && wantReturn_ && !overlayActive_) {
          ReplaceTextAsUser(GetTextRaw() + "\n");
          return;
        }
        OnEditReturn();
      } else if (event.chKey == kKeyBack && !overlayActive_) {
        std::string text = GetTextRaw();
        size_t length = Utf8Length(text);
        // Backspace keeps the first length - 1 characters: for "ab" that prefix is 1 byte, which
        // leaves "a".
        if (length > 0) ReplaceTextAsUser(text.substr(0, Utf8Prefix(text, length - 1)));
      }
      return;
    case UiEvent::kSetCursor:
      if (manager_ && Backend() && manager_->GetNativeWindow()) {
        Backend()->SetCursor(manager_->GetNativeWindow(), CursorShape::kIBeam);
      }
      return;
    default:
      break;
  }
  CLabelUI::DoEvent(event);
}

bool CEditUI::SetAttribute(std::string_view name, std::string_view value) {
  auto is = [&](const char* key) { return EqualsNoCase(name, key); };
  // Shared by the three boolean attributes. A value that does not parse leaves the flag unchanged
  // and returns false, and the dialog builder then reports it.
  auto flag = [&](bool* out) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    *out = *v;
    Invalidate();
    return true;
  };
  if (is("readonly")) return flag(&readOnly_);
  if (is("numberonly")) return flag(&numberOnly_);
  if (is("password")) return flag(&password_);
  if (is("maxchar")) {
    std::optional<int> v = ParseInt(value);
    if (!v) return false;
    SetMaxChar(*v);
    return true;
  }
  if (is("normalimage")) { normalImage_ = std::string(value); return true; }
  if (is("hotimage")) { hotImage_ = std::string(value); return true; }
  if (is("focusedimage")) { focusedImage_ = std::string(value); return true; }
  if (is("disabledimage")) { disabledImage_ = std::string(value); return true; }
  if (is("nativebkcolor")) {
    std::optional<Color> c = ParseColor(value);
    if (!c) return false;
    nativeBkColor_ = *c;
    return true;
  }
  return CLabelUI::SetAttribute(name, value);
}

void CEditUI::PaintStatusImage(IRender& render) {
  const std::string* image = &normalImage_;
  // The disabled image takes priority over the focused one, and each falls back to the normal
  // image when it is empty.
  if (!IsEnabled() && !disabledImage_.empty()) image = &disabledImage_;
  else if (IsFocused() && !focusedImage_.empty()) image = &focusedImage_;
  if (!image->empty()) DrawImage(render, *image);
}

void CEditUI::PaintText(IRender& render) {
  // While the overlay edits, it shows the text itself.
  if (overlayActive_) return;
  CLabelUI::PaintText(render);
}

void CEditUI::OnEditTextChanged(const std::string& text) { ReplaceTextAsUser(text); }

void CEditUI::OnEditReturn() { Notify(NotifyType::kReturn); }

void CEditUI::OnEditFocusLost() {
  // Clears focus only if this edit still holds it, so losing the overlay's focus never takes focus
  // from another control.
  if (IsFocused() && manager_) manager_->SetFocus(nullptr);
}

// --- CRichEditUI

CRichEditUI::CRichEditUI() {
  // Rich edits are multi-line, keep Return as a newline, wrap words and have no character limit.
  multiLine_ = true;
  wantReturn_ = true;
  textStyle_ = kTextWordBreak;
  maxChar_ = 0;
}

std::string_view CRichEditUI::GetClass() const { return "RichEdit"; }

bool CRichEditUI::SetAttribute(std::string_view name, std::string_view value) {
  if (EqualsNoCase(name, "wantreturn")) {
    std::optional<bool> v = ParseBool(value);
    if (!v) return false;
    wantReturn_ = *v;
    return true;
  }
  return CEditUI::SetAttribute(name, value);
}

void CRichEditUI::OnEditReturn() {
  // With wantreturn the key makes a new line; otherwise it is reported like a single-line edit.
  if (!wantReturn_) Notify(NotifyType::kReturn);
}

}  // namespace ui
