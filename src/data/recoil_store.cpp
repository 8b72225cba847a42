/*
 * Reads and writes the recoil pattern files of each gun. Each file is a flat array of 180 macro
 * events, in which bullet b takes events b*6 to b*6+5. The user file is the one read and edited,
 * while the copy in the default folder serves for reset, repair and as a fallback when the user
 * file is damaged. A file must pass IsRecoilDocument before it is edited or imported; reading a
 * single bullet only needs a file that parses.
 */
#include "data/recoil_store.h"

#include "data/json_access.h"
#include "plat/file_util.h"
#include "plat/json_file.h"

namespace data {

namespace {

bool ValidGun(int gun) { return gun >= 0 && gun < kGunCount; }

// A Delay given as a number or as text is accepted either way.
bool IsWellFormedEvent(const Json::Value& event) {
  if (!event.isObject()) return false;
  const Json::Value& delay = Member(event, "Delay");
  return Member(event, "Action").isString() && Member(event, "Button").isNumeric() &&
         Member(event, "Type").isNumeric() && (delay.isNumeric() || delay.isString());
}

// Delays are always written as integers here, never as text.
Json::Value EventJson(bool down, int button, uint32_t delay, int type) {
  return MacroEventToJson(MacroEvent{down, button, type, delay}, /*delayAsText=*/false);
}

// A pattern of 30 bullets without moves.
Json::Value BlankPattern() {
  Json::Value document(Json::objectValue);
  Json::Value& events = document["Events"] = Json::Value(Json::arrayValue);
  for (int b = 0; b < kBulletsPerGun; ++b) {
    for (Json::Value& event : BulletEvents(Bullet{})) events.append(event);
  }
  return document;
}

}  // namespace

std::string RecoilFileName(int gun) { return "ShootData_" + std::to_string(gun) + ".Shoot"; }

bool IsRecoilDocument(const Json::Value& document) {
  const Json::Value& events = Member(document, "Events");
  if (ArraySize(events) != kRecoilEventCount) return false;
  for (const Json::Value& event : events) {
    if (!IsWellFormedEvent(event)) return false;
  }
  return true;
}

// Only events 2 and 3 carry the bullet's values; events 4 and 5 are zero moves in the same
// directions.
std::vector<Json::Value> BulletEvents(const Bullet& b) {
  return {
      EventJson(true, 1, 10, kEventMouseButton),       // press the left button
      EventJson(false, 1, 0, kEventMouseButton),       // release it
      EventJson(b.xDown, b.x, 5, kEventMoveX),         // horizontal move
      EventJson(b.yDown, b.y, b.delay, kEventMoveY),   // vertical move, then wait
      EventJson(b.xDown, 0, 0, kEventMoveX),
      EventJson(b.yDown, 0, 0, kEventMoveY),
  };
}

RecoilStore::RecoilStore(std::string userFolder, std::string defaultFolder)
    : user_folder_(std::move(userFolder)), default_folder_(std::move(defaultFolder)) {}

std::string RecoilStore::UserPath(int gun) const {
  return JoinPath(user_folder_, RecoilFileName(gun));
}

std::string RecoilStore::DefaultPath(int gun) const {
  return JoinPath(default_folder_, RecoilFileName(gun));
}

std::optional<Bullet> RecoilStore::ReadBullet(int gun, int bullet) const {
  if (!ValidGun(gun) || bullet < 0 || bullet >= kBulletsPerGun) return std::nullopt;
  Json::Value document = plat::ReadJsonFile(UserPath(gun), kMaxRecoilFileBytes);
  if (document.isNull()) return std::nullopt;
  const Json::Value& events = Member(document, "Events");
  // The horizontal and vertical moves sit at offsets 2 and 3 within the bullet, so bullet 4 reads
  // events 26 and 27.
  MacroEvent x = ParseMacroEvent(Element(events, bullet * kEventsPerBullet + 2));
  MacroEvent y = ParseMacroEvent(Element(events, bullet * kEventsPerBullet + 3));
  return Bullet{x.down, x.button, y.down, y.button, y.delay};
}

bool RecoilStore::WriteBullet(int gun, int bullet, const Bullet& value) {
  if (!ValidGun(gun) || bullet < 0 || bullet >= kBulletsPerGun) return false;
  Json::Value document = plat::ReadJsonFile(UserPath(gun), kMaxRecoilFileBytes);
  // An invalid user file is kept aside before it is replaced, so the edit starts from the default
  // pattern, or from a blank pattern when the default is also invalid.
  if (!IsRecoilDocument(document)) {
    KeepAside(UserPath(gun));
    document = plat::ReadJsonFile(DefaultPath(gun), kMaxRecoilFileBytes);
    if (!IsRecoilDocument(document)) document = BlankPattern();
  }
  Json::Value& events = document["Events"];
  std::vector<Json::Value> replacement = BulletEvents(value);
  // Only the six slots of this bullet are overwritten; the other 174 events stay as they were
  // read.
  for (int i = 0; i < kEventsPerBullet; ++i) {
    events[static_cast<Json::ArrayIndex>(bullet * kEventsPerBullet + i)] =
        replacement[static_cast<size_t>(i)];
  }
  return plat::WriteJsonFile(document, UserPath(gun));
}

bool RecoilStore::ResetGun(int gun) {
  if (!ValidGun(gun)) return false;
  return CopyFileAtomic(DefaultPath(gun), UserPath(gun), kMaxRecoilFileBytes);
}

int RecoilStore::EnsureFiles() {
  int copied = 0;
  for (int gun = 0; gun < kGunCount; ++gun) {
    // A user file that parses is left alone even when it is not a valid pattern; only null results
    // are repaired.
    if (!plat::ReadJsonFile(UserPath(gun), kMaxRecoilFileBytes).isNull()) continue;
    KeepAside(UserPath(gun));
    if (CopyFileAtomic(DefaultPath(gun), UserPath(gun), kMaxRecoilFileBytes)) ++copied;
  }
  return copied;
}

bool RecoilStore::ImportGun(int gun, const std::string& source) {
  if (!ValidGun(gun)) return false;
  std::optional<std::string> bytes = plat::ReadWholeFile(source, kMaxRecoilFileBytes);
  if (!bytes || !IsRecoilDocument(plat::ParseJson(*bytes))) return false;
  // The source bytes are written unchanged once they parse as a valid pattern, rather than being
  // serialized again.
  return plat::WriteFileAtomic(UserPath(gun), *bytes);
}

bool RecoilStore::ExportGun(int gun, const std::string& target) const {
  if (!ValidGun(gun)) return false;
  return CopyFileAtomic(UserPath(gun), target, kMaxRecoilFileBytes);
}

std::optional<std::vector<MacroEvent>> RecoilStore::LoadGunEvents(int gun) const {
  if (!ValidGun(gun)) return std::nullopt;
  return ParseMacroEvents(plat::ReadJsonFile(UserPath(gun), kMaxRecoilFileBytes), false,
                          kRecoilEventCount);
}

}  // namespace data
