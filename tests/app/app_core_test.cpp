// Start-up pieces, routing tables, the DPI choice, the catalogue override and the device scanner
// (with fake interfaces).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "app/catalogue.h"
#include "app/control_table.h"
#include "app/device_scanner.h"
#include "app/lighting_sync.h"
#include "app/main_parts.h"
#include "app/main_wnd.h"
#include "app/part_setup.h"
#include "app/startup.h"
#include "device/hid_interface.h"
#include "plat/worker.h"
#include "sim/simulator.h"
#include "support/temp_folder.h"
#include "support/transport_env.h"
#include "ui/control.h"
#include "ui/paint_manager.h"

namespace {

using device::DeviceSlot;

TEST(AppStartupTest, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    bool help, version, hidden;
    std::string socket;
    bool error;
  };
  // Both forms set the socket, the separate argument and "=VALUE", while a missing value and an
  // empty value after "=" are both errors.
  const Case cases[] = {
      {{}, false, false, false, "", false},
      {{"--help"}, true, false, false, "", false},
      {{"--version"}, false, true, false, "", false},
      {{"--start-hidden", "--automation", "/tmp/s"}, false, false, true, "/tmp/s", false},
      {{"--automation=/tmp/x"}, false, false, false, "/tmp/x", false},
      {{"--automation"}, false, false, false, "", true},
      {{"--automation="}, false, false, false, "", true},
      {{"--bogus"}, false, false, false, "", true},
  };
  for (const Case& c : cases) {
    const app::CommandLine line = app::ParseCommandLine(c.args);
    // The cases carry no index, so failures are labelled by their first argument, or "(none)" for
    // the empty list.
    SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
    EXPECT_EQ(line.help, c.help);
    EXPECT_EQ(line.version, c.version);
    EXPECT_EQ(line.startHidden, c.hidden);
    EXPECT_EQ(line.automationSocket, c.socket);
    // Only whether error text exists is checked, not its wording.
    EXPECT_EQ(!line.error.empty(), c.error);
  }
}

TEST(AppStartupTest, DpiFollowsTheWorkArea) {
  EXPECT_EQ(app::ChooseDpi({0, 0, 1920, 1040}), 144);
  EXPECT_EQ(app::ChooseDpi({0, 0, 1366, 728}), 96);
  EXPECT_EQ(app::ChooseDpi({0, 0, 1500, 1040}), 96);  // not wider than 1500
  EXPECT_EQ(app::ChooseDpi({0, 0, 2560, 960}), 96);   // not taller than 960
  // Read as left, top, right, bottom, this area is 1601 by 961, one past each limit, so the offset
  // origin is not counted in the size.
  EXPECT_EQ(app::ChooseDpi({100, 40, 1701, 1001}), 144);
  EXPECT_EQ(app::CheckedDpi(120), 120);
  // 120 passes through unchanged, while 100 is not kept and comes back as 96.
  EXPECT_EQ(app::CheckedDpi(100), 96);
}

TEST(AppStartupTest, LightStatusLabelsDifferByPath) {
  // After a click that turns control off the text offers to turn it on again; message C labels
  // the control the other way round.
  EXPECT_STREQ(app::LightStatusTextAfterClick(false), "控制灯光");
  // For the same flag the two functions give opposite texts, so each path is checked with both
  // values.
  EXPECT_STREQ(app::LightStatusTextAfterClick(true), "不控制灯光");
  EXPECT_STREQ(app::LightStatusTextAfterMessage(false), "不控制灯光");
  EXPECT_STREQ(app::LightStatusTextAfterMessage(true), "控制灯光");
}

