// The bus watch over the vhid folder: what wakes it and what does not, a folder that appears only
// later or is made again, and the wake descriptor.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/event.h"
#include "plat/hid/bus_watch.h"
#include "plat/hid/dir_watch.h"
#include "plat/hid/transport.h"
#include "support/transport_env.h"

namespace {

using plat::hid::BusWatch;
using Outcome = plat::hid::BusWatch::Outcome;

// A change is seen at once; a pause long enough to be sure nothing comes is short for a test.
constexpr uint32_t kChangeMs = 2000;
constexpr uint32_t kQuietMs = 150;

void Touch(const std::string& path) { std::ofstream(path) << "{}"; }

// Written as a device writes its identity: a temporary file renamed over the name.
void WriteIdentity(const std::string& folder, const std::string& name) {
  Touch(folder + name + ".json.part");
  std::rename((folder + name + ".json.part").c_str(), (folder + name + ".json").c_str());
}

class BusWatchTest : public ::testing::Test {
 protected:
  testing_support::TempFolder root;
  std::string bus = root / "bus/";
  testing_support::ScopedTransportEnv busEnv{"PELKA_VHID_DIR", bus};
  testing_support::ScopedTransportEnv filter{"PELKA_HID_TRANSPORTS", "vhid"};
  plat::Event stop;
};

TEST_F(BusWatchTest, InterfacesComingAndGoingWakeItOtherFilesDoNot) {
  std::filesystem::create_directory(bus);
  BusWatch watch;
  ASSERT_TRUE(watch.Complete());
  EXPECT_EQ(watch.Wait(stop.fd(), kQuietMs), Outcome::kTimeout);

  struct Step {
    const char* what;
    std::function<void()> act;
    Outcome expected;
  };
  const Step steps[] = {
      {"socket made", [&] { Touch(bus + "kb.sock"); }, Outcome::kChanged},
      {"identity renamed in", [&] { WriteIdentity(bus, "kb"); }, Outcome::kChanged},
      {"unrelated file", [&] { Touch(bus + "notes.txt"); }, Outcome::kTimeout},
      {"identity removed", [&] { std::filesystem::remove(bus + "kb.json"); }, Outcome::kChanged},
      {"socket removed", [&] { std::filesystem::remove(bus + "kb.sock"); }, Outcome::kChanged},
  };
  for (const Step& step : steps) {
    step.act();
    const uint32_t wait = step.expected == Outcome::kChanged ? kChangeMs : kQuietMs;
    EXPECT_EQ(watch.Wait(stop.fd(), wait), step.expected) << step.what;
    watch.Drain();
  }

  // The wake descriptor wins over pending changes.
  WriteIdentity(bus, "hs");
  stop.Set();
  EXPECT_EQ(watch.Wait(stop.fd(), kChangeMs), Outcome::kWoken);
}

TEST_F(BusWatchTest, FolderMadeLaterOrMadeAgainIsWatched) {
  BusWatch watch;  // the bus folder does not exist yet: its parent is watched
  ASSERT_TRUE(watch.Complete());
  std::filesystem::create_directory(bus);
  EXPECT_EQ(watch.Wait(stop.fd(), kChangeMs), Outcome::kChanged);
  WriteIdentity(bus, "kb");
  EXPECT_EQ(watch.Wait(stop.fd(), kChangeMs), Outcome::kChanged);

  std::filesystem::remove_all(bus);
  EXPECT_EQ(watch.Wait(stop.fd(), kChangeMs), Outcome::kChanged);
  watch.Drain();
  std::filesystem::create_directory(bus);
  EXPECT_EQ(watch.Wait(stop.fd(), kChangeMs), Outcome::kChanged);
  watch.Drain();
  WriteIdentity(bus, "hs");
  EXPECT_EQ(watch.Wait(stop.fd(), kChangeMs), Outcome::kChanged);
}

TEST_F(BusWatchTest, UnwatchableFolderLeavesTheWatchIncomplete) {
  // Neither the folder nor its parent exists: the transport's changes show only by listing.
  testing_support::ScopedTransportEnv nowhere{"PELKA_VHID_DIR", root / "none/bus"};
  BusWatch watch;
  EXPECT_FALSE(watch.Complete());
  EXPECT_EQ(plat::hid::DirectoryWatch::Create("", nullptr), nullptr);
}

}  // namespace
