#pragma once

// The print scheduler's client library, opened on first use: a program that
// never asks the scheduler anything (most lumora-cli commands) does not
// load it, and the two dozen libraries it brings, at every start.

#include <cups/cups.h>
#include <cups/pwg.h>

namespace lumora::print::cups_detail {

struct CupsApi {
  // False when the library (or one of these functions) cannot be had:
  // every request then fails as if the scheduler did not answer.
  bool loaded = false;
  decltype(&::ippFindAttribute) ippFindAttribute = nullptr;
  decltype(&::ippDelete) ippDelete = nullptr;
  decltype(&::ippAddString) ippAddString = nullptr;
  decltype(&::cupsLastError) cupsLastError = nullptr;
  decltype(&::ippNewRequest) ippNewRequest = nullptr;
  decltype(&::cupsDoRequest) cupsDoRequest = nullptr;
  decltype(&::ippPort) ippPort = nullptr;
  decltype(&::ippGetString) ippGetString = nullptr;
  decltype(&::ippGetInteger) ippGetInteger = nullptr;
  decltype(&::ippGetCount) ippGetCount = nullptr;
  decltype(&::ippGetCollection) ippGetCollection = nullptr;
  decltype(&::ippGetBoolean) ippGetBoolean = nullptr;
  decltype(&::ippAddStrings) ippAddStrings = nullptr;
  decltype(&::ippAddInteger) ippAddInteger = nullptr;
  decltype(&::httpConnect2) httpConnect2 = nullptr;
  decltype(&::httpClose) httpClose = nullptr;
  decltype(&::httpAssembleURIf) httpAssembleURIf = nullptr;
  decltype(&::cupsUser) cupsUser = nullptr;
  decltype(&::cupsSetPasswordCB2) cupsSetPasswordCB2 = nullptr;
  decltype(&::cupsServer) cupsServer = nullptr;
  decltype(&::cupsLastErrorString) cupsLastErrorString = nullptr;
  decltype(&::cupsGetJobs2) cupsGetJobs2 = nullptr;
  decltype(&::cupsGetFd) cupsGetFd = nullptr;
  decltype(&::cupsFreeJobs) cupsFreeJobs = nullptr;
  decltype(&::cupsEncryption) cupsEncryption = nullptr;
  decltype(&::pwgMediaForSize) pwgMediaForSize = nullptr;
};

// The library's functions, loaded once for the whole program.
[[nodiscard]] const CupsApi& cupsApi();

}  // namespace lumora::print::cups_detail
