// Language texts: resource-text controls show the loaded language, reload switches them, the
// query interface fills gaps, and bad files leave the loaded table alone.
#include "ui_fixture.h"

namespace ui_test {
namespace {

using LanguageTest = UiTest;

class Query : public ui::IQueryControlText {
 public:
  std::string QueryControlText(std::string_view key, std::string_view) override {
    return key == "only_in_code" ? "from code" : "";
  }
};

TEST_F(LanguageTest, ReloadChangesShownTextsOfEveryWindow) {
  WriteFile("lang/lan_en.xml", R"(<?xml version="1.0" encoding="utf-8"?>
<Language name="English">
  <Text key="message_text_22" value="Delete this profile?"/>
  <Text key="kb_device_name_text">Keyboard</Text>
</Language>)");
  WriteFile("lang/lan_cn.xml", R"(<Language name="简体中文">
  <Text key="message_text_22" value="删除此配置？"/>
  <Text key="kb_device_name_text" value="键盘"/>
</Language>)");
  auto w = MakeWindow(R"(<Window size="300,100">
    <Default name="Label" value="resourcetext=&quot;true&quot;"/>
    <VerticalLayout name="root">
      <Label name="str_test" text="message_text_22"/>
      <Button name="tab" resourcetext="true" text="kb_device_name_text" tooltip="kb_device_name_text"/>
      <Button name="plain" text="kb_device_name_text"/>
    </VerticalLayout></Window>)");
  ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
  // Without a table the key itself shows.
  EXPECT_EQ(w->Find("str_test")->GetText(), "message_text_22");

  ASSERT_TRUE(rm->LoadLanguage("lan_en.xml"));  // a file name alone is looked for in the skin folder, then lang/
  rm->ReloadText();
  EXPECT_EQ(w->Find("str_test")->GetText(), "Delete this profile?");
  EXPECT_EQ(w->Find("tab")->GetText(), "Keyboard");
  EXPECT_EQ(w->Find("tab")->GetToolTip(), "Keyboard");
  EXPECT_EQ(w->Find("plain")->GetText(), "kb_device_name_text");  // flag off: text as written

  rm->SetLanguage("Simplified Chinese");
  ASSERT_TRUE(rm->LoadLanguage("lang/lan_cn.xml"));
  rm->ReloadText();
  EXPECT_EQ(rm->GetLanguage(), "Simplified Chinese");
  EXPECT_EQ(w->Find("str_test")->GetText(), "删除此配置？");
  // The code's way of translating: set a key on a hidden label and read it back.
  ui::CControlUI* probe = w->Find("str_test");
  probe->SetText("kb_device_name_text");
  EXPECT_EQ(probe->GetText(), "键盘");
  EXPECT_EQ(probe->GetTextRaw(), "kb_device_name_text");
}

TEST_F(LanguageTest, QueryInterfaceFillsGapsAndBadFilesKeepTheTable) {
  ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
  ASSERT_TRUE(rm->LoadLanguageFromString(R"(<Language><Text key="a" value="A"/></Language>)"));
  Query query;
  rm->SetTextQueryInterface(&query);
  EXPECT_EQ(rm->GetText("a"), "A");
  EXPECT_EQ(rm->GetText("only_in_code"), "from code");
  EXPECT_EQ(rm->GetText("nowhere"), "nowhere");
  rm->SetTextQueryInterface(nullptr);

  for (const char* bad : {"", "<Language><Text key='a' value='B'></Language>", "<Other/>",
                          "not xml at all"}) {
    EXPECT_FALSE(rm->LoadLanguageFromString(bad)) << bad;
    EXPECT_EQ(rm->GetText("a"), "A") << bad;
  }
  EXPECT_FALSE(rm->LoadLanguage("missing.xml"));
  EXPECT_EQ(rm->TextCount(), 1u);
  // Entries without key are skipped, the rest of the file loads.
  ASSERT_TRUE(rm->LoadLanguageFromString(
      R"(<Language><Text value="x"/><Text key="b" value="B"/><Junk/></Language>)"));
  EXPECT_EQ(rm->TextCount(), 1u);
  EXPECT_EQ(rm->GetText("b"), "B");
}

TEST_F(LanguageTest, ShippedLanguageFilesHaveTheSameKeys) {
  std::string skin = std::string(PELKA_SOURCE_DIR) + "/resources/skin/";
  ui::CResourceManager* rm = ui::CResourceManager::GetInstance();
  ui::CPaintManagerUI::SetResourcePath(skin);
  ASSERT_TRUE(rm->LoadResource("res.xml"));
  ASSERT_TRUE(rm->LoadLanguage("lan_en.xml"));
  std::vector<std::string> english = rm->TextKeys();
  EXPECT_GT(english.size(), 0u);
  ASSERT_TRUE(rm->LoadLanguage("lan_cn.xml"));
  EXPECT_EQ(rm->TextKeys(), english);
}

}  // namespace
}  // namespace ui_test
