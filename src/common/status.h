#pragma once

#include <string>
#include <utility>

namespace lumora {

// Outcome of an operation that may be refused: empty message means success.
// The message is written for the user and names what was refused and why.
class Status {
 public:
  Status() = default;
  [[nodiscard]] static Status failure(std::string message) { return Status(std::move(message)); }

  [[nodiscard]] bool ok() const { return m_message.empty(); }
  [[nodiscard]] const std::string& message() const { return m_message; }

 private:
  explicit Status(std::string message) : m_message(std::move(message)) {
    if (m_message.empty()) m_message = "Operation failed.";
  }
  std::string m_message;
};

}  // namespace lumora
