// Any bytes as "lumora.ini": reading never fails, and what it reads writes
// back as 81 lines that read to the same values.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "persist/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::persist;
  const SettingsRead read = parseSettings(std::string(reinterpret_cast<const char*>(data), size), "/start/");
  const std::vector<std::string> lines = settingsLines(read.settings);
  if (lines.size() != kSettingsLineCount) std::abort();
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  const SettingsRead again = parseSettings(content, "/start/");
  if (settingsLines(again.settings) != lines) std::abort();
  return 0;
}
