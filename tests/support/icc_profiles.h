#pragma once

// Colour profiles the tests make with LittleCMS: a CMYK printer profile (its
// inks optionally made to print red and green the wrong way round, so a
// conversion through it is told from one without it), and profiles broken
// the ways real files are.

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/icc_profile.h"

namespace lumora::test_support {

inline imaging::IccProfile profileBytes(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  if (!cmsSaveProfileToMem(profile, nullptr, &size)) return {};
  imaging::IccProfile bytes(size);
  if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) return {};
  return bytes;
}

namespace detail {

struct CmykSampling {
  cmsHTRANSFORM rgbToLab = nullptr;
  cmsHTRANSFORM labToRgb = nullptr;
  bool swapRedGreen = false;
};

// Each ink takes its share of the light away.
inline int inksToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* sampling = static_cast<const CmykSampling*>(cargo);
  const auto light = [&](int ink) { return (65535.0 - in[ink]) * (65535.0 - in[3]) / 65535.0; };
  cmsUInt16Number rgb[3] = {static_cast<cmsUInt16Number>(light(0) + 0.5), static_cast<cmsUInt16Number>(light(1) + 0.5),
                            static_cast<cmsUInt16Number>(light(2) + 0.5)};
  if (sampling->swapRedGreen) std::swap(rgb[0], rgb[1]);
  cmsDoTransform(sampling->rgbToLab, rgb, out, 1);
  return 1;
}

inline int labToInks(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
  const auto* sampling = static_cast<const CmykSampling*>(cargo);
  cmsUInt16Number rgb[3];
  cmsDoTransform(sampling->labToRgb, in, rgb, 1);
  const double black = 65535.0 - std::max({rgb[0], rgb[1], rgb[2]});
  for (int ink = 0; ink < 3; ++ink) {
    out[ink] =
        black >= 65535.0 ? 0 : static_cast<cmsUInt16Number>((65535.0 - rgb[ink] - black) / (65535.0 - black) * 65535.0);
  }
  out[3] = static_cast<cmsUInt16Number>(black);
  return 1;
}

}  // namespace detail

// A CMYK output profile (version 2, Lab connection space, table-based).
inline imaging::IccProfile cmykProfile(bool swapRedGreen = false) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  detail::CmykSampling sampling;
  sampling.swapRedGreen = swapRedGreen;
  sampling.rgbToLab = cmsCreateTransform(srgb, TYPE_RGB_16, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  sampling.labToRgb = cmsCreateTransform(lab, TYPE_Lab_16, srgb, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, 0);
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigCmykData);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
  cmsStage* forward = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
  cmsStageSampleCLut16bit(forward, detail::inksToLab, &sampling, 0);
  cmsPipelineInsertStage(toLab, cmsAT_BEGIN, forward);
  cmsPipeline* toInks = cmsPipelineAlloc(nullptr, 3, 4);
  cmsStage* backward = cmsStageAllocCLut16bit(nullptr, 9, 3, 4, nullptr);
  cmsStageSampleCLut16bit(backward, detail::labToInks, &sampling, 0);
  cmsPipelineInsertStage(toInks, cmsAT_BEGIN, backward);
  cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
  cmsWriteTag(profile, cmsSigBToA0Tag, toInks);
  cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  imaging::IccProfile bytes = profileBytes(profile);
  cmsPipelineFree(toLab);
  cmsPipelineFree(toInks);
  cmsCloseProfile(profile);
  cmsDeleteTransform(sampling.rgbToLab);
  cmsDeleteTransform(sampling.labToRgb);
  cmsCloseProfile(lab);
  cmsCloseProfile(srgb);
  return bytes;
}

// sRGB as a printer's output profile.
inline imaging::IccProfile srgbPrinterProfile() {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  imaging::IccProfile bytes = profileBytes(profile);
  cmsCloseProfile(profile);
  return bytes;
}

// Profiles the colour engine opens but cannot use, each as real files
// are found broken.
struct BrokenProfile {
  const char* name;
  imaging::IccProfile bytes;
  const char* reason;  // what the refusal says
};

inline std::vector<BrokenProfile> brokenProfiles() {
  std::vector<BrokenProfile> broken;
  // A header that says RGB over CMYK tables.
  imaging::IccProfile rgbHeader = cmykProfile();
  std::memcpy(rgbHeader.data() + 16, "RGB ", 4);
  broken.push_back({"an RGB header over CMYK tables", rgbHeader, "A2B0 table turns 4 channels into 3"});
  // A device link.
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 1.8);
  cmsToneCurve* curves[3] = {gamma, gamma, gamma};
  cmsHPROFILE link = cmsCreateLinearizationDeviceLink(cmsSigRgbData, curves);
  broken.push_back({"a device link", profileBytes(link), "device link"});
  cmsCloseProfile(link);
  cmsFreeToneCurve(gamma);
  // The tag table pointing past the end of the file.
  imaging::IccProfile pastEnd = srgbPrinterProfile();
  const uint32_t tags =
      (uint32_t{pastEnd[128]} << 24) | (uint32_t{pastEnd[129]} << 16) | (uint32_t{pastEnd[130]} << 8) | pastEnd[131];
  for (uint32_t tag = 0; tag < tags; ++tag) {
    uint8_t* offset = pastEnd.data() + 132 + 12 * tag + 4;
    offset[0] = 0x00;
    offset[1] = 0x10;  // 1 MB on
  }
  broken.push_back({"tags past the end", pastEnd, "tag lies past the end of the file"});
  // The first 300 bytes of a profile, its declared size mended.
  imaging::IccProfile cut = srgbPrinterProfile();
  cut.resize(300);
  cut[0] = 0;
  cut[1] = 0;
  cut[2] = 300 >> 8;
  cut[3] = 300 & 0xFF;
  broken.push_back({"a 300-byte profile", cut, "tag lies past the end of the file"});
  return broken;
}

}  // namespace lumora::test_support
