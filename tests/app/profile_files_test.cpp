// The profile panel's commands through the keyboard's page and the main window's command table.
// Import and export, with the file dialogs answering from the headless backend's queue: files
// that are no profile of this keyboard are refused with the reason and change nothing; an export
// names the file after the profile and carries its latest edits; the exported file imports as a
// new profile that the keyboard then switches to. A choice in a page's profile list switches
// that page's device even when another page is shown before the switch timer fires.
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "app/program_window_fixture.h"
#include "data/profile_data.h"
#include "data/profile_list.h"
#include "devices/keyboard_device.h"
#include "ui/combo.h"
#include "ui/resource_manager.h"

namespace {

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file of the folder with a hash of its bytes, for "nothing changed".
std::map<std::string, size_t> FolderState(const std::string& folder) {
  std::map<std::string, size_t> state;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string bytes = ReadBytes(entry.path().string());
    state[entry.path().filename().string()] = std::hash<std::string>()(bytes);
  }
  return state;
}

std::string Text(const char* key) {
  return ui::CResourceManager::GetInstance()->GetText(key);
}

class ProfileFilesTest : public apptest::ProgramWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Start({{sim::DeviceKind::kKeyboard, 0, 0, ""}}));
    keyboard_ = CurrentPage(device::kTypeKeyboard);
    ASSERT_NE(keyboard_, nullptr);
    ASSERT_TRUE(Settle(keyboard_));
    ASSERT_TRUE(Click(keyboard_, "device_profile_menu_btn"));
  }
  std::string Folder() const { return keyboard_->UserDataFolder(); }
  data::ProfileList List() const {
    data::ProfileList list(Folder(), keyboard_->DefaultDataPath(), device::kTypeKeyboard);
    list.LoadList();
    return list;
  }
  void Import(const std::string& path) {
    backend_.QueueFileDialogAnswer(path);
    ASSERT_TRUE(Click(keyboard_, "device_import_btn"));
    ASSERT_TRUE(Settle(keyboard_));
  }
  std::string File(const std::string& name, const std::string& bytes) {
    const std::string path = userFolders_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The brightness of the keyboard's profile as the page holds it.
  int StoredLight() const {
    auto& keyboard = dynamic_cast<devices::CTarvolenKeyboardDevice&>(*keyboard_);
    return plat::JsonInt(keyboard.Profile().CurrentObject()["LightInfo"]["Light"], -1);
  }

  // Settings records the keyboard has taken so far.
  uint64_t SettingsWrites() {
    uint64_t count = 0;
    simulator_->WithFirmware("keyboard", [&](sim::Firmware& firmware) {
      for (uint8_t command : firmware.memory().commands) count += command == 0x06 ? 1 : 0;
    });
    return count;
  }

  devices::CTarvolenUSBDevice* keyboard_ = nullptr;
};

TEST_F(ProfileFilesTest, ImportRefusesWhatIsNoProfileOfThisKeyboardAndChangesNothing) {
  const std::string valid = R"({"profilename":"p","profileUUID":"u","Device":[{"KeyList":[]}]})";
  std::string oversized = valid;
  oversized.insert(oversized.size() - 1, ",\"pad\":\"" +
                                             std::string(data::kMaxProfileBytes, 'x') + "\"");
  const std::string fifo = userFolders_ / "pipe.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* what;
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {"not JSON", File("garbage.json", std::string("\x00\xff{\"profilename\"", 17)),
       "profile_import_unreadable"},
      {"an array", File("array.json", "[" + valid + "]"), "profile_import_not_profile"},
      {"no UUID", File("nouuid.json", R"({"profilename":"p","Device":[{}]})"),
       "profile_import_not_profile"},
      {"no device object", File("nodevice.json", R"({"profilename":"p","profileUUID":"u"})"),
       "profile_import_not_profile"},
      {"a mouse's profile", File("mouse.json", R"({"profilename":"m","profileUUID":"u",)"
                                               R"("Device":[{"DPIStages":[]}]})"),
       "profile_import_other_device"},
      {"too large", File("large.json", oversized), "profile_import_too_large"},
      {"nested too deep",
       File("deep.json", R"({"profilename":"p","profileUUID":"u","Device":[)" +
                             std::string(100000, '[') + std::string(100000, ']') + "]}"),
       "profile_import_unreadable"},
      {"gone", userFolders_ / "missing.json", "profile_import_unreadable"},
      // A named pipe with no writer: opening it must not wait for one.
      {"a pipe", fifo, "profile_import_unreadable"},
  };
  const std::string before = keyboard_->GetProfileName();
  const auto files = FolderState(Folder());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shown_.clear();
    ASSERT_NO_FATAL_FAILURE(Import(c.path));
    EXPECT_EQ(shown_, std::vector<std::string>{Text(c.reason)});
    EXPECT_EQ(FolderState(Folder()), files);
    EXPECT_EQ(On<ui::CComboUI>(keyboard_, "device_profile_combo")->GetCount(), 1);
    EXPECT_EQ(keyboard_->GetProfileName(), before);
  }

  // A cancelled dialog says nothing.
  shown_.clear();
  ASSERT_NO_FATAL_FAILURE(Import(""));
  EXPECT_TRUE(shown_.empty());

  // A full list takes no import: the user is told so, and the list stays as it was.
  for (int i = 1; i < data::kMaxProfiles; ++i) ASSERT_TRUE(Click(keyboard_, "device_add_btn"));
  ASSERT_EQ(List().Count(), data::kMaxProfiles);
  ASSERT_TRUE(Settle(keyboard_));
  const auto full = FolderState(Folder());
  ASSERT_NO_FATAL_FAILURE(Import(File("fine.json", valid)));
  EXPECT_EQ(shown_, std::vector<std::string>{Text("profile_import_list_full")});
  EXPECT_EQ(FolderState(Folder()), full);
}

