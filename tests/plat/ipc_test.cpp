// The program's ipc endpoint: block encoding, the server and client exchanging blocks, and what
// happens to malformed, oversized and foreign-user blocks.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>

#include "plat/debug_log.h"
#include "plat/ipc/block.h"
#include "plat/ipc/client.h"
#include "plat/ipc/server.h"
#include "plat/ipc/socket.h"
#include "support/temp_folder.h"

namespace plat::ipc {
namespace {

using testing_support::TempFolder;

// Encodes the block exactly as it would go on the wire; each call builds a new buffer.
std::vector<uint8_t> Bytes(const Block& block) { return EncodeBlock(block); }

// Overwrites four bytes at offset at with value, lowest byte first, so 3 becomes 03 00 00 00; the
// vector must already hold at + 4 bytes.
void PutU32(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(IpcBlockTest, EveryKindRoundTrips) {
  Block parsed;
  Block hello = MakeHello({"ClassA", "Title B"});
  // The pointer and the size come from two separate encodings of the same block; the first
  // temporary lives until the end of the full expression, so the pointer stays valid during the
  // parse.
  ASSERT_EQ(ParseBlock(Bytes(hello).data(), Bytes(hello).size(), &parsed), ParseError::kNone);
  PeerName name;
  ASSERT_TRUE(DecodeHello(parsed.payload, &name));
  EXPECT_EQ(name.className, "ClassA");
  EXPECT_EQ(name.title, "Title B");

  int32_t values[3] = {-1, 0, 0x12345678};
  std::vector<uint8_t> packed = PackInt32(values, 3);
  Block data = MakeData(10, packed.data(), packed.size());
  ASSERT_EQ(ParseBlock(Bytes(data).data(), Bytes(data).size(), &parsed), ParseError::kNone);
  EXPECT_EQ(parsed.kind, BlockKind::kData);
  EXPECT_EQ(parsed.type, 10u);
  int32_t back[3];
  ASSERT_TRUE(UnpackInt32(parsed.payload, back, 3));
  EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>(values, values + 3));
  // Asking for four values from a three-value payload fails instead of reading past its end.
  EXPECT_FALSE(UnpackInt32(parsed.payload, back, 4));

  // A negative wParam and an lParam above 32 bits check that sign and full width survive encoding.
  Block message = MakeMessage({"{GUID}", -5, 1LL << 40});
  ASSERT_EQ(ParseBlock(Bytes(message).data(), Bytes(message).size(), &parsed), ParseError::kNone);
  Message decoded;
  ASSERT_TRUE(DecodeMessage(parsed.payload, &decoded));
  EXPECT_EQ(decoded.name, "{GUID}");
  EXPECT_EQ(decoded.wParam, -5);
  EXPECT_EQ(decoded.lParam, 1LL << 40);
}

TEST(IpcBlockTest, MalformedRecordsAreRefusedWithTheirReason) {
  std::vector<uint8_t> good = Bytes(MakeData(1, "abcd", 4));
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    ParseError expected;
  };
  // Copies the good record with one 32-bit header field replaced, so each case breaks exactly one
  // thing.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    PutU32(&bytes, at, value);
    return bytes;
  };
  std::vector<uint8_t> badFlags = good;
  badFlags[kOffsetFlags] = 1;
  std::vector<uint8_t> cut(good.begin(), good.end() - 1);
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  // The header is copied from the good record and its size field set to the real payload length,
  // so the only fault is that the record is larger than kMaxRecord.
  std::vector<uint8_t> huge(kMaxRecord + 4, 0);
  std::copy(good.begin(), good.begin() + kHeaderSize, huge.begin());
  PutU32(&huge, kOffsetSize, static_cast<uint32_t>(huge.size() - kHeaderSize));
  // A hello payload of two bytes and no terminating NUL.
  Block noNul{BlockKind::kHello, kProtocolVersion, {'a', 'b'}};
  Block badVersion = MakeHello({"a", "b"});
  // The type field of a hello carries the protocol version; 7 is expected to be refused as a
  // different version.
  badVersion.type = 7;
  Block longTitle = MakeHello({"a", std::string(kMaxNameLength + 1, 't')});
  // One byte too short to reach the offset where the message name begins.
  Block shortMessage{BlockKind::kMessage, 0, std::vector<uint8_t>(kOffsetMessageName - 1)};
  Block unnamedMessage = MakeMessage({"", 1, 2});
  Block nulInName = MakeMessage({std::string("a\0b", 3), 1, 2});
  // The 4 GB case expects kOversize rather than kSizeMismatch, so the size limit is checked before
  // the size is compared with the bytes present.
  const Case cases[] = {
      {"empty", {}, ParseError::kShort},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + kHeaderSize - 1), ParseError::kShort},
      {"magic", with(kOffsetMagic, 0x1234), ParseError::kBadMagic},
      {"kind 0", with(kOffsetKind, 0), ParseError::kBadKind},
      {"kind 4", with(kOffsetKind, 4), ParseError::kBadKind},
      {"flags", badFlags, ParseError::kBadFlags},
      {"payload cut", cut, ParseError::kSizeMismatch},
      {"payload longer", longer, ParseError::kSizeMismatch},
      {"size claims 4 GB", with(kOffsetSize, 0xFFFFFFFFu), ParseError::kOversize},
      {"record over the limit", huge, ParseError::kOversize},
      {"hello without NUL", Bytes(noNul), ParseError::kBadPayload},
      {"hello of another version", Bytes(badVersion), ParseError::kBadPayload},
      {"hello title too long", Bytes(longTitle), ParseError::kBadPayload},
      {"message too short", Bytes(shortMessage), ParseError::kBadPayload},
      {"message without a name", Bytes(unnamedMessage), ParseError::kBadPayload},
      {"message name with NUL", Bytes(nulInName), ParseError::kBadPayload},
  };
  for (const Case& c : cases) {
    Block parsed;
    // A sentinel type: if a refused parse wrote into the block, the check below catches it.
    parsed.type = 99;
    EXPECT_EQ(ParseBlock(c.bytes.data(), c.bytes.size(), &parsed), c.expected) << c.what;
    EXPECT_EQ(parsed.type, 99u) << c.what << ": a refused record leaves the block alone";
  }
}

