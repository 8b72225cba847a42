// Recoil patterns of the mouse: one file per gun ("ShootData_" + g + ".Shoot") in the mouse's
// user data folder, with a default copy of each in the program's DefaultData folder. A file holds
// 180 events in the macro event format: 30 bullets of six events each.
#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <vector>

#include "data/macro_store.h"

namespace data {

inline constexpr int kGunCount = 4;
inline constexpr int kBulletsPerGun = 30;
inline constexpr int kEventsPerBullet = 6;
inline constexpr int kRecoilEventCount = kBulletsPerGun * kEventsPerBullet;  // 180
// Recoil files larger than this are not read.
inline constexpr size_t kMaxRecoilFileBytes = 256u << 10;

// One bullet: a horizontal and a vertical move and the pause after it.
struct Bullet {
  bool xDown = false;  // "down" = to the left, else to the right
  int x = 0;
  bool yDown = false;  // "down" = upwards, else downwards
  int y = 0;
  uint32_t delay = 0;  // milliseconds
  bool operator==(const Bullet&) const = default;
};

// "ShootData_" + gun + ".Shoot".
std::string RecoilFileName(int gun);
// True for a document of exactly 180 well-formed events (objects whose "Action" is a string,
// "Button" and "Type" numbers and "Delay" a number or decimal text).
bool IsRecoilDocument(const Json::Value& document);
// The six events of a bullet, with the delays written as integers.
std::vector<Json::Value> BulletEvents(const Bullet& bullet);

class RecoilStore {
 public:
  RecoilStore(std::string userFolder, std::string defaultFolder);

  std::string UserPath(int gun) const;
  std::string DefaultPath(int gun) const;

  // Bullet b of gun g from the user file; nothing for a gun or bullet out of range or a file
  // that cannot be read. A direction other than "down" reads as "up".
  std::optional<Bullet> ReadBullet(int gun, int bullet) const;
  // Rewrites the six events of one bullet; the other bullets stay as they are. A user file that
  // is not a valid pattern is first replaced by the default pattern.
  bool WriteBullet(int gun, int bullet, const Bullet& value);
  // Copies the default file over the user file.
  bool ResetGun(int gun);
  // Copies the default file for each gun whose user file is missing, empty or unparsable.
  // Returns the number of files copied.
  int EnsureFiles();
  // Copies a pattern file over the user file of gun g; refused (nothing changes) unless the
  // source holds 180 well-formed events.
  bool ImportGun(int gun, const std::string& source);
  bool ExportGun(int gun, const std::string& target) const;
  // All events of gun g (for the recoil block sent to the mouse).
  std::optional<std::vector<MacroEvent>> LoadGunEvents(int gun) const;

 private:
  std::string user_folder_;
  std::string default_folder_;
};

}  // namespace data