TEST(AppRoutingTest, NamesReachTheirSubsystem) {
  using app::MainPart;
  struct Case {
    const char* type;
    const char* name;
    MainPart part;
  };
  // Several names share prefixes with other routes: "key_" and "key_butt_keysave" begin with
  // "key_" but reach commands, and "audiocolor_option_2", "DPI_color_option_1", "deng_audioedit_R"
  // and "deng_edit_R" are told apart from the plain lighting names.
  const Case cases[] = {
      {"click", "key_17", MainPart::kKeyAssign},
      {"click", "key_", MainPart::kCommands},  // no number: a named command, never key n
      {"click", "key_butt_keysave", MainPart::kCommands},
      {"click", "color_option_3", MainPart::kLighting},
      {"click", "audiocolor_option_2", MainPart::kAudioLighting},
      {"click", "DPI_color_option_1", MainPart::kCommands},
      {"click", "setbtn", MainPart::kSettingsWindow},
      {"click", "skinbtn", MainPart::kAuxWindows},
      {"click", "closebtn", MainPart::kNone},
      {"click", "device_select_next", MainPart::kNone},
      {"click", "macro_btn_save", MainPart::kCommands},
      {"itemselect", "keyset_mousekey_combo", MainPart::kKeyAssign},
      {"itemselect", "macro_name_list", MainPart::kMacro},
      {"itemselect", "custom_eq_name_combo", MainPart::kHeadset},
      {"itemselect", "light_combo_modeSelect", MainPart::kLighting},
      {"itemselect", "device_profile_combo", MainPart::kProfile},
      {"valuechanged", "DPI_slider_2", MainPart::kSystemSettings},
      {"valuechanged", "6533_eq_hz_slider_4", MainPart::kHeadset},
      {"valuechanged", "R_light_slider", MainPart::kLighting},
      {"valuechanged", "repeat_rate_slider", MainPart::kSystemSettings},
      {"selectchanged", "polling_rate_option_2", MainPart::kSystemSettings},
      {"selectchanged", "key_ComBox_check_3", MainPart::kKeyAssign},
      {"setfocus", "keyset_keyboard_text_edit", MainPart::kKeyAssign},
      {"killfocus", "bullet_x_eidt", MainPart::kRecoil},
      {"killfocus", "deng_audioedit_R", MainPart::kAudioLighting},
      {"killfocus", "deng_edit_R", MainPart::kLighting},
      {"selectchanged", "shoot_gun_op_2", MainPart::kRecoil},
      {"selectchanged", "magic_option_1", MainPart::kHeadset},
      {"selectchanged", "winlockflag_option", MainPart::kSystemSettings},
      {"selectchanged", "synchro_device_select", MainPart::kCommands},
  };
  for (const Case& c : cases) {
    // On a mismatch the message prints the name of the part the lookup actually chose.
    EXPECT_EQ(app::PartForName(c.type, c.name), c.part)
        << c.type << " " << c.name << " → " << app::MainPartName(app::PartForName(c.type, c.name));
  }
  // The name must be the prefix followed only by digits: "key_17" gives 17, "key_1a" fails on the
  // letter, and "keyset_1" fails because it does not start with "key_".
  int number = -1;
  EXPECT_TRUE(app::IsNumberedName("key_17", "key_", &number));
  EXPECT_EQ(number, 17);
  EXPECT_FALSE(app::IsNumberedName("key_1a", "key_"));
  EXPECT_FALSE(app::IsNumberedName("keyset_1", "key_"));
}

// The mouse page's editors reach a handler in the program: the recoil editor's options and edits,
// and the stage colours (the page's own stage controls it handles itself).
TEST(AppRoutingTest, MousePageEditorsReachAnInstalledPart) {
  app::AppMessages messages;
  app::CMainWnd wnd(messages, app::Catalogue(), app::MainWndOptions{});
  // These are the parts the program itself installs, so the check covers the installer and not
  // only PartForName.
  app::InstallMainWindowParts(wnd);
  const std::pair<const char*, const char*> routed[] = {
      {"selectchanged", "shoot_gun_op_2"}, {"selectchanged", "bullet_op_7"},
      {"selectchanged", "bullet_x_check"}, {"killfocus", "bullet_delay_eidt"},
      {"click", "shootdate_save_btn"},     {"click", "DPI_color_option_3"},
      {"click", "windowdeviceset_1"},
  };
  for (const auto& [type, name] : routed) {
    // Part returns null for a MainPart with no installed handler, so each routed name must land on
    // an installed part.
    EXPECT_NE(wnd.Part(app::PartForName(type, name)), nullptr) << type << " " << name;
  }
}

