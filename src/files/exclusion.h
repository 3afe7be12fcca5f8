#pragma once

// Which files the file panel leaves out because they cannot be shown.

#include <filesystem>
#include <string>
#include <string_view>

#include "imaging/image_codec.h"

namespace lumora::files {

enum class ExclusionReason {
  None,
  CannotOpen,     // cannot be opened for reading
  ZeroLength,     // 0 bytes
  CmykJpeg,       // a CMYK encoded JPEG
  TwelveBitJpeg,  // a JPEG of 12 bits per sample, which the decoders cannot read
  NoPixels,       // reports a width or height of zero
  TiffAlpha,      // a TIFF with a mask or alpha channel (ExtraSamples)
  TiffMask,       // a TIFF whose first image is a transparency mask (NewSubfileType bit 2)
};

// Why `file` is excluded, or None when the panel shows it.
[[nodiscard]] ExclusionReason exclusionReason(const std::filesystem::path& file, imaging::ImageCodec& codec);

// A short English phrase for the reason ("a CMYK encoded JPEG image").
[[nodiscard]] std::string_view exclusionReasonText(ExclusionReason reason);

// The notice shown after `count` files were excluded from a listing.
[[nodiscard]] std::string exclusionMessage(int count);

}  // namespace lumora::files