TEST_F(ProfileFilesTest, ExportCarriesTheLatestEditsAndImportsBackAsANewProfile) {
  // A name with characters file systems refuse.
  const std::string name = "Team/A: \"fast\"?";
  ASSERT_EQ(ui::actions::SetTextAndLeave(On(keyboard_, "device_profile_name_edit"), name),
            ui::actions::Result::kOk);
  ASSERT_TRUE(Click(keyboard_, "device_profile_edit_save_btn"));
  // A lighting edit stored in the profile, exported at once.
  const int light = StoredLight() == 1 ? 2 : 1;
  ASSERT_EQ(ui::actions::SetSliderValue(On(keyboard_, "deng_light_slider"), light),
            ui::actions::Result::kOk);
  ASSERT_EQ(StoredLight(), light);
  const std::string exported = userFolders_ / "Team_A_ _fast__.json";
  backend_.QueueFileDialogAnswer(exported);
  ASSERT_TRUE(Click(keyboard_, "device_export_btn"));
  ASSERT_FALSE(backend_.FileDialogsShown().empty());
  const ui::FileDialogParams& dialog = backend_.FileDialogsShown().back();
  EXPECT_TRUE(dialog.save);
  EXPECT_EQ(dialog.fileName, "Team_A_ _fast__.json");
  ASSERT_EQ(dialog.filters.size(), 1u);
  EXPECT_EQ(dialog.filters[0].label, "Profile Files(*.json)");

  const Json::Value file = plat::ReadJsonFile(exported);
  EXPECT_EQ(file["profilename"].asString(), name);
  EXPECT_EQ(plat::JsonInt(file["Device"][0]["LightInfo"]["Light"]), light);

  // Back in as a second profile under the file's name; choosing it switches the keyboard.
  ASSERT_NO_FATAL_FAILURE(Import(exported));
  EXPECT_TRUE(shown_.empty());
  data::ProfileList list = List();
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.NameOf(1), "Team_A_ _fast__");
  EXPECT_NE(list.UuidOf(1), list.UuidOf(0));
  const Json::Value imported = plat::ReadJsonFile(list.PathOf(1));
  EXPECT_EQ(imported["profileUUID"].asString(), list.UuidOf(1));
  EXPECT_EQ(imported["Device"], file["Device"]);

  ASSERT_EQ(ui::actions::SelectItem(On(keyboard_, "device_profile_combo"), 1),
            ui::actions::Result::kOk);
  EXPECT_TRUE(PumpUntil([&] { return keyboard_->GetProfileName() == list.UuidOf(1); }));
  EXPECT_EQ(List().Selected(), 1);
  EXPECT_EQ(StoredLight(), light);
  EXPECT_TRUE(Settle(keyboard_));
}

}  // namespace