TEST(AppControlTableTest, MatchesWithoutCaseAndBuildsCompositeFiles) {
  testing_support::TempFolder skin;
  // Only VirtualSet.xml is written, so a composite control whose file is missing yields null.
  std::filesystem::create_directories(skin / "XML/CustomControlXML");
  std::ofstream(skin / "XML/CustomControlXML/VirtualSet.xml")
      << R"(<?xml version="1.0" encoding="utf-8"?><HorizontalLayout name="virtual_set_root"/>)";
  ui::CPaintManagerUI::SetResourcePath(skin.path());

  // Lookup ignores case: lower-case and upper-case names give controls whose class keeps its own
  // casing.
  std::unique_ptr<ui::CControlUI> keyboard(
      app::CreateMainControl("tarvolenkeyboarddevice", nullptr));
  ASSERT_NE(keyboard, nullptr);
  EXPECT_EQ(keyboard->GetClass(), "TarvolenKeyboardDevice");
  std::unique_ptr<ui::CControlUI> panel(app::CreateMainControl("SELECTPANEL", nullptr));
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetClass(), "SelectPanel");

  std::unique_ptr<ui::CControlUI> composite(app::CreateMainControl("VirtualSetControlUI", nullptr));
  ASSERT_NE(composite, nullptr);
  // This name comes from the root element of the written file, which shows the control was loaded
  // from that file.
  EXPECT_EQ(composite->GetName(), "virtual_set_root");
  // A composite whose file is missing, the recoil editor, and a foreign name.
  EXPECT_EQ(app::CreateMainControl("KeySetControlUI", nullptr), nullptr);
  std::unique_ptr<ui::CControlUI> recoil(app::CreateMainControl("shootcontrol", nullptr));
  ASSERT_NE(recoil, nullptr);
  EXPECT_EQ(recoil->GetClass(), "ShootControlUI");
  // Under this name the editor is created directly, though the composite name with the same class
  // text gave null.
  std::unique_ptr<ui::CControlUI> editor(app::CreateMainControl("keysetcontrol", nullptr));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetClass(), "KeySetControlUI");
  EXPECT_EQ(app::CreateMainControl("Button", nullptr), nullptr);
  // The table size is pinned, so adding or removing an entry has to update this count.
  EXPECT_EQ(app::MainControlTable().size(), 26u);
}

TEST(AppCatalogueTest, OverrideEntersIdsAndSkipsBadEntries) {
  testing_support::TempFolder folder;
  // 12815 and 20566 are 0x320F and 0x5056, and 4660 and 22136 are 0x1234 and 0x5678. Only two
  // entries count, row 2 and option 0: the row 11 entry, the string vid, the vid above 16 bits and
  // the bare 7 add nothing.
  std::ofstream(folder / "c.json") << R"({"interfaces": [
      {"row": 2, "vid": 12815, "pid": 20566}, {"row": 11, "vid": 1, "pid": 1},
      {"row": 3, "vid": "x", "pid": 1}, {"row": 4, "vid": 70000, "pid": 1}, 7],
    "options": [{"row": 0, "vid": 4660, "pid": 22136}]})";
  app::Catalogue catalogue;
  EXPECT_EQ(catalogue.ApplyOverride(folder / "c.json"), 2);
  EXPECT_EQ(catalogue.Row(2)->vendorId, 0x320F);
  EXPECT_EQ(catalogue.Row(2)->productId, 0x5056);
  EXPECT_EQ(catalogue.Row(3)->vendorId, 0);
  // 70000 is rejected, not cut to 16 bits, which would have given a nonzero vendor.
  EXPECT_EQ(catalogue.Row(4)->vendorId, 0);
  EXPECT_EQ(catalogue.FindOption(0x1234, 0x5678, 2, 0), 0);
  // Both lookups now find the entered IDs and return the row or option index.
  EXPECT_EQ(catalogue.FindRow(0x320F, 0x5056, 9, 0), 2);
  // Unreadable or foreign documents change nothing.
  std::ofstream(folder / "bad.json") << "[1, 2";
  // A document that does not parse and a missing file both report zero entries applied.
  EXPECT_EQ(catalogue.ApplyOverride(folder / "bad.json"), 0);
  EXPECT_EQ(catalogue.ApplyOverride(folder / "missing.json"), 0);
}

