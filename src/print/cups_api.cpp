/*
 * Opens the scheduler's client library at run time and resolves every function of CupsApi by name.
 * cupsApi keeps the result in a function-local static, so loading happens once, on the first call,
 * under the language's thread-safe static initialization. loaded is true only when the library
 * opened and every symbol was found; callers must check it before calling any pointer.
 */
#include "print/cups_api.h"

#include <dlfcn.h>

#include <type_traits>

namespace lumora::print::cups_detail {

namespace {

CupsApi loadCupsApi() {
  CupsApi api;
  // RTLD_NOW resolves the library's own symbols at open, so a broken install fails here rather
  // than at a later call. RTLD_LOCAL keeps its symbols private. On failure, every pointer stays
  // null.
  void* library = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return api;
  bool complete = true;
  // Each result is cast to the member's own pointer type. A missing symbol clears complete, but
  // the remaining names are still looked up.
  const auto load = [&](auto& function, const char* name) {
    function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    complete = complete && function != nullptr;
  };
  load(api.ippFindAttribute, "ippFindAttribute");
  load(api.ippDelete, "ippDelete");
  load(api.ippAddString, "ippAddString");
  load(api.cupsLastError, "cupsLastError");
  load(api.ippNewRequest, "ippNewRequest");
  load(api.cupsDoRequest, "cupsDoRequest");
  load(api.ippPort, "ippPort");
  load(api.ippGetString, "ippGetString");
  load(api.ippGetInteger, "ippGetInteger");
  load(api.ippGetCount, "ippGetCount");
  load(api.ippGetCollection, "ippGetCollection");
  load(api.ippGetBoolean, "ippGetBoolean");
  load(api.ippAddStrings, "ippAddStrings");
  load(api.ippAddInteger, "ippAddInteger");
  load(api.httpConnect2, "httpConnect2");
  load(api.httpClose, "httpClose");
  load(api.httpAssembleURIf, "httpAssembleURIf");
  load(api.cupsUser, "cupsUser");
  load(api.cupsSetPasswordCB2, "cupsSetPasswordCB2");
  load(api.cupsServer, "cupsServer");
  load(api.cupsLastErrorString, "cupsLastErrorString");
  load(api.cupsGetJobs2, "cupsGetJobs2");
  load(api.cupsGetFd, "cupsGetFd");
  load(api.cupsFreeJobs, "cupsFreeJobs");
  load(api.cupsEncryption, "cupsEncryption");
  load(api.pwgMediaForSize, "pwgMediaForSize");
  // The library stays open for the program's life: its functions are kept.
  api.loaded = complete;
  return api;
}

}  // namespace

const CupsApi& cupsApi() {
  static const CupsApi api = loadCupsApi();
  return api;
}

}  // namespace lumora::print::cups_detail
