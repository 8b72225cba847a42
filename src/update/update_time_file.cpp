/*
 * Keeps the date of the last update check in one JSON file whose path is fixed at construction,
 * either in the user data root or in a given folder. Read returns the nested string or nothing,
 * Write replaces the whole file, and ReadOrSeed joins them so that the first call stores the
 * caller's date and returns it.
 */
#include "update/update_time_file.h"

#include <cstdio>
#include <ctime>

#include "plat/json_file.h"
#include "plat/paths.h"

namespace update {

namespace {

constexpr char kLastTimeKey[] = "updatelasttime";
constexpr char kValueKey[] = "value";

std::string JoinFolder(std::string folder) {
  // Adds a slash only when it is missing, so "d" and "d/" give the same path; an empty folder
  // leaves the bare file name.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  return folder + kUpdateTimeFileName;
}

}  // namespace

UpdateTimeFile::UpdateTimeFile() : path_(JoinFolder(plat::UserDataRoot())) {}

UpdateTimeFile::UpdateTimeFile(std::string folder) : path_(JoinFolder(std::move(folder))) {}

std::optional<std::string> UpdateTimeFile::Read() const {
  Json::Value root = plat::ReadJsonFile(path_);
  const Json::Value& value = plat::JsonMember(plat::JsonMember(root, kLastTimeKey), kValueKey);
  if (!value.isString()) return std::nullopt;
  return value.asString();
}

bool UpdateTimeFile::Write(const std::string& date) const {
  Json::Value root(Json::objectValue);
  root[kLastTimeKey][kValueKey] = date;
  return plat::WriteJsonFile(root, path_);
}

std::string UpdateTimeFile::ReadOrSeed(const std::string& today) const {
  if (std::optional<std::string> stored = Read()) return *stored;
  // A failed write is ignored: today is still returned, and the next call tries to seed again.
  Write(today);
  return today;
}

std::string DateText(int year, int month, int day) {
  char text[48];
  std::snprintf(text, sizeof(text), "%d-%d-%d", year, month, day);
  return text;
}

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 29 July 2024 gives 124 and 6 here and
  // "2024-7-29" as text.
  return DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace update
