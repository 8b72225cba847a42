/*
 * Tests the virtual-HID helpers: VhidMessageReader rebuilding framed messages from a byte stream,
 * the JSON identity a device announces, which device names are allowed, where the bus folder is,
 * how HID paths are built and split, and which transports the environment turns on. Frames are
 * built with VhidFrame, so the reader tests check both the writing and the reading side of one
 * format. The bus and transport tests change the process environment through ScopedTransportEnv
 * and rely on VhidBusDirectory keeping what it read until the environment is read again.
 */
#include "plat/hid/vhid.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "device/hid_vhid_device.h"
#include "plat/hid/transport.h"
#include "support/transport_env.h"

namespace plat::hid {
namespace {

TEST(VhidMessageReaderTest, ReassemblesMessagesFedInAnyPieces) {
  std::string stream = VhidFrame(kVhidHello, reinterpret_cast<const uint8_t*>("{}"), 2);
  const uint8_t report[] = {0x04, 0x01, 0x02};
  stream += VhidFrame(kVhidInput, report, sizeof report);
  stream += VhidFrame(9, nullptr, 0);  // a type-only message of an unknown type
  // Pieces of 1, 3 and 5 bytes split frames mid-header and mid-payload; the last piece size feeds
  // the whole stream in one Append.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, stream.size()}) {
    SCOPED_TRACE(piece);
    VhidMessageReader reader;
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> got;
    // Next is drained after every Append, so a message must come out as soon as its last byte
    // arrives and not only at the end of the stream.
    for (size_t at = 0; at < stream.size(); at += piece) {
      size_t n = std::min(piece, stream.size() - at);
      reader.Append(reinterpret_cast<const uint8_t*>(stream.data() + at), n);
      uint8_t type = 0;
      std::vector<uint8_t> payload;
      while (reader.Next(&type, &payload)) got.emplace_back(type, payload);
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].first, kVhidHello);
    EXPECT_EQ(got[0].second, (std::vector<uint8_t>{'{', '}'}));
    EXPECT_EQ(got[1].first, kVhidInput);
    EXPECT_EQ(got[1].second, (std::vector<uint8_t>{0x04, 0x01, 0x02}));
    EXPECT_EQ(got[2].first, 9);
    EXPECT_TRUE(got[2].second.empty());
    EXPECT_FALSE(reader.Broken());
  }
}

TEST(VhidMessageReaderTest, ImpossibleLengthsBreakTheStream) {
  // Four zero length bytes followed by one more byte: a length no frame can have, since even a
  // type-only frame is not empty.
  const std::vector<uint8_t> zero = {0, 0, 0, 0, 1};
  const std::vector<uint8_t> oversized = {0x01, 0x00, 0x01, 0x00, 2};  // 65537
  for (const auto& bytes : {zero, oversized}) {
    VhidMessageReader reader;
    reader.Append(bytes.data(), bytes.size());
    uint8_t type = 0;
    std::vector<uint8_t> payload;
    // A broken reader yields nothing and stays broken, so one bad length ends the stream.
    EXPECT_FALSE(reader.Next(&type, &payload));
    EXPECT_TRUE(reader.Broken());
  }
  // Exactly the largest allowed length is fine.
  std::vector<uint8_t> largest(kVhidMaxMessage - 1, 0xAB);
  std::string frame = VhidFrame(kVhidInput, largest.data(), largest.size());
  VhidMessageReader reader;
  reader.Append(reinterpret_cast<const uint8_t*>(frame.data()), frame.size());
  uint8_t type = 0;
  std::vector<uint8_t> payload;
  ASSERT_TRUE(reader.Next(&type, &payload));
  EXPECT_EQ(payload.size(), largest.size());
}

TEST(VhidIdentityTest, RoundTripsAndRejectsBadFields) {
  NodeInfo info = hidtest::MakeInfo(0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor, 0x0102);
  std::string json = VhidIdentityJson(info, "keyboard-1");
  // The descriptor is written as lowercase hex with no separators.
  EXPECT_NE(json.find("\"descriptor\":\"05010980a101"), std::string::npos);
  NodeInfo back;
  ASSERT_TRUE(ParseVhidIdentity(json, &back));
  EXPECT_EQ(back.vendorId, 0x320F);
  EXPECT_EQ(back.productId, 0x5055);
  EXPECT_EQ(back.version, 0x0102);
  EXPECT_EQ(back.interfaceNumber, 1);
  EXPECT_EQ(back.descriptor, hidtest::kKeyboardDescriptor);

  // In order: empty text, a non-object, a missing vid, a vid past 16 bits, a negative vid, a vid
  // given as a string, odd-length hex, non-hex digits, a missing descriptor, and an interface past
  // 255.
  const char* bad[] = {
      "",
      "[]",
      R"({"pid": 1, "descriptor": "c0"})",
      R"({"vid": 65536, "pid": 1, "descriptor": "c0"})",
      R"({"vid": -1, "pid": 1, "descriptor": "c0"})",
      R"({"vid": "1", "pid": 1, "descriptor": "c0"})",
      R"({"vid": 1, "pid": 1, "descriptor": "c"})",
      R"({"vid": 1, "pid": 1, "descriptor": "zz"})",
      R"({"vid": 1, "pid": 1})",
      R"({"vid": 1, "pid": 1, "interface": 256, "descriptor": "c0"})",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    NodeInfo parsed;
    EXPECT_FALSE(ParseVhidIdentity(text, &parsed));
  }
  NodeInfo minimal;
  ASSERT_TRUE(ParseVhidIdentity(R"({"vid": 1, "pid": 2, "descriptor": "C0"})", &minimal));
  // Without an "interface" field the interface number is -1, the same value PathTokens takes as
  // "no interface".
  EXPECT_EQ(minimal.interfaceNumber, -1);
  // Uppercase hex digits are accepted as well.
  EXPECT_EQ(minimal.descriptor, std::vector<uint8_t>{0xC0});
}

