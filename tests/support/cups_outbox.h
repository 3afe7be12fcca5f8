#pragma once

// The folder where the test print queue (cups-pdf) writes each job as a PDF
// file, and the wait for the next job to land there.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace lumora::test_support {

// Whether this run must print through the test queue: CI sets
// LUMORA_REQUIRE_CUPS=1 where it has started CUPS, and there a missing
// queue or a job that never lands fails the test instead of skipping it.
inline bool cupsRequired() {
  const char* required = std::getenv("LUMORA_REQUIRE_CUPS");
  return required != nullptr && std::string(required) == "1";
}

class CupsOutbox {
 public:
  // Remembers the newest job the folder holds now.
  explicit CupsOutbox(std::filesystem::path folder)
      : m_folder(std::move(folder)), m_before(newest([](const std::string&) { return true; }).second) {}

  // The PDF written after the start (a new file, or one the queue wrote
  // again under the same job title); std::nullopt after about 20 s. `idle`
  // runs between looks (events, a sleep).
  // Only files whose name `ours` accepts count: tests printing at the same
  // time tell their jobs apart by name.
  template <typename Idle, typename Ours>
  std::optional<std::filesystem::path> waitForNewJob(Idle idle, Ours ours) const {
    for (int wait = 0; wait < 100; ++wait) {
      idle();
      const auto [file, written] = newest(ours);
      if (file.empty() || written <= m_before) continue;
      // Let the queue finish writing.
      ::usleep(500000);
      return file;
    }
    return std::nullopt;
  }

  [[nodiscard]] const std::filesystem::path& folder() const { return m_folder; }

 private:
  template <typename Ours>
  [[nodiscard]] std::pair<std::filesystem::path, std::filesystem::file_time_type> newest(Ours ours) const {
    std::pair<std::filesystem::path, std::filesystem::file_time_type> found{{}, std::filesystem::file_time_type::min()};
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder, error)) {
      if (!ours(entry.path().filename().string())) continue;
      std::error_code timeError;
      const auto written = entry.last_write_time(timeError);
      if (!timeError && written > found.second) found = {entry.path(), written};
    }
    return found;
  }

  std::filesystem::path m_folder;
  std::filesystem::file_time_type m_before;
};

}  // namespace lumora::test_support