// Collects what the server hands over, for waiting on from the test thread.
class Recorder : public ServerHandler {
 public:
  struct Item {
    PeerId peer;
    // Encodes each callback as a string so that a whole sequence can be compared in one assertion.
    std::string what;  // "joined Class/Title", "left", "data 7 <size>", "message name w l"
    std::vector<uint8_t> payload;
  };
  void OnPeerJoined(PeerId peer, const PeerName& name) override {
    Add({peer, "joined " + name.className + "/" + name.title, {}});
  }
  void OnPeerLeft(PeerId peer) override { Add({peer, "left", {}}); }
  void OnData(PeerId peer, uint32_t type, const std::vector<uint8_t>& payload) override {
    Add({peer, "data " + std::to_string(type) + " " + std::to_string(payload.size()), payload});
  }
  void OnMessage(PeerId peer, const Message& m) override {
    Add({peer, "message " + m.name + " " + std::to_string(m.wParam) + " " + std::to_string(m.lParam), {}});
  }
  // Waits until at least count items arrived; returns them.
  std::vector<Item> WaitFor(size_t count, int timeoutMs = 3000) {
    std::unique_lock<std::mutex> hold(lock_);
    // The wait also ends on timeout, so the returned copy can hold fewer than count items and
    // callers check its size.
    changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return items_.size() >= count; });
    return items_;
  }

 private:
  // Called from the server's side; appending under the lock and notifying every waiter wakes
  // WaitFor as soon as an item arrives.
  void Add(Item item) {
    std::lock_guard<std::mutex> hold(lock_);
    items_.push_back(std::move(item));
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Item> items_;
};