// Fake interfaces: path → what a probe reports; present paths.
class FakeBus {
 public:
  void Add(const std::string& path, device::ProbedInterface probed) { nodes_[path] = probed; }
  void Remove(const std::string& path) { nodes_.erase(path); }
  // The fake's three functions share the map, so adding or removing a path changes listing,
  // probing and presence together.
  app::ScannerIo Io() {
    app::ScannerIo io;
    // std::map iterates in key order, so kb1's paths are listed as col02, col03, col04; the
    // arrival order below depends on this.
    io.enumerate = [this](std::vector<std::string>* paths) {
      if (failList) return false;
      for (const auto& [path, probed] : nodes_) paths->push_back(path);
      return true;
    };
    io.probe = [this](const std::string& path, device::ProbedInterface* out) {
      // Every probe is counted, including probes of unknown paths, so a test can tell whether a
      // pass probed at all.
      ++probes;
      auto it = nodes_.find(path);
      if (it == nodes_.end()) return false;
      *out = it->second;
      return true;
    };
    io.present = [this](const std::string& path) { return nodes_.count(path) > 0; };
    return io;
  }
  bool failList = false;
  int probes = 0;

 private:
  std::map<std::string, device::ProbedInterface> nodes_;
};

// kb1's three paths differ only in the col suffix, and kb2's command path has the same IDs as
// kb1's.
constexpr char kKbCommand[] = "vhid:kb1#vid_320f&pid_5055&mi_01&col04";
constexpr char kKbEvent[] = "vhid:kb1#vid_320f&pid_5055&mi_01&col03";
constexpr char kKbOther[] = "vhid:kb1#vid_320f&pid_5055&mi_01&col02";
constexpr char kKb2Command[] = "vhid:kb2#vid_320f&pid_5055&mi_01&col04";
constexpr char kHeadset[] = "vhid:hs#vid_0c76&pid_1630&mi_03";

class ScannerTest : public ::testing::Test {
 protected:
  ScannerTest()
      : slots(device::CopyCatalogue()),
        scanner(slots, device::CopyCatalogue(), bus.Io(),
                {[this](int s) { arrived.push_back(s); }, [this](int s) { removed.push_back(s); },
                 [this] { ++firstPasses; }}) {}
  // bus is declared before scanner and members are built in declaration order, so bus.Io() runs on
  // a constructed FakeBus; swapping the two fields would break this.
  FakeBus bus;
  app::SlotList slots;
  app::DeviceScanner scanner;
  std::vector<int> arrived;
  std::vector<int> removed;
  int firstPasses = 0;
};

