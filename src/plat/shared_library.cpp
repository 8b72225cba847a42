/*
 * Wraps dlopen, dlsym and dlclose. Open first closes any earlier library, binds every symbol at
 * load and keeps them out of the global scope. On failure it records dlerror's text, and Symbol
 * gives null while nothing is open.
 */
#include "plat/shared_library.h"

#include <dlfcn.h>

namespace plat {

SharedLibrary::~SharedLibrary() { Close(); }

bool SharedLibrary::Open(const std::string& path) {
  Close();
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* error = dlerror();
    error_ = error ? error : "dlopen failed";
    return false;
  }
  error_.clear();
  return true;
}

void SharedLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

void* SharedLibrary::Symbol(const char* name) const {
  if (!handle_) return nullptr;
  return dlsym(handle_, name);
}

}  // namespace plat
