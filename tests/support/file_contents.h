#pragma once

// Whole files written and read back as bytes, for tests about files.

#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lumora::test_support {

inline void writeFile(const std::filesystem::path& file, const std::string& content) {
  std::ofstream(file, std::ios::binary) << content;
}

inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Sets the access and modification times; false when it cannot.
inline bool setFileTime(const std::filesystem::path& file, std::time_t when) {
  const utimbuf times{when, when};
  return ::utime(file.c_str(), &times) == 0;
}

}  // namespace lumora::test_support
