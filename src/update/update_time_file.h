// "updatetime.config": the date of the last update check, kept in the user data folder as
// {"updatelasttime": {"value": "Y-M-D"}}.
#pragma once

#include <optional>
#include <string>

namespace update {

inline constexpr char kUpdateTimeFileName[] = "updatetime.config";

class UpdateTimeFile {
 public:
  // The file in plat::UserDataRoot(); another folder may be given for tests.
  UpdateTimeFile();
  explicit UpdateTimeFile(std::string folder);

  const std::string& Path() const { return path_; }

  // The stored date text; nothing when the file, the member or its text is missing.
  std::optional<std::string> Read() const;
  // Replaces the whole file by the one member holding `date`.
  bool Write(const std::string& date) const;
  // The stored date; when there is none, `today` is written first and returned.
  std::string ReadOrSeed(const std::string& today) const;

 private:
  std::string path_;
};

// "%d-%d-%d" of year, month and day (no leading zeros: 2024-7-29).
std::string DateText(int year, int month, int day);
// Today's local date in that form.
std::string TodayText();

}  // namespace update