namespace {

using ProfileChoiceTest = apptest::ProgramWindowTest;

// The user chooses a profile on the keyboard's page and shows the headset's page before the
// switch timer fires: the keyboard switches, the headset keeps its profile.
TEST_F(ProfileChoiceTest, ChoiceSwitchesItsOwnDeviceWhenAnotherPageIsShownBeforeTheTimer) {
  ASSERT_NO_FATAL_FAILURE(Start({{sim::DeviceKind::kKeyboard, 0, 0, ""},
                                 {sim::DeviceKind::kHeadset, 0, 0, ""}}));
  devices::CTarvolenUSBDevice* headset = ConnectedPage(device::kTypeHeadset);
  ASSERT_NE(headset, nullptr);
  ASSERT_NE(ConnectedPage(device::kTypeKeyboard), nullptr);
  devices::CTarvolenUSBDevice* keyboardPage = wnd_->DeviceList(device::kTypeKeyboard).front();
  for (int tab = 0; tab < 4 && wnd_->CurrentDevice() != keyboardPage; ++tab) {
    wnd_->SelectPreviousTab();
  }
  devices::CTarvolenUSBDevice* keyboard = CurrentPage(device::kTypeKeyboard);
  ASSERT_NE(keyboard, nullptr);
  const std::string headsetProfile = headset->GetProfileName();
  ASSERT_TRUE(Click(keyboard, "device_profile_menu_btn"));
  ASSERT_TRUE(Click(keyboard, "device_add_btn"));
  data::ProfileList list(keyboard->UserDataFolder(), keyboard->DefaultDataPath());
  ASSERT_EQ(list.LoadList(), 2);

  ASSERT_EQ(ui::actions::SelectItem(On(keyboard, "device_profile_combo"), 0),
            ui::actions::Result::kOk);
  ASSERT_EQ(ui::actions::SelectItem(On(keyboard, "device_profile_combo"), 1),
            ui::actions::Result::kOk);
  wnd_->SelectNextTab();
  ASSERT_EQ(wnd_->CurrentDevice(), headset);
  ASSERT_TRUE(PumpUntil(
      [&] { return !ui::HasWindowTimer(wnd_->GetHWND(), app::kTimerProfileSelect); }));
  EXPECT_TRUE(Settle(keyboard));
  EXPECT_EQ(keyboard->GetProfileName(), list.UuidOf(1));
  EXPECT_EQ(headset->GetProfileName(), headsetProfile);
}

}  // namespace

namespace {

// "default_btn" asks first: Cancel leaves the edited profile as it is; OK puts the defaults back
// into the profile (its name stays), on the page and on the keyboard.
TEST_F(ProfileFilesTest, DefaultButtonAsksThenRestoresTheDefaultSettings) {
  const Json::Value defaults = plat::ReadJsonFile(keyboard_->DefaultDataPath());
  const int defaultLight = plat::JsonInt(defaults["Device"][0]["LightInfo"]["Light"], -1);
  ASSERT_GE(defaultLight, 0);
  const int edited = defaultLight == 1 ? 2 : 1;
  ASSERT_EQ(ui::actions::SetSliderValue(On(keyboard_, "deng_light_slider"), edited),
            ui::actions::Result::kOk);
  ASSERT_TRUE(Settle(keyboard_));
  const std::string path = List().PathOf(0);
  const Json::Value before = plat::ReadJsonFile(path);
  ASSERT_EQ(plat::JsonInt(before["Device"][0]["LightInfo"]["Light"]), edited);

  cancelNext_ = true;
  ASSERT_TRUE(Click(keyboard_, "default_btn"));
  ASSERT_TRUE(Settle(keyboard_));
  EXPECT_EQ(shown_, std::vector<std::string>{Text("message_text_22")});
  EXPECT_EQ(plat::ReadJsonFile(path), before);
  EXPECT_EQ(StoredLight(), edited);

  const uint64_t settingsWrites = SettingsWrites();
  ASSERT_TRUE(Click(keyboard_, "default_btn"));
  ASSERT_TRUE(Settle(keyboard_));
  EXPECT_EQ(shown_.size(), 2u);
  EXPECT_EQ(StoredLight(), defaultLight);
  const Json::Value after = plat::ReadJsonFile(path);
  EXPECT_EQ(after["Device"][0], defaults["Device"][0]);
  EXPECT_EQ(after["profilename"], before["profilename"]);
  EXPECT_EQ(SettingsWrites(), settingsWrites + 1);
}

}  // namespace

namespace {

// "device_reset_btn" on the keyboard: asked first, the profile keeps its name, and the key
// editor that showed a key is hidden.
TEST_F(ProfileFilesTest, ResetKeepsTheNameAndHidesTheKeyEditor) {
  ASSERT_TRUE(Click(keyboard_, "device_profile_menu_btn"));  // the function tabs again
  ASSERT_TRUE(Click(keyboard_, "key_Op_tab"));
  ASSERT_TRUE(Click(keyboard_, "key_0"));
  ASSERT_TRUE(On(keyboard_, "keyset_layout")->IsVisible());
  ASSERT_TRUE(Click(keyboard_, "device_profile_menu_btn"));
  const std::string name = List().NameOf(0);
  ASSERT_TRUE(Click(keyboard_, "device_reset_btn"));
  ASSERT_TRUE(Settle(keyboard_));
  EXPECT_EQ(shown_, std::vector<std::string>{Text("message_text_22")});
  EXPECT_FALSE(On(keyboard_, "keyset_layout")->IsVisible());
  EXPECT_EQ(List().NameOf(0), name);
}

}  // namespace
