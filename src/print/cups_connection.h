#pragma once

// A connection of our own to the print scheduler for one request, so that
// requests may come from any thread (libcups keeps its default connection
// per thread), with a short wait and no password prompt: a request the
// scheduler wants a password for fails instead of reading one from a
// terminal the program does not have.

#include <sys/socket.h>

#include <string>

#include "print/cups_api.h"

namespace lumora::print::cups_detail {

class CupsConnection {
 public:
  CupsConnection() {
    if (!cupsApi().loaded) return;
    cupsApi().cupsSetPasswordCB2(
        [](const char*, http_t*, const char*, const char*, void*) -> const char* { return nullptr; }, nullptr);
    m_http = cupsApi().httpConnect2(cupsApi().cupsServer(), cupsApi().ippPort(), nullptr, AF_UNSPEC,
                                    cupsApi().cupsEncryption(), 1, kWaitMs, nullptr);
  }
  ~CupsConnection() {
    if (m_http) cupsApi().httpClose(m_http);
  }
  CupsConnection(const CupsConnection&) = delete;
  CupsConnection& operator=(const CupsConnection&) = delete;

  [[nodiscard]] http_t* http() const { return m_http; }

 private:
  static constexpr int kWaitMs = 3000;
  http_t* m_http = nullptr;
};

// "ipp://localhost/printers/NAME", with the name encoded.
inline std::string printerUri(const std::string& printer) {
  char uri[HTTP_MAX_URI];
  cupsApi().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", cupsApi().ippPort(),
                             "/printers/%s", printer.c_str());
  return uri;
}

// The scheduler's last answer in words.
inline std::string lastError() {
  const char* text = cupsApi().cupsLastErrorString();
  return text != nullptr && *text != '\0' ? std::string(text) : std::string("no answer from the print scheduler");
}

// Whether the last request succeeded.
inline bool lastRequestOk() {
  return cupsApi().cupsLastError() <= IPP_STATUS_OK_CONFLICTING;
}

}  // namespace lumora::print::cups_detail