TEST(VhidNamesTest, OnlyPlainNamesAreDevices) {
  // Only names that are exactly "." or ".." are refused for their dots; "..x" passes.
  for (const char* good : {"keyboard-1", "a", "mouse_2.rx", "..x"}) EXPECT_TRUE(IsVhidName(good)) << good;
  // Slash, space, non-ASCII bytes and the "#" and "&" that SplitHidPath and PathTokens use as
  // separators are all refused.
  for (const char* bad : {"", ".", "..", "a/b", "a b", "k#1", "x&col01", "caf\xc3\xa9"}) {
    EXPECT_FALSE(IsVhidName(bad)) << bad;
  }
}

TEST(VhidBusTest, FolderFollowsTheEnvironmentReadOnce) {
  using testing_support::ScopedTransportEnv;
  {
    ScopedTransportEnv own("PELKA_VHID_DIR", "/tmp/own-bus");
    ScopedTransportEnv runtime("XDG_RUNTIME_DIR", "/run/user/42");
    // PELKA_VHID_DIR wins over XDG_RUNTIME_DIR when both are set.
    EXPECT_EQ(VhidBusDirectory(), "/tmp/own-bus");
    // A change after start-up is not seen until the environment is read again.
    setenv("PELKA_VHID_DIR", "/tmp/later-bus", 1);
    EXPECT_EQ(VhidBusDirectory(), "/tmp/own-bus");
    ReloadTransportEnvironment();
    EXPECT_EQ(VhidBusDirectory(), "/tmp/later-bus");
    // No explicit reload is made here, so ScopedTransportEnv must reload the environment itself
    // for the next result to change.
    ScopedTransportEnv noOwn("PELKA_VHID_DIR", nullptr);
    // Without PELKA_VHID_DIR the folder is "pelka-vhid" under XDG_RUNTIME_DIR; with neither set it
    // is a per-uid folder under /tmp.
    EXPECT_EQ(VhidBusDirectory(), "/run/user/42/pelka-vhid");
    ScopedTransportEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(VhidBusDirectory(), "/tmp/pelka-vhid-" + std::to_string(getuid()));
  }
}

TEST(HidPathTest, TokensAndSplitting) {
  // Vendor and product are four lowercase hex digits, the interface and the collection two digits
  // each.
  EXPECT_EQ(PathTokens(0x320F, 0x5055, 1, 4), "vid_320f&pid_5055&mi_01&col04");
  // A collection of 0 leaves out the "col" token, and an interface of -1 (next line) leaves out
  // "mi".
  EXPECT_EQ(PathTokens(0x0C76, 0x1630, 3, 0), "vid_0c76&pid_1630&mi_03");
  EXPECT_EQ(PathTokens(0x0001, 0x0002, -1, 0), "vid_0001&pid_0002");

  std::string_view scheme, node, tokens;
  // The scheme ends at the first ':', the node at '#', and the tokens are the rest.
  ASSERT_TRUE(SplitHidPath("hidraw:/dev/hidraw3#vid_320f&col04", &scheme, &node, &tokens));
  EXPECT_EQ(scheme, "hidraw");
  EXPECT_EQ(node, "/dev/hidraw3");
  EXPECT_EQ(tokens, "vid_320f&col04");
  // A missing colon, an empty scheme or an empty node is refused; the null out-pointers are passed
  // only where a refusal is expected.
  for (const char* bad : {"", "nocolon", ":node#x", "vhid:#x"}) EXPECT_FALSE(SplitHidPath(bad, nullptr, nullptr, nullptr)) << bad;

  std::vector<std::string> paths;
  AppendCollectionPaths("vhid", "kb", hidtest::MakeInfo(0x320F, 0x5055, 1, hidtest::kKeyboardDescriptor), &paths);
  // The keyboard descriptor gives four paths, one per collection, the last ending in col04.
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[3], "vhid:kb#vid_320f&pid_5055&mi_01&col04");
  paths.clear();
  // A descriptor that does not parse still lists the node once; opening it then fails.
  AppendCollectionPaths("vhid", "odd", hidtest::MakeInfo(1, 2, 0, {0xC0}), &paths);
  EXPECT_EQ(paths, std::vector<std::string>{"vhid:odd#vid_0001&pid_0002&mi_00"});
}

TEST(HidTransportsTest, EnvironmentPicksTheTransports) {
  using testing_support::ScopedTransportEnv;
  {
    ScopedTransportEnv all("PELKA_HID_TRANSPORTS", nullptr);
    // With the variable unset both transports are active.
    EXPECT_EQ(ActiveTransports().size(), 2u);
  }
  {
    ScopedTransportEnv onlyVhid("PELKA_HID_TRANSPORTS", "vhid");
    ASSERT_EQ(ActiveTransports().size(), 1u);
    EXPECT_STREQ(ActiveTransports()[0]->Scheme(), "vhid");
  }
  {
    ScopedTransportEnv both("PELKA_HID_TRANSPORTS", "hidraw,vhid");
    EXPECT_EQ(ActiveTransports().size(), 2u);
  }
  EXPECT_EQ(TransportForPath("vhid:kb#vid_0001"), VhidTransport());
  EXPECT_EQ(TransportForPath("hidraw:/dev/hidraw0#vid_0001"), HidrawTransport());
  // A path whose scheme has no transport maps to nullptr.
  EXPECT_EQ(TransportForPath("usb:x#vid_0001"), nullptr);
}

}  // namespace
}  // namespace plat::hid
