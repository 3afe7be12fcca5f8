#include "imaging/codec_modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace lumora::imaging {

namespace fs = std::filesystem;

namespace {

// Installed, the modules are private libraries of the package
// (<prefix>/lib/<triplet>/lumora/ on Debian), found from the program's own
// folder so that an installation anywhere finds its own modules.
fs::path installedModuleFolder() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
#ifdef LUMORA_MODULE_DIR_FROM_PROGRAMS
  return (program.parent_path() / LUMORA_MODULE_DIR_FROM_PROGRAMS).lexically_normal();
#else
  return program.parent_path();
#endif
}

std::vector<fs::path> moduleCandidates(const char* fileName) {
  std::vector<fs::path> candidates;
  if (const fs::path installed = installedModuleFolder(); !installed.empty()) {
    candidates.push_back(installed / fileName);
  }
#ifdef LUMORA_MODULE_BUILD_DIR
  // In the build tree, programs and tests sit in folders of their own.
  candidates.push_back(fs::path(LUMORA_MODULE_BUILD_DIR) / fileName);
#endif
  return candidates;
}

}  // namespace

void* openCodecModule(const char* fileName, const char* entryName, std::string& error) {
  for (const fs::path& candidate : moduleCandidates(fileName)) {
    std::error_code missing;
    if (!fs::exists(candidate, missing)) continue;
    // Never closed: the codec it makes lives as long as the process.
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* why = ::dlerror();
      error = why != nullptr ? why : candidate.string();
      continue;
    }
    if (void* entry = ::dlsym(handle, entryName)) return entry;
    error = candidate.string() + ": no codec in the module";
  }
  if (error.empty()) {
    const fs::path installed = installedModuleFolder();
    error =
        std::string(fileName) + " was not found" + (installed.empty() ? std::string() : " in " + installed.string());
  }
  return nullptr;
}

std::string missingModuleMessage(const std::string& error) {
  return "the codec for this file type cannot be loaded (" + error + ")";
}

}  // namespace lumora::imaging
