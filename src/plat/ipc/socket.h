// UNIX-socket helpers shared by the ipc server and client (and the single-instance socket).
#pragma once

#include <sys/types.h>
#include <sys/un.h>

#include <cstdint>
#include <string>
#include <vector>

namespace plat::ipc {

// Fills a sockaddr_un for path; false when the path does not fit.
bool FillUnixAddress(const std::string& path, sockaddr_un* address);

// A connected SOCK_SEQPACKET socket to path (close-on-exec), or -1.
int ConnectRecordSocket(const std::string& path);
// The user id of the process at the other end of a connected UNIX socket (SO_PEERCRED).
bool PeerCredentials(int fd, uid_t* uid, pid_t* pid);

enum class RecordResult { kRecord, kNothing, kOversize, kClosed, kFailed };
// Reads one record without blocking into *record (resized to its length). A record longer than
// kMaxRecord is consumed and reported as kOversize with its true length in *oversizeLength.
RecordResult ReceiveRecord(int fd, std::vector<uint8_t>* record, size_t* oversizeLength);
// Sends one record, waiting up to timeoutMs for room in the socket's buffer.
bool SendRecord(int fd, const std::vector<uint8_t>& record, uint32_t timeoutMs);

}  // namespace plat::ipc