TEST_F(ScannerTest, ClaimsMatchingInterfacesAndReportsRemovals) {
  bus.Add(kKbCommand, {0x320F, 0x5055, 0xFF1C, 0x92});
  bus.Add(kKbEvent, {0x320F, 0x5055, 0x000C, 0x01});
  // Same IDs and different last two values: only two of kb1's collections are claimed, and col02
  // takes no slot.
  bus.Add(kKbOther, {0x320F, 0x5055, 0x0001, 0x06});
  scanner.RunPass();
  EXPECT_EQ(arrived, (std::vector<int>{1, 0}));  // path order: col03 before col04
  EXPECT_EQ(firstPasses, 1);
  DeviceSlot slot;
  ASSERT_TRUE(slots.Get(0, &slot));
  // Slot 0 holds the command collection and slot 1 the event collection.
  EXPECT_EQ(slot.path, kKbCommand);

  // A second identical keyboard finds the slot taken; the first pass is reported only once.
  bus.Add(kKb2Command, {0x320F, 0x5055, 0xFF1C, 0x92});
  scanner.RunPass();
  EXPECT_EQ(arrived.size(), 2u);
  EXPECT_EQ(firstPasses, 1);

  // The first goes: its slots are freed and reported; the second takes the command slot.
  bus.Remove(kKbCommand);
  bus.Remove(kKbEvent);
  scanner.RunPass();
  // Both of kb1's slots are freed and reported in slot order, 0 then 1.
  EXPECT_EQ(removed, (std::vector<int>{0, 1}));
  scanner.RunPass();
  // By the end of the next pass kb2 holds slot 0; it has no event collection, so slot 1 stays
  // empty.
  ASSERT_EQ(arrived.size(), 3u);
  EXPECT_EQ(arrived.back(), 0);
  ASSERT_TRUE(slots.Get(0, &slot));
  EXPECT_EQ(slot.path, kKb2Command);
}

TEST_F(ScannerTest, AttributesWinOverThePath) {
  // The path still says vid_320f, but the probed vendor 0x1234 matches no row, so nothing is
  // claimed.
  bus.Add(kKbCommand, {0x1234, 0x5055, 0xFF1C, 0x92});
  scanner.RunPass();
  EXPECT_TRUE(arrived.empty());
  EXPECT_FALSE(slots.IsConnected(0));
}

TEST_F(ScannerTest, ListsOnlyWhileASlotCanStillBeClaimed) {
  bus.Add(kKbCommand, {0x320F, 0x5055, 0xFF1C, 0x92});
  bus.Add(kKbEvent, {0x320F, 0x5055, 0x000C, 0x01});
  bus.Add(kHeadset, {0x0C76, 0x1630, 0x000C, 0x01});
  scanner.RunPass();
  EXPECT_EQ(arrived.size(), 3u);
  const int listings = scanner.EnumerationCount();
  const int probes = bus.probes;
  // Slots 0 and 1 hold the keyboard and slot 10 the headset.
  for (int i = 0; i < 5; ++i) scanner.RunPass();
  // Every row with real IDs is taken: no listing and no probing, only the presence checks.
  EXPECT_EQ(scanner.EnumerationCount(), listings);
  EXPECT_EQ(bus.probes, probes);
  bus.Remove(kHeadset);
  scanner.RunPass();
  EXPECT_EQ(removed, (std::vector<int>{10}));
  scanner.RunPass();
  // Freeing slot 10 makes listing resume: over the two passes the listing count rises by exactly
  // one.
  EXPECT_EQ(scanner.EnumerationCount(), listings + 1);
}

TEST_F(ScannerTest, FailedListingIsRetriedOnTheNextPass) {
  bus.Add(kHeadset, {0x0C76, 0x1630, 0x000C, 0x01});
  bus.failList = true;
  // A failed listing still completes the first pass, reported once, with no arrival.
  scanner.RunPass();
  EXPECT_TRUE(arrived.empty());
  EXPECT_EQ(firstPasses, 1);
  bus.failList = false;
  scanner.RunPass();
  // The retry lists again and the headset takes slot 10.
  EXPECT_EQ(arrived, (std::vector<int>{10}));
}