// Captures the debug log and lets the test wait for a line.
class LogCapture {
 public:
  LogCapture() {
    // The sink captures this, so the destructor must remove it before the mutex and text go away.
    SetDebugSink([this](std::string_view line) {
      std::lock_guard<std::mutex> hold(lock_);
      text_ += std::string(line);
      changed_.notify_all();
    });
  }
  ~LogCapture() { SetDebugSink(nullptr); }
  bool WaitForText(const std::string& needle, int timeoutMs = 3000) {
    std::unique_lock<std::mutex> hold(lock_);
    return changed_.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                             [&] { return text_.find(needle) != std::string::npos; });
  }
  size_t Count(const std::string& needle) {
    std::lock_guard<std::mutex> hold(lock_);
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches too.
    for (size_t at = text_.find(needle); at != std::string::npos; at = text_.find(needle, at + 1)) ++count;
    return count;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::string text_;
};

// Members are built in declaration order, so the folder exists before the server takes its path
// from it, and the handler is destroyed only after the server.
class IpcServerTest : public ::testing::Test {
 protected:
  // Every test starts with a listening server.
  void SetUp() override { ASSERT_TRUE(server.Start(&handler)); }
  TempFolder folder;
  Recorder handler;
  Server server{folder / "endpoint.ipc"};
};

TEST_F(IpcServerTest, BlocksFlowBothWaysAndPeersAreFoundByClassAndTitle) {
  struct stat info;
  ASSERT_EQ(stat(server.path().c_str(), &info), 0);
  // Neither group nor other may have any permission bit on the socket file.
  EXPECT_EQ(info.st_mode & 0077, 0u) << "only the owner may connect";

  Client client;
  ASSERT_TRUE(client.Connect(server.path(), {"RecClass", "RecTitle"}));
  ASSERT_TRUE(client.SendData(1, "12345678", 8, 1000));
  ASSERT_TRUE(client.Send(MakeMessage({"{4695579F}", 3, -4}), 1000));
  // The join is reported before the data and the message the client sent after connecting.
  std::vector<Recorder::Item> items = handler.WaitFor(3);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].what, "joined RecClass/RecTitle");
  EXPECT_EQ(items[1].what, "data 1 8");
  EXPECT_EQ(items[2].what, "message {4695579F} 3 -4");

  PeerId peer = server.FindPeer("RecClass", "RecTitle");
  EXPECT_EQ(peer, items[0].peer);
  // An empty class name matches any class.
  EXPECT_EQ(server.FindPeer("", "RecTitle"), peer) << "a lookup by title alone";
  EXPECT_EQ(server.FindPeer("Other", "RecTitle"), kNoPeer);
  EXPECT_EQ(server.FindPeer("RecClass", "Other"), kNoPeer);

  // The program answers on the same connection.
  ASSERT_TRUE(server.SendData(peer, 10, "style", 5, 1500));
  ASSERT_TRUE(server.SendMessage(peer, {"{CMD}", 6, 200}, 1500));
  pollfd in{client.fd(), POLLIN, 0};
  Block received;
  std::vector<std::string> got;
  // Stops after two results or when no record becomes readable within 3 seconds; a Receive that
  // gives no block is skipped.
  while (got.size() < 2 && poll(&in, 1, 3000) == 1) {
    if (client.Receive(&received) != Client::ReceiveResult::kBlock) continue;
    if (received.kind == BlockKind::kData) {
      got.push_back("data " + std::to_string(received.type) +
                    std::string(received.payload.begin(), received.payload.end()));
    } else {
      Message m;
      ASSERT_TRUE(DecodeMessage(received.payload, &m));
      got.push_back(m.name + std::to_string(m.wParam) + "/" + std::to_string(m.lParam));
    }
  }
  EXPECT_EQ(got, (std::vector<std::string>{"data 10style", "{CMD}6/200"}));

  client.Close();
  items = handler.WaitFor(4);
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[3].what, "left");
  EXPECT_EQ(server.FindPeer("RecClass", "RecTitle"), kNoPeer);
  // After the peer leaves, its id no longer reaches anyone.
  EXPECT_FALSE(server.SendData(peer, 10, "x", 1, 100)) << "a gone peer cannot be sent to";
}

