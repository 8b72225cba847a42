// Layout files: building, the creation callback, includes, defaults, diagnostics and lookup.
#include <string>

#include "plat/debug_log.h"
#include "ui_fixture.h"

namespace ui_test {
namespace {

// A button subclass that the creation callback builds for "custombutton". It takes the unknown
// "lightimage" attribute and keeps its value verbatim in `light`; every other attribute goes to
// CButtonUI, so base attributes such as name still apply.
class CustomButton : public ui::CButtonUI {
 public:
  std::string_view GetClass() const override { return "CustomButton"; }
  // Returning true tells the builder the attribute was used, so "lightimage" is not reported as an
  // unknown attribute.
  bool SetAttribute(std::string_view name, std::string_view value) override {
    if (ui::EqualsNoCase(name, "lightimage")) {
      light = std::string(value);
      return true;
    }
    return CButtonUI::SetAttribute(name, value);
  }
  std::string light;
};

using BuilderTest = UiTest;

// main.xml is written after the TestWindow exists but before Create. The test passes, so the
// layout is read when Create runs, not when the window object is made.
TEST_F(BuilderTest, BuildsTreeWithWindowSettingsCallbackAndLookup) {
  WriteFile("parts/row.xml", R"(<HorizontalLayout name="row"><Label name="row_label"/></HorizontalLayout>)");
  auto window = std::make_unique<TestWindow>("main.xml");
  int asked = 0;
  // `asked` counts every call. The test expects 1, so the callback is consulted only for the one
  // class the toolkit cannot build (custombutton); returning nullptr for anything else leaves it
  // unbuilt by the callback.
  window->factory = [&](std::string_view cls) -> ui::CControlUI* {
    ++asked;
    if (ui::EqualsNoCase(cls, "CustomButton")) return new CustomButton();
    return nullptr;
  };
  WriteFile("main.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="640,480" caption="0,0,0,30">
  <Font id="0" name="Sans" size="14" bold="true" default="true"/>
  <Default name="Button" value="textcolor=&quot;#FF112233&quot; height=&quot;30&quot;"/>
  <VerticalLayout name="root" bkcolor="#FFFFFFFF">
    <Button name="ok" text="OK"/>
    <custombutton name="key_1" lightimage="file='keys/light.png' source='0,0,10,10'"/>
    <Include source="parts/row.xml" count="2"/>
  </VerticalLayout>
</Window>)");
  // The 10x10 size given here is replaced by the layout's size="640,480".
  window->Create(ui::kNullWindow, "t", ui::kWsVisible, 0, 0, 0, 10, 10);
  // Runs the queued work, which includes the "windowinit" notification checked at the end.
  backend_.RunPending();

  ui::CPaintManagerUI& pm = window->PaintManager();
  ASSERT_NE(pm.GetRoot(), nullptr);
  EXPECT_EQ(pm.GetRoot()->GetName(), "root");
  // Window size from the layout wins over the size given to Create.
  EXPECT_EQ(pm.GetClientSize(), (ui::Size{640, 480}));
  // Defaults per class apply before the element's own attributes.
  auto* ok = window->FindAs<ui::CButtonUI>("ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetTextColor(), 0xFF112233u);
  EXPECT_EQ(ok->GetFixedHeight(), 30);
  // The callback was asked for the class the toolkit does not know (matched case-insensitively
  // by the callback), and image descriptions stay verbatim.
  auto* key = window->FindAs<CustomButton>("key_1");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(key->light, "file='keys/light.png' source='0,0,10,10'");
  EXPECT_EQ(asked, 1);
  // Include with count builds the file twice; names repeat and are found in tree order.
  EXPECT_EQ(pm.FindControls("row").size(), 2u);
  // Index 1 is the second copy from the count="2" include, in tree order.
  ui::CControlUI* secondRow = pm.FindControls("row")[1];
  EXPECT_EQ(pm.FindSubControlByName(secondRow, "row_label"),
            static_cast<ui::CContainerUI*>(secondRow)->GetItemAt(0));
  // The lookup searches only below the given control, and ok holds no children. So it finds
  // nothing, even though row_label exists elsewhere in the tree.
  EXPECT_EQ(pm.FindSubControlByName(ok, "row_label"), nullptr);
  // Counted from zero in tree order: ok and key_1 are not Labels, the first row's row_label is
  // Label 0, and the second row's row_label is Label 1.
  EXPECT_EQ(pm.FindSubControlByClass(pm.GetRoot(), "Label", 1),
            static_cast<ui::CContainerUI*>(secondRow)->GetItemAt(0));
  // "windowinit" arrives once, from the root, after the window was built.
  EXPECT_EQ(window->Count("windowinit", "root"), 1);
}

TEST_F(BuilderTest, ReportsUnknownElementsAndAttributesWithFileAndLine) {
  std::vector<std::string> lines;
  // The sink captures `lines` by reference, so it is removed again before `lines` goes out of
  // scope.
  plat::SetDebugSink([&](std::string_view line) { lines.emplace_back(line); });
  ui::CDialogBuilder builder;
  ui::CControlUI* root = builder.CreateFromString(
      "<VerticalLayout name=\"root\">\n"
      "  <Button name=\"a\" colour=\"red\"/>\n"
      "  <Gizmo name=\"g\"><Button name=\"inside\"/></Gizmo>\n"
      "  <Label name=\"b\" width=\"abc\"/>\n"
      "  <Label name=\"c\"><Button/></Label>\n"
      "</VerticalLayout>",
      nullptr, nullptr, nullptr, "page.xml");
  plat::SetDebugSink(nullptr);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(builder.GetProblemCount(), 4);
  const std::string& text = builder.GetDiagnostics();
  EXPECT_NE(text.find("page.xml:2: unknown attribute or bad value 'colour"), std::string::npos);
  EXPECT_NE(text.find("page.xml:3: unknown element <Gizmo>"), std::string::npos);
  EXPECT_NE(text.find("page.xml:4: unknown attribute or bad value 'width=\"abc\"'"), std::string::npos);
  EXPECT_NE(text.find("page.xml:5: <Label> cannot hold child controls"), std::string::npos);
  // Each problem also reached the debug log; the rest of the tree was built.
  EXPECT_EQ(lines.size(), 4u);
  auto* container = dynamic_cast<ui::CContainerUI*>(root);
  ASSERT_NE(container, nullptr);
  // Three children remain: a, b and c.
  EXPECT_EQ(container->GetCount(), 3);  // a, b, c (the unknown element and its subtree skipped)
  // A tree built without a window belongs to the caller.
  delete root;
}

// A missing file counts as exactly one problem, and the builder returns nothing.
TEST_F(BuilderTest, BrokenOrMissingFilesGiveNothing) {
  ui::CDialogBuilder builder;
  EXPECT_EQ(builder.Create("missing.xml"), nullptr);
  EXPECT_EQ(builder.GetProblemCount(), 1);
  // An unclosed <Button> makes the XML malformed: no tree is returned, and the diagnostics name an
  // XML error.
  EXPECT_EQ(builder.CreateFromString("<VerticalLayout><Button></VerticalLayout>"), nullptr);
  EXPECT_NE(builder.GetDiagnostics().find("XML error"), std::string::npos);
  EXPECT_EQ(builder.CreateFromString(""), nullptr);
  // An include that includes itself stops at the depth limit instead of recursing forever.
  WriteFile("loop.xml", R"(<VerticalLayout><Include source="loop.xml"/></VerticalLayout>)");
  // A tree still comes back from the self-include; only the nesting past the limit is dropped and
  // reported.
  ui::CControlUI* root = builder.Create("loop.xml");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(builder.GetDiagnostics().find("nested too deeply"), std::string::npos);
  delete root;
  // Counts multiply through nested includes; the total is capped.
  WriteFile("wide.xml", R"(<VerticalLayout><Include source="wide2.xml" count="1000"/></VerticalLayout>)");
  WriteFile("wide2.xml", R"(<VerticalLayout><Include source="leaf.xml" count="1000"/></VerticalLayout>)");
  WriteFile("leaf.xml", R"(<Label/>)");
  root = builder.Create("wide.xml");
  ASSERT_NE(root, nullptr);
  EXPECT_NE(builder.GetDiagnostics().find("too many included files"), std::string::npos);
  delete root;
}

// The resource index maps the id XML_MAIN to layouts/main.xml, so the window is given the id
// instead of a path.
TEST_F(BuilderTest, ResourceIndexMapsIdsAndFactoryRegistrationIsFound) {
  WriteFile("res.xml", R"(<Resource><Xml id="XML_MAIN" file="layouts/main.xml"/>
    <Image id="logo" file="img/logo.png"/></Resource>)");
  WriteFile("layouts/main.xml", R"(<Window size="100,50"><VerticalLayout name="root">
    <RegisteredThing name="thing"/></VerticalLayout></Window>)");
  ASSERT_TRUE(ui::CResourceManager::GetInstance()->LoadResource("res.xml"));
  EXPECT_EQ(ui::CResourceManager::GetInstance()->GetImagePath("logo"), "img/logo.png");
  // Registered before Create, so the builder can make <RegisteredThing> as a label.
  ui::CControlFactory::GetInstance()->RegistControl("RegisteredThing",
                                                   [] { return new ui::CLabelUI(); });
  TestWindow window("XML_MAIN");
  window.Create(ui::kNullWindow, "t", 0, 0, 0, 0, 1, 1);
  backend_.RunPending();
  EXPECT_NE(window.FindAs<ui::CLabelUI>("thing"), nullptr);
  EXPECT_EQ(window.PaintManager().GetClientSize(), (ui::Size{100, 50}));

  // Names match exactly but for case: a name with "UI" (or "C") added is another class.
  ui::CControlFactory* factory = ui::CControlFactory::GetInstance();
  factory->RegistControl("RegisteredThingUI", [] { return new ui::CButtonUI(); });
  // "registeredthing" matches "RegisteredThing" only by ignoring case. "REGISTEREDTHINGUI" reaches
  // the separate "RegisteredThingUI" entry, which gives a button.
  std::unique_ptr<ui::CControlUI> plain(factory->CreateControl("registeredthing"));
  std::unique_ptr<ui::CControlUI> suffixed(factory->CreateControl("REGISTEREDTHINGUI"));
  EXPECT_NE(dynamic_cast<ui::CLabelUI*>(plain.get()), nullptr);
  EXPECT_EQ(dynamic_cast<ui::CButtonUI*>(plain.get()), nullptr);
  EXPECT_NE(dynamic_cast<ui::CButtonUI*>(suffixed.get()), nullptr);
  // No prefix or suffix is stripped: "CRegisteredThing" and "ButtonUI" are unknown, while "button"
  // matches the built-in Button.
  EXPECT_FALSE(factory->IsRegistered("CRegisteredThing"));
  EXPECT_FALSE(factory->IsRegistered("ButtonUI"));
  EXPECT_TRUE(factory->IsRegistered("button"));
}

// Values in key form sit in single quotes, and a bare name is trimmed of surrounding spaces. A
// two-number source, an unclosed quote or an empty string all fail.
TEST(ImageDescription, ParsesKeysAndBareNames) {
  ui::ImageDescription d;
  ASSERT_TRUE(ui::CRenderEngine::ParseImageString(
      "file='power/powered.png' source='1,2,30,40' corner='2,2,2,2' dest='0,0,10,10' fade='128'",
      &d));
  EXPECT_EQ(d.file, "power/powered.png");
  EXPECT_EQ(d.source, (ui::Rect{1, 2, 30, 40}));
  EXPECT_EQ(d.corner, (ui::Rect{2, 2, 2, 2}));
  EXPECT_TRUE(d.hasDest);
  EXPECT_EQ(d.fade, 128);
  // `d` is reused here, and hasDest reads false again, so a parse resets the fields the string
  // does not give.
  ASSERT_TRUE(ui::CRenderEngine::ParseImageString("  common/bk.png ", &d));
  EXPECT_EQ(d.file, "common/bk.png");
  EXPECT_FALSE(d.hasDest);
  EXPECT_FALSE(ui::CRenderEngine::ParseImageString("file='a.png' source='1,2'", &d));
  EXPECT_FALSE(ui::CRenderEngine::ParseImageString("file='a.png", &d));
  EXPECT_FALSE(ui::CRenderEngine::ParseImageString("", &d));
}

TEST(Attributes, ParseValues) {
  // Six hex digits get an opaque alpha: "#102030" gives 0xFF102030. Five digits or non-hex digits
  // give no value.
  EXPECT_EQ(ui::ParseColor("#FF102030"), 0xFF102030u);
  EXPECT_EQ(ui::ParseColor("#102030"), 0xFF102030u);
  EXPECT_EQ(ui::ParseColor("0x80FFFFFF"), 0x80FFFFFFu);
  EXPECT_FALSE(ui::ParseColor("#12345"));
  EXPECT_FALSE(ui::ParseColor("#GG112233"));
  // Spaces around the numbers are allowed, but there must be exactly four numbers.
  EXPECT_EQ(ui::ParseRect("1, 2,3 ,4"), (ui::Rect{1, 2, 3, 4}));
  EXPECT_FALSE(ui::ParseRect("1,2,3"));
  EXPECT_FALSE(ui::ParseRect("1,2,3,4,5"));
  // Trailing letters and a number as large as 99999999999 are rejected rather than cut short.
  EXPECT_FALSE(ui::ParseInt("12x"));
  EXPECT_FALSE(ui::ParseInt("99999999999"));
  // Case is ignored for "true", but "yes" is not a boolean.
  EXPECT_EQ(ui::ParseBool("TRUE"), true);
  EXPECT_FALSE(ui::ParseBool("yes"));
}

}  // namespace
}  // namespace ui_test
