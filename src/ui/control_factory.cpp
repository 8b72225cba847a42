/*
 * Maps lower-cased layout class names to functions that create controls. The single factory is
 * created on the first GetInstance call, and its constructor registers the toolkit's own classes.
 * A later RegistControl call with one of those names replaces the built-in creator. Every lookup
 * goes through Key, so class names match regardless of ASCII case.
 */
#include "ui/control_factory.h"

#include "ui/attributes.h"
#include "ui/button.h"
#include "ui/combo.h"
#include "ui/container.h"
#include "ui/edit.h"
#include "ui/label.h"
#include "ui/list.h"
#include "ui/menu.h"
#include "ui/palette.h"
#include "ui/scrollbar.h"
#include "ui/slider.h"

namespace ui {

CControlFactory* CControlFactory::GetInstance() {
  // The function-local static is initialised once; the heap object is never deleted.
  static CControlFactory* factory = new CControlFactory();
  return factory;
}

// Lower-casing puts "Button" and "button" in the same slot.
std::string CControlFactory::Key(std::string_view className) { return ToLowerAscii(className); }

CControlFactory::CControlFactory() {
  RegistControl("Control", [] { return new CControlUI(); });
  RegistControl("Container", [] { return new CContainerUI(); });
  RegistControl("VerticalLayout", [] { return new CVerticalLayoutUI(); });
  RegistControl("HorizontalLayout", [] { return new CHorizontalLayoutUI(); });
  RegistControl("TabLayout", [] { return new CTabLayoutUI(); });
  RegistControl("Button", [] { return new CButtonUI(); });
  RegistControl("Option", [] { return new COptionUI(); });
  RegistControl("CheckBox", [] { return new CCheckBoxUI(); });
  RegistControl("Label", [] { return new CLabelUI(); });
  RegistControl("Text", [] { return new CTextUI(); });
  RegistControl("Edit", [] { return new CEditUI(); });
  RegistControl("RichEdit", [] { return new CRichEditUI(); });
  RegistControl("Progress", [] { return new CProgressUI(); });
  RegistControl("Slider", [] { return new CSliderUI(); });
  RegistControl("Combo", [] { return new CComboUI(); });
  RegistControl("List", [] { return new CListUI(); });
  RegistControl("ListLabelElement", [] { return new CListLabelElementUI(); });
  RegistControl("ListContainerElement", [] { return new CListContainerElementUI(); });
  RegistControl("ColorPalette", [] { return new CColorPaletteUI(); });
  RegistControl("MenuElement", [] { return new CMenuElementUI(); });
}

CControlUI* CControlFactory::CreateControl(std::string_view className) const {
  auto it = creators_.find(Key(className));
  // Unknown names give nullptr; each known name builds a fresh control on every call.
  return it == creators_.end() ? nullptr : it->second();
}

void CControlFactory::RegistControl(std::string_view className, CreateClass creator) {
  // Empty names and empty creators are ignored without notice; an existing entry is overwritten.
  if (className.empty() || !creator) return;
  creators_[Key(className)] = std::move(creator);
}

bool CControlFactory::IsRegistered(std::string_view className) const {
  return creators_.count(Key(className)) > 0;
}

}  // namespace ui
