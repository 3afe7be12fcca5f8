#pragma once

// Owning handles for LittleCMS profiles and transforms, so every path out
// of a function closes what it opened.

#include <lcms2.h>

#include <memory>

namespace lumora::imaging {

struct ProfileCloser {
  void operator()(void* profile) const {
    if (profile != nullptr) cmsCloseProfile(profile);
  }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const {
    if (transform != nullptr) cmsDeleteTransform(transform);
  }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

}  // namespace lumora::imaging
