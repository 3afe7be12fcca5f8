// Any bytes as the head of a JPEG, TIFF or PNG file: the embedded profile is
// found or not, never read out of bounds; a profile found is at least an
// ICC header long and holds its own size; a JPEG given a profile gives it
// back whole.

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "imaging/icc_profile.h"

namespace {

void checkFound(const std::optional<lumora::imaging::IccProfile>& profile) {
  if (!profile) return;
  if (profile->size() < 128) std::abort();
  const uint32_t declared = (uint32_t{(*profile)[0]} << 24) | (uint32_t{(*profile)[1]} << 16) |
                            (uint32_t{(*profile)[2]} << 8) | (*profile)[3];
  if (declared != profile->size()) std::abort();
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
  }
  return 0;
}
