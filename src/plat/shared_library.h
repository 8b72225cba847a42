// A shared library loaded at run time, with its exports looked up by name.
#pragma once

#include <string>

namespace plat {

class SharedLibrary {
 public:
  SharedLibrary() = default;
  ~SharedLibrary();
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return handle_ != nullptr; }
  void* Symbol(const char* name) const;
  template <typename Fn>
  Fn Function(const char* name) const {
    return reinterpret_cast<Fn>(Symbol(name));
  }
  const std::string& LastError() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace plat
