// The profile list of one device ("ProfileList.ini", a JSON document despite its name) and the
// profile files it names (folder + profileUUID + ".Json").
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

#include "data/store_util.h"

namespace data {

inline constexpr char kProfileListFileName[] = "ProfileList.ini";
inline constexpr char kProfileFileSuffix[] = ".Json";
inline constexpr int kMaxProfiles = 50;
// Device kind of the headset: its reset keeps the custom equalizer curves.
inline constexpr int kDeviceKindHeadset = 7;

class ProfileList {
 public:
  // folder: the device's user data folder; templatePath: the device's default file;
  // deviceKind: the device type (7 for the headset).
  ProfileList(std::string folder, std::string templatePath, int deviceKind = 0);

  // Reads the list file. A missing, unreadable (kept aside) or empty list is made again from the
  // profile files in the folder, in the order they were made; with none there, it gets one
  // profile "profile1" made from the template. Returns the number of profiles.
  int LoadList();
  // Re-reads the list file and returns the number of profiles.
  int Count();
  // Path of profile i's file; empty for a position outside the list or an entry whose UUID is
  // not a plain file name.
  std::string PathOf(int i) const;
  std::string NameOf(int i) const;
  std::string UuidOf(int i) const;
  std::vector<std::string> Names() const;
  // The selected position, limited to the list.
  int Selected() const;

  // Each operation below writes the list file (and profile files) at once.
  bool Select(int i);
  // New profile "profile" + n from the template, selected. The new position, or -1 at 50.
  int Add();
  // A copy of profile i named name + " copy" (repeated while taken). The new position or -1.
  int Copy(int i);
  // Refused for the last profile. Selects i - 1 (0 when i is 0).
  bool Delete(int i);
  RenameResult Rename(int i, const std::string& name);
  // Adds the profile file at path under the file's base name ("x", "x(1)", "x(1)(2)" ...). The
  // new position, or -1 when the file is not a profile of this device kind (CheckProfileFile)
  // or the list is full.
  int Import(const std::string& path);
  bool Export(int i, const std::string& path) const;
  // Profile i's file becomes the template again (same name and UUID; the headset keeps its
  // custom equalizer curves).
  bool Reset(int i);

  const std::string& folder() const { return folder_; }
  std::string ListPath() const;

 private:
  const Json::Value& Entries() const;
  // Appends an entry for every readable profile file of the folder; the entry count.
  int RecoverEntries();
  bool NameTaken(const std::string& name, int except = -1) const;
  bool UuidTaken(const std::string& uuid) const;
  std::string NewUuid() const;
  int AppendEntry(const std::string& name, const std::string& uuid);
  bool WriteList();
  bool WriteProfileFile(Json::Value document, const std::string& name, const std::string& uuid);
  Json::Value ReadTemplate() const;

  std::string folder_;
  std::string template_path_;
  int device_kind_;
  Json::Value list_;
};

// True when a document is a usable profile: an object with "profilename" and "profileUUID" and a
// "Device" array whose first element is an object.
bool IsProfileDocument(const Json::Value& document);

}  // namespace data
