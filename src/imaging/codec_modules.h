#pragma once

// The codec's modules: the libraries behind the less common file types
// (GraphicsMagick and libtiff; libheif with the video codecs it brings;
// libraw) live in private modules of the package that the codec opens on
// the first file that needs one. Loading them all would cost every start
// more than a JPEG thumbnail takes to make.

#include <string>

namespace lumora::imaging {

// A module's codec object, made by its one entry point, or why there is
// none. The object lives as long as the process.
template <typename Codec>
struct CodecModule {
  Codec* codec = nullptr;
  std::string error;
};

// Opens `fileName` (installed: from the package's module folder beside the
// programs; in the build tree: from where it was built), never to close
// it, and finds its entry point `entryName`; nullptr with `error` naming
// what failed.
[[nodiscard]] void* openCodecModule(const char* fileName, const char* entryName, std::string& error);

// The codec the module's entry point, a function of no arguments, makes.
template <typename Codec>
[[nodiscard]] CodecModule<Codec> openCodecModuleOf(const char* fileName, const char* entryName) {
  CodecModule<Codec> module;
  if (void* entry = openCodecModule(fileName, entryName, module.error)) {
    module.codec = reinterpret_cast<Codec* (*)()>(entry)();
    if (module.codec == nullptr) module.error = std::string(fileName) + ": no codec in the module";
  }
  return module;
}

// The message of a file whose module is missing.
[[nodiscard]] std::string missingModuleMessage(const std::string& error);

}  // namespace lumora::imaging