// The scanner's worker over the real vhid bus: it passes at start and when interfaces come or go,
// not on a clock, and it stops at once when asked.
TEST(AppScannerWorkerTest, PassesWhenInterfacesComeAndGoAndStopsAtOnce) {
  testing_support::TempFolder folder;
  testing_support::ScopedTransportEnv busEnv("PELKA_VHID_DIR", folder / "bus");
  // The bus folder points the vhid transport at the simulator, and the filter limits HID
  // transports to vhid, so only simulated devices are seen.
  testing_support::ScopedTransportEnv filter("PELKA_HID_TRANSPORTS", "vhid");
  sim::Simulator simulator(folder / "bus");
  // The headset is registered here but only plugged further down, so the first pass finds nothing.
  simulator.AddDevice({sim::DeviceKind::kHeadset, 0, 0, "hs"});
  ASSERT_TRUE(simulator.Start());

  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> told;  // "+slot" / "-slot", in order
  device::HidInterface record;
  app::SlotList slots(device::CopyCatalogue());
  // The callbacks run on the worker thread, so they append under the lock and notify the waiting
  // test.
  app::DeviceScanner scanner(
      slots, device::CopyCatalogue(), app::HidScannerIo(record),
      {[&](int s) {
         std::lock_guard<std::mutex> hold(lock);
         told.push_back("+" + std::to_string(s));
         changed.notify_all();
       },
       [&](int s) {
         std::lock_guard<std::mutex> hold(lock);
         told.push_back("-" + std::to_string(s));
         changed.notify_all();
       },
       [] {}});
  auto waitFor = [&](const std::function<bool()>& condition, int ms) {
    std::unique_lock<std::mutex> hold(lock);
    // The condition is checked under the same lock the callbacks take.
    return changed.wait_for(hold, std::chrono::milliseconds(ms), condition);
  };
  auto passesReach = [&](int count, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // No callback reports a pass, so PassCount is polled every 2 ms until the deadline.
    while (scanner.PassCount() < count) {
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  };

  plat::Worker worker;
  ASSERT_TRUE(worker.Start([&](plat::Worker::StartBlock& block) { scanner.Run(block); }));
  ASSERT_TRUE(passesReach(1, 5000));
  // Idle with nothing plugged: a clock-driven scanner would have passed again within this time.
  EXPECT_FALSE(passesReach(2, 3 * static_cast<int>(app::kScanPeriodMs)));

  // An empty result is what the test accepts as success from Plug and Unplug.
  ASSERT_EQ(simulator.Plug("hs"), "");
  EXPECT_TRUE(waitFor([&] { return told.size() == 1; }, 5000));
  ASSERT_EQ(simulator.Unplug("hs"), "");
  EXPECT_TRUE(waitFor([&] { return told.size() == 2; }, 5000));
  {
    std::lock_guard<std::mutex> hold(lock);
    // The headset comes and goes on slot 10, the same slot the fake-bus tests gave it.
    EXPECT_EQ(told, (std::vector<std::string>{"+10", "-10"}));
  }
  EXPECT_EQ(scanner.ArrivalCount(), 1);
  EXPECT_EQ(scanner.RemovalCount(), 1);

  // Woken in its wait, the worker ends well within the stop's bound.
  const auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(worker.Stop(1000), plat::Worker::StopResult::kEnded);
  // Stop may wait 1000 ms, but the test requires the return within 500 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500));
}

TEST(AppScannerPresenceTest, VirtualNodesByIdentityFileKernelNodesByClassEntry) {
  testing_support::TempFolder bus;
  testing_support::ScopedTransportEnv env("PELKA_VHID_DIR", bus.path());
  std::ofstream(bus / "kb1.json") << "{}";
  // A vhid path counts as present when the bus folder holds "<name>.json": kb1.json exists and kb2
  // has none.
  EXPECT_TRUE(app::InterfacePresent("vhid:kb1#vid_320f&pid_5055&mi_01&col04"));
  EXPECT_FALSE(app::InterfacePresent("vhid:kb2#vid_320f&pid_5055&mi_01&col04"));
  // A name that climbs out of the bus folder is reported absent.
  EXPECT_FALSE(app::InterfacePresent("vhid:../kb1#vid_320f"));
  EXPECT_FALSE(app::InterfacePresent("hidraw:/dev/hidraw-none#vid_320f&pid_5055"));
  EXPECT_FALSE(app::InterfacePresent("usb:whatever#vid_320f"));
  // A hidraw node that does not exist, an unknown scheme and text without a scheme are all absent.
  EXPECT_FALSE(app::InterfacePresent("no path at all"));
}

}  // namespace
