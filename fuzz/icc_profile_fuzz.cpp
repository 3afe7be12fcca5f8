// Any bytes as the head of a JPEG, TIFF or PNG file: the embedded profile is
// found or not, never read out of bounds; a profile found is at least an
// ICC header long and holds its own size; a JPEG given a profile gives it
// back whole. The same bytes as a profile (its size and signature mended,
// so the colour engine reads on) go through the check of every role, and
// where the check passes, through the transforms that role builds: nothing
// the check lets pass may crash when used.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "imaging/icc_profile.h"
#include "imaging/icc_transform.h"
#include "print/colour_management.h"

namespace {

void checkFound(const std::optional<lumora::imaging::IccProfile>& profile) {
  if (!profile) return;
  if (profile->size() < 128) std::abort();
  const uint32_t declared = (uint32_t{(*profile)[0]} << 24) | (uint32_t{(*profile)[1]} << 16) |
                            (uint32_t{(*profile)[2]} << 8) | (*profile)[3];
  if (declared != profile->size()) std::abort();
}

// A picture with every corner of the colour cube.
lumora::imaging::Image cornerPicture() {
  lumora::imaging::Image picture(8, 1);
  for (int32_t x = 0; x < 8; ++x) {
    picture.setPixel(x, 0,
                     {static_cast<uint8_t>(x & 1 ? 255 : 0), static_cast<uint8_t>(x & 2 ? 255 : 0),
                      static_cast<uint8_t>(x & 4 ? 255 : 0)});
  }
  return picture;
}

void checkAsProfile(const lumora::imaging::IccProfile& profile) {
  using namespace lumora::imaging;
  // As a photo's own: converted to sRGB, and shown on screen.
  if (!profileProblem(profile, ProfileRole::RgbPhoto)) {
    (void)describesSrgb(profile);
    Image picture = cornerPicture();
    (void)lumora::print::toPrintColours(picture, profile, nullptr);
    lumora::print::DisplayColour().toScreen(picture, profile);
  }
  // As a CMYK JPEG's, inverted and not.
  if (!profileProblem(profile, ProfileRole::CmykPhoto)) {
    uint8_t inks[16 * 4];
    for (size_t i = 0; i < sizeof inks; ++i) inks[i] = static_cast<uint8_t>(i * 17);
    Image picture(16, 1);
    cmykToSrgb(inks, sizeof inks, true, profile, picture);
    cmykToSrgb(inks, sizeof inks, false, profile, picture);
  }
  // As the screen's.
  if (!profileProblem(profile, ProfileRole::Monitor)) {
    Image picture = cornerPicture();
    lumora::print::DisplayColour(profile).toScreen(picture, std::nullopt);
  }
  // As a printer's: chosen through its file, then printed to and proofed
  // with gamut marks, where the crash once was.
  if (!profileProblem(profile, ProfileRole::Printer)) {
    struct Scratch {
      std::filesystem::path file =
          std::filesystem::temp_directory_path() / ("lumora-fuzz-printer-" + std::to_string(::getpid()) + ".icc");
      ~Scratch() {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
      }
    };
    static const Scratch scratch;
    const std::filesystem::path& file = scratch.file;
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(profile.data()), static_cast<std::streamsize>(profile.size()));
    const lumora::print::PrinterColour printer{file};
    const std::optional<lumora::print::ColourConverter> converter =
        lumora::print::ColourConverter::forPrinter(printer, nullptr);
    if (!converter) std::abort();  // the same check passed a moment ago
    Image picture = cornerPicture();
    (void)converter->toPrinter(picture, std::nullopt);
    (void)lumora::print::DisplayColour().proofOnScreen(picture, std::nullopt, printer, true);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace lumora::imaging;
  const std::vector<uint8_t> bytes(data, data + size);
  checkFound(jpegProfile(bytes));
  checkFound(tiffProfile(bytes));
  checkFound(pngProfile(bytes));
  // The bytes as a profile, put into a minimal JPEG and read back.
  if (size >= 128) {
    IccProfile profile(bytes);
    profile[0] = static_cast<uint8_t>(size >> 24);
    profile[1] = static_cast<uint8_t>(size >> 16);
    profile[2] = static_cast<uint8_t>(size >> 8);
    profile[3] = static_cast<uint8_t>(size);
    profile[36] = 'a';
    profile[37] = 'c';
    profile[38] = 's';
    profile[39] = 'p';
    const std::vector<uint8_t> jpeg = withJpegProfile({0xFF, 0xD8, 0xFF, 0xD9}, profile);
    if (jpegProfile(jpeg) != profile) std::abort();
    checkAsProfile(profile);
  }
  return 0;
}