TEST_F(IpcServerTest, MalformedAndOversizedBlocksAreDroppedAndTheConnectionGoesOn) {
  LogCapture log;
  // The raw socket sends no hello, so no join is recorded and the first item expected is the data
  // block itself.
  int raw = ConnectRecordSocket(server.path());
  ASSERT_GE(raw, 0);
  std::vector<uint8_t> garbage = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', 1, 2, 3, 4, 5};
  std::vector<uint8_t> lying = Bytes(MakeData(1, "abcd", 4));
  // The size field says 3 while four payload bytes follow.
  PutU32(&lying, kOffsetSize, 3);
  std::vector<uint8_t> oversized = Bytes(MakeData(1, nullptr, 0));
  oversized.resize(kMaxRecord + 1000, 0xAB);
  PutU32(&oversized, kOffsetSize, static_cast<uint32_t>(oversized.size() - kHeaderSize));
  // Raises the send buffer so the oversized record, sent in a single call, fits; the result of
  // setsockopt is not checked.
  int sendBuffer = 4 * 1024 * 1024;
  setsockopt(raw, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
  std::vector<uint8_t> tiny = {1, 2, 3};
  for (const std::vector<uint8_t>* record : {&garbage, &lying, &oversized, &tiny}) {
    // Each record must go out whole in one send, so the server sees record boundaries exactly as
    // sent here.
    ASSERT_EQ(send(raw, record->data(), record->size(), MSG_NOSIGNAL), static_cast<ssize_t>(record->size()));
  }
  std::vector<uint8_t> good = Bytes(MakeData(2, "ok", 2));
  ASSERT_EQ(send(raw, good.data(), good.size(), MSG_NOSIGNAL), static_cast<ssize_t>(good.size()));

  // The good block after the bad ones arrives, and is all that arrives.
  std::vector<Recorder::Item> items = handler.WaitFor(1);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].what, "data 2 2");
  // Each bad record logs its reason exactly once, and the connection stays open, as the peer count
  // below shows.
  EXPECT_EQ(log.Count("bad magic"), 1u);
  EXPECT_EQ(log.Count("size does not match"), 1u);
  EXPECT_EQ(log.Count("too large"), 1u);
  EXPECT_EQ(log.Count("shorter than a header"), 1u);
  EXPECT_EQ(server.PeerCount(), 1u);
  close(raw);

  // A client sees the same from a misbehaving server end: a block it cannot use is skipped.
  Client client;
  ASSERT_TRUE(client.Connect(server.path(), {"C", "T"}));
  // Two items: the earlier data block and the new client's join.
  ASSERT_EQ(handler.WaitFor(2).size(), 2u);
  PeerId peer = server.FindPeer("C", "T");
  ASSERT_NE(peer, kNoPeer);
  std::vector<uint8_t> toolong(kMaxPayload + 1, 0);
  // A payload over kMaxPayload is refused before anything is written.
  EXPECT_FALSE(server.SendData(peer, 1, toolong.data(), toolong.size(), 100)) << "never sent";
  ASSERT_TRUE(server.SendData(peer, 3, "z", 1, 1000));
  pollfd in{client.fd(), POLLIN, 0};
  // The first readable record is the type-3 block, which shows that nothing of the refused payload
  // was sent.
  ASSERT_EQ(poll(&in, 1, 3000), 1);
  Block block;
  ASSERT_EQ(client.Receive(&block), Client::ReceiveResult::kBlock);
  EXPECT_EQ(block.type, 3u);
}

TEST_F(IpcServerTest, AStaleSocketFileIsReplacedButALiveServerIsNot) {
  Server second(server.path());
  // A second server on the same path must not take over while the first one listens.
  EXPECT_FALSE(second.Start(&handler)) << "the first server still listens";
  EXPECT_TRUE(server.Running());
  server.Stop();
  // Stopping removes the socket file.
  EXPECT_FALSE(access(server.path().c_str(), F_OK) == 0) << "the socket file goes with the server";

  // A crashed run leaves its socket file behind.
  int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
  sockaddr_un address;
  ASSERT_TRUE(FillUnixAddress(server.path(), &address));
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(stale);
  ASSERT_TRUE(second.Start(&handler));
  Client client;
  EXPECT_TRUE(client.Connect(second.path(), {"C", "T"}));
}

