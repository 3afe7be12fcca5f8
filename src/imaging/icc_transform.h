#pragma once

// What the colour engine (LittleCMS) can do with a profile, asked before a
// profile is used, and the conversion of a CMYK JPEG's samples to sRGB.
//
// The engine opens profiles whose tables contradict their header (an "RGB"
// profile holding CMYK tables), links, and files cut short; some of those
// build a transform that reads through a null pointer when it runs. So a
// profile serves only after checkProfile has built, and run on a few
// colours, every transform its role will ask for, with no complaint from
// the engine. The checks are thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/icc_profile.h"
#include "imaging/image.h"

namespace lumora::imaging {

enum class ProfileRole {
  RgbPhoto,   // an RGB photo's own: its colours to sRGB, a monitor or a printer
  CmykPhoto,  // a CMYK JPEG's own: its colours to sRGB
  Monitor,    // the screen's: pictures to it, and the soft proof onto it
  Printer,    // an RGB printer's: pictures to it in either intent, and the soft proof with gamut marks
};

// Why `profile` cannot serve in `role`, in words that follow "cannot be
// used: " ("it is a device link, not the profile of a device"); std::nullopt
// when it can. Never throws and never crashes on any bytes.
[[nodiscard]] std::optional<std::string> profileProblem(const IccProfile& profile, ProfileRole role);

// Whether an RGB photo's profile gives the colours of sRGB within two
// levels, so pictures carrying it need no conversion. False for a profile
// profileProblem refuses as an RgbPhoto's.
[[nodiscard]] bool describesSrgb(const IccProfile& profile);

// A CMYK JPEG's decoded samples (4 bytes a pixel in C, M, Y, K order,
// `stride` bytes a row, the picture's size) written into `picture` in sRGB.
// `inverted`: 0 stands for full ink, as a JPEG with an Adobe marker stores
// CMYK. Through `profile` where it serves as a CMYK photo's (perceptual
// intent, as the engine's own JPEG converter does); else each ink takes its
// share of the light away, and black takes it from all three.
void cmykToSrgb(const uint8_t* cmyk, size_t stride, bool inverted, const std::optional<IccProfile>& profile,
                Image& picture);

}  // namespace lumora::imaging