// Runs fn in a child process under uid/gid 65534 (nobody); returns its exit code.
int RunAsNobody(const std::function<int()>& fn) {
  // The group is dropped before the user, because once the uid is no longer root setgid would
  // fail; 90 reports a failed drop and 99 a child that did not exit normally.
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    // _exit keeps the child from running the test process's exit handlers.
    _exit(fn());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(IpcServerTest, ConnectionsOfAnotherUserAreRefused) {
  // Only root can switch the child to another uid.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
  LogCapture log;
  // Open the folder and the socket to everyone, so that only the credential check stands.
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(server.path().c_str(), 0666), 0);
  std::vector<uint8_t> hello = Bytes(MakeHello({"Foreign", "Peer"}));
  std::vector<uint8_t> data = Bytes(MakeData(1, "evil", 4));
  std::string path = server.path();
  // The child exits with 0 when recv sees end of stream or an error, that is, when the server hung
  // up, and with 2 if it got data.
  int code = RunAsNobody([&] {
    int fd = ConnectRecordSocket(path);
    if (fd < 0) return 1;
    send(fd, hello.data(), hello.size(), MSG_NOSIGNAL);
    send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    // The server hangs up on us without reading.
    char byte;
    return recv(fd, &byte, 1, 0) <= 0 ? 0 : 2;  // end or reset
  });
  EXPECT_EQ(code, 0) << "the foreign peer could connect at the socket level and was hung up on";
  // The server logs the refused uid in this process, where the log is captured.
  EXPECT_TRUE(log.WaitForText("refused a connection from another user (uid 65534"));

  // A same-user block sent afterwards arrives, and nothing of the foreign peer came before it.
  Client client;
  ASSERT_TRUE(client.Connect(server.path(), {"Mine", "Peer"}));
  ASSERT_TRUE(client.SendData(2, "ok", 2, 1000));
  std::vector<Recorder::Item> items = handler.WaitFor(2);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].what, "joined Mine/Peer");
  EXPECT_EQ(items[1].what, "data 2 2");
  // The foreign hello never registered a peer.
  EXPECT_EQ(server.FindPeer("Foreign", "Peer"), kNoPeer);

  // The other way round: a client does not talk to an endpoint another user listens on.
  TempFolder other;
  // Open to all, so that the child running as nobody can bind its socket inside.
  ASSERT_EQ(chmod(other.path().c_str(), 0777), 0);
  std::string otherPath = other / "foreign.ipc";
  int listening[2];
  // The child writes one byte to the pipe once it listens, so the client does not connect before
  // the socket exists.
  ASSERT_EQ(pipe(listening), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(90);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    sockaddr_un address;
    FillUnixAddress(otherPath, &address);
    // A zero umask leaves the socket file writable by everyone, so only the client's owner check
    // can refuse the connection.
    umask(0);
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) _exit(91);
    (void)!write(listening[1], "x", 1);
    int peer = accept(fd, nullptr, nullptr);
    char byte;
    (void)!recv(peer, &byte, 1, 0);  // until the client hangs up
    _exit(0);
  }
  char ready;
  ASSERT_EQ(read(listening[0], &ready, 1), 1);
  Client toForeign;
  // The connection is refused because the listening end belongs to another user, and the reason is
  // logged.
  EXPECT_FALSE(toForeign.Connect(otherPath, {"Mine", "Peer"}));
  EXPECT_TRUE(log.WaitForText("belongs to another user"));
  int status = 0;
  // Waits for the child to exit.
  waitpid(child, &status, 0);
  close(listening[0]);
  close(listening[1]);
}

}  // namespace
}  // namespace plat::ipc
