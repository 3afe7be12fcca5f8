#include "imaging/icc_transform.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "imaging/lcms_handles.h"

namespace lumora::imaging {

namespace {

// An engine context of its own for each check: what the engine complains
// of while the check builds its transforms is the check's answer, and no
// other thread's complaint mixes in.
class Engine {
 public:
  Engine() : m_context(cmsCreateContext(nullptr, this)) {
    if (m_context != nullptr) cmsSetLogErrorHandlerTHR(m_context, &Engine::log);
  }
  ~Engine() {
    if (m_context != nullptr) cmsDeleteContext(m_context);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] cmsContext context() const { return m_context; }
  [[nodiscard]] bool complained() const { return !m_complaints.empty(); }
  [[nodiscard]] std::string complaint() const { return m_complaints.empty() ? std::string() : m_complaints.front(); }

 private:
  static void log(cmsContext context, cmsUInt32Number /*code*/, const char* text) {
    auto* self = static_cast<Engine*>(cmsGetContextUserData(context));
    if (self != nullptr && self->m_complaints.size() < 8) self->m_complaints.emplace_back(text != nullptr ? text : "");
  }

  cmsContext m_context;
  std::vector<std::string> m_complaints;
};

// Takes the raw number: a tag read from a file may be no signature the
// library's enumeration names, and such a value must not be held as one.
std::string signatureText(uint32_t signature) {
  std::string text(4, ' ');
  for (int i = 0; i < 4; ++i) {
    const auto byte = static_cast<char>((signature >> (24 - 8 * i)) & 0xFF);
    text[static_cast<size_t>(i)] = byte >= 32 && byte < 127 ? byte : '?';
  }
  return text;
}

// The raw number, as a header may name a space the enumeration does not.
std::string spaceName(uint32_t space) {
  if (space == cmsSigRgbData) return "RGB";
  if (space == cmsSigCmykData) return "CMYK";
  if (space == cmsSigGrayData) return "grey";
  if (space == cmsSigLabData) return "Lab";
  if (space == cmsSigXYZData) return "XYZ";
  return "other";
}

// The table tags a device profile may carry, with the side of the
// connection space each one starts from.
struct TableTag {
  cmsTagSignature signature;
  bool fromDevice;  // device -> PCS; else PCS -> device
};
constexpr std::array<TableTag, 14> kTableTags{{
    {cmsSigAToB0Tag, true},
    {cmsSigAToB1Tag, true},
    {cmsSigAToB2Tag, true},
    {cmsSigDToB0Tag, true},
    {cmsSigDToB1Tag, true},
    {cmsSigDToB2Tag, true},
    {cmsSigDToB3Tag, true},
    {cmsSigBToA0Tag, false},
    {cmsSigBToA1Tag, false},
    {cmsSigBToA2Tag, false},
    {cmsSigBToD0Tag, false},
    {cmsSigBToD1Tag, false},
    {cmsSigBToD2Tag, false},
    {cmsSigBToD3Tag, false},
}};

// Tables whose channels differ from what the header promises are what
// makes a built transform read through a null pointer.
std::optional<std::string> tableProblem(cmsHPROFILE profile, cmsColorSpaceSignature space) {
  const auto deviceChannels = static_cast<cmsUInt32Number>(cmsChannelsOf(space));
  const auto check = [&](cmsTagSignature signature, cmsUInt32Number in,
                         cmsUInt32Number out) -> std::optional<std::string> {
    if (!cmsIsTag(profile, signature)) return std::nullopt;
    const auto* table = static_cast<const cmsPipeline*>(cmsReadTag(profile, signature));
    if (table == nullptr) return "its " + signatureText(static_cast<uint32_t>(signature)) + " table cannot be read";
    const cmsUInt32Number tableIn = cmsPipelineInputChannels(table);
    const cmsUInt32Number tableOut = cmsPipelineOutputChannels(table);
    if (tableIn == in && tableOut == out) return std::nullopt;
    return "its " + signatureText(static_cast<uint32_t>(signature)) + " table turns " + std::to_string(tableIn) +
           " channels into " + std::to_string(tableOut) + " where its header (" + spaceName(space) + ") asks for " +
           std::to_string(in) + " into " + std::to_string(out);
  };
  for (const TableTag& tag : kTableTags) {
    const std::optional<std::string> problem =
        tag.fromDevice ? check(tag.signature, deviceChannels, 3) : check(tag.signature, 3, deviceChannels);
    if (problem) return problem;
  }
  if (auto problem = check(cmsSigGamutTag, 3, 1)) return problem;
  for (const cmsTagSignature preview : {cmsSigPreview0Tag, cmsSigPreview1Tag, cmsSigPreview2Tag}) {
    if (auto problem = check(preview, 3, 3)) return problem;
  }
  return std::nullopt;
}

uint32_t bigEndian32(const IccProfile& bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The first tag, or the tag table itself, that the file's bytes do not
// hold whole.
std::optional<std::string> tagOutside(const IccProfile& bytes) {
  const uint64_t size = std::min<uint64_t>(bytes.size(), bigEndian32(bytes, 0));
  if (size < 132) return "the file ends inside its header";
  const uint64_t count = bigEndian32(bytes, 128);
  if (132 + 12 * count > size) return "its tag table runs past the end of the file";
  for (uint64_t tag = 0; tag < count; ++tag) {
    const size_t entry = static_cast<size_t>(132 + 12 * tag);
    if (uint64_t{bigEndian32(bytes, entry + 4)} + bigEndian32(bytes, entry + 8) > size) {
      return "its " + signatureText(bigEndian32(bytes, entry)) + " tag lies past the end of the file";
    }
  }
  return std::nullopt;
}

// One transform a role asks for: from the sRGB picture to the profile, or
// from the profile's colours to sRGB, or the soft proof through it.
enum class Direction { FromProfile, ToProfile, Proof };
struct Build {
  Direction direction;
  cmsUInt32Number intent;
  cmsUInt32Number flags;
};

std::vector<Build> buildsFor(ProfileRole role) {
  constexpr cmsUInt32Number kBpc = cmsFLAGS_BLACKPOINTCOMPENSATION;
  constexpr cmsUInt32Number kProof = cmsFLAGS_SOFTPROOFING;
  switch (role) {
    case ProfileRole::RgbPhoto:
      return {{Direction::FromProfile, INTENT_PERCEPTUAL, kBpc},
              {Direction::FromProfile, INTENT_RELATIVE_COLORIMETRIC, 0}};
    case ProfileRole::CmykPhoto: return {{Direction::FromProfile, INTENT_PERCEPTUAL, 0}};
    case ProfileRole::Monitor:
      return {{Direction::ToProfile, INTENT_PERCEPTUAL, kBpc}, {Direction::ToProfile, INTENT_RELATIVE_COLORIMETRIC, 0}};
    case ProfileRole::Printer:
      return {{Direction::ToProfile, INTENT_PERCEPTUAL, kBpc},
              {Direction::ToProfile, INTENT_PERCEPTUAL, 0},
              {Direction::ToProfile, INTENT_RELATIVE_COLORIMETRIC, kBpc},
              {Direction::ToProfile, INTENT_RELATIVE_COLORIMETRIC, 0},
              // The gamut marks take most of the time; once is enough, as
              // the tables of every intent have been looked at already.
              {Direction::Proof, INTENT_PERCEPTUAL, kProof | cmsFLAGS_GAMUTCHECK | kBpc},
              {Direction::Proof, INTENT_RELATIVE_COLORIMETRIC, kProof}};
  }
  return {};
}

// Corners, edges and middle of the colour cube, and of the inks.
std::vector<uint8_t> samplesOf(int channels) {
  std::vector<uint8_t> samples;
  if (channels == 4) {
    for (int bits = 0; bits < 16; ++bits) {
      for (int ink = 0; ink < 4; ++ink) samples.push_back(((bits >> ink) & 1) != 0 ? uint8_t{255} : uint8_t{0});
    }
    return samples;
  }
  constexpr std::array<uint8_t, 3> kLevels{0, 128, 255};
  for (const uint8_t b : kLevels) {
    for (const uint8_t g : kLevels) {
      for (const uint8_t r : kLevels) samples.insert(samples.end(), {b, g, r});
    }
  }
  return samples;
}

}  // namespace

std::optional<std::string> profileProblem(const IccProfile& bytes, ProfileRole role) {
  if (bytes.size() < 128) return "it is too short to be an ICC profile (" + std::to_string(bytes.size()) + " bytes)";
  const Engine engine;
  if (engine.context() == nullptr) return "the colour engine could not start";
  const Profile profile(
      cmsOpenProfileFromMemTHR(engine.context(), bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  if (!profile) {
    return engine.complained() ? "it cannot be read (" + engine.complaint() + ")" : "it is not an ICC profile";
  }
  switch (cmsGetDeviceClass(profile.get())) {
    case cmsSigLinkClass: return "it is a device link, not the profile of a device";
    case cmsSigAbstractClass: return "it is an abstract profile, not the profile of a device";
    case cmsSigNamedColorClass: return "it is a named colour list, not the profile of a device";
    default: break;
  }
  // Header fields are held as plain numbers until they are known to be
  // one of the library's signatures.
  const auto space = static_cast<uint32_t>(cmsGetColorSpace(profile.get()));
  const cmsColorSpaceSignature wanted = role == ProfileRole::CmykPhoto ? cmsSigCmykData : cmsSigRgbData;
  if (space != static_cast<uint32_t>(wanted)) {
    return "it describes " + spaceName(space) + " colours, not " + spaceName(wanted);
  }
  const auto pcs = static_cast<uint32_t>(cmsGetPCS(profile.get()));
  if (pcs != cmsSigLabData && pcs != cmsSigXYZData) return "its connection space is neither Lab nor XYZ";
  if (std::optional<std::string> problem = tableProblem(profile.get(), wanted)) return problem;

  const Profile srgb(cmsCreate_sRGBProfileTHR(engine.context()));
  const Profile screen(cmsCreate_sRGBProfileTHR(engine.context()));
  if (!srgb || !screen) return "the colour engine could not start";
  const cmsUInt32Number profileFormat = wanted == cmsSigCmykData ? TYPE_CMYK_8 : TYPE_BGR_8;
  std::vector<Transform> built;
  for (const Build& build : buildsFor(role)) {
    const cmsUInt32Number flags = build.flags | cmsFLAGS_NOCACHE;
    Transform made;
    if (build.direction == Direction::FromProfile) {
      made.reset(cmsCreateTransformTHR(engine.context(), profile.get(), profileFormat, srgb.get(), TYPE_BGR_8,
                                       build.intent, flags));
    } else if (build.direction == Direction::ToProfile) {
      made.reset(cmsCreateTransformTHR(engine.context(), srgb.get(), TYPE_BGR_8, profile.get(), profileFormat,
                                       build.intent, flags));
    } else {
      made.reset(cmsCreateProofingTransformTHR(engine.context(), srgb.get(), TYPE_BGR_8, screen.get(), TYPE_BGR_8,
                                               profile.get(), INTENT_RELATIVE_COLORIMETRIC, build.intent, flags));
    }
    // A complaint, even where a transform came back, means a table was
    // passed over: such a transform is the one that crashes.
    if (!made || engine.complained()) {
      // The engine passes over tags that lie outside the file without a
      // word; such a tag is the likeliest cause, and the clearest to name.
      const std::optional<std::string> outside = tagOutside(bytes);
      const std::string why = outside               ? " (" + *outside + ")"
                              : engine.complained() ? " (" + engine.complaint() + ")"
                                                    : "";
      switch (build.direction) {
        case Direction::FromProfile: return "no colour conversion can be made from it to sRGB" + why;
        case Direction::ToProfile: return "no colour conversion can be made from sRGB to it" + why;
        case Direction::Proof: return "no soft proof can be made through it" + why;
      }
    }
    built.push_back(std::move(made));
  }
  // Built, each is run once on a few colours.
  const std::vector<Build> builds = buildsFor(role);
  for (size_t i = 0; i < built.size(); ++i) {
    const bool fromCmyk = builds[i].direction == Direction::FromProfile && space == cmsSigCmykData;
    const std::vector<uint8_t> in = samplesOf(fromCmyk ? 4 : 3);
    const size_t count = in.size() / (fromCmyk ? 4 : 3);
    std::vector<uint8_t> out(count * 4);
    cmsDoTransform(built[i].get(), in.data(), out.data(), static_cast<cmsUInt32Number>(count));
  }
  if (engine.complained()) return "the colour engine refuses it (" + engine.complaint() + ")";
  return std::nullopt;
}

bool describesSrgb(const IccProfile& bytes) {
  if (profileProblem(bytes, ProfileRole::RgbPhoto)) return false;
  const Profile profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
  const Profile srgb(cmsCreate_sRGBProfile());
  if (!profile || !srgb) return false;
  const Transform transform(cmsCreateTransform(profile.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_8,
                                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE));
  if (!transform) return false;
  std::vector<uint8_t> in;
  for (int b = 0; b <= 255; b += 51) {
    for (int g = 0; g <= 255; g += 51) {
      for (int r = 0; r <= 255; r += 51) {
        in.insert(in.end(), {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r)});
      }
    }
  }
  std::vector<uint8_t> out(in.size());
  cmsDoTransform(transform.get(), in.data(), out.data(), static_cast<cmsUInt32Number>(in.size() / 3));
  for (size_t i = 0; i < in.size(); ++i) {
    if (std::abs(int{in[i]} - int{out[i]}) > 2) return false;
  }
  return true;
}

namespace {

// Transforms from CMYK profiles, made once per profile and flavour: a
// folder of CMYK photos from one source shares one. Made without the
// engine's one-pixel cache, they may run on several threads at once.
class CmykTransforms {
 public:
  // Null when the profile cannot serve. Shared: a transform dropped from
  // the cache lives on while a decoder still uses it.
  std::shared_ptr<void> find(const IccProfile& profile, bool inverted) {
    std::string key(1, inverted ? 'i' : 'n');
    key.append(profile.begin(), profile.end());
    const std::lock_guard guard(m_lock);
    if (const auto found = m_made.find(key); found != m_made.end()) return found->second;
    std::shared_ptr<void> made;
    if (!profileProblem(profile, ProfileRole::CmykPhoto)) {
      const Profile from(cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size())));
      const Profile srgb(cmsCreate_sRGBProfile());
      const cmsUInt32Number format = inverted ? (TYPE_CMYK_8 | FLAVOR_SH(1)) : TYPE_CMYK_8;
      if (from && srgb) {
        made = Transform(
            cmsCreateTransform(from.get(), format, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE));
      }
    }
    // A few profiles at most are in use at a time.
    if (m_made.size() >= 8) m_made.clear();
    m_made.emplace(std::move(key), made);
    return made;
  }

 private:
  std::mutex m_lock;
  std::map<std::string, std::shared_ptr<void>> m_made;
};

CmykTransforms& cmykTransforms() {
  static CmykTransforms transforms;
  return transforms;
}

}  // namespace

void cmykToSrgb(const uint8_t* cmyk, size_t stride, bool inverted, const std::optional<IccProfile>& profile,
                Image& picture) {
  const std::shared_ptr<void> transform = profile ? cmykTransforms().find(*profile, inverted) : nullptr;
  for (int32_t y = 0; y < picture.height(); ++y) {
    const uint8_t* in = cmyk + static_cast<size_t>(y) * stride;
    uint8_t* out = picture.row(y);
    if (transform != nullptr) {
      cmsDoTransform(transform.get(), in, out, static_cast<cmsUInt32Number>(picture.width()));
      continue;
    }
    // The light each ink lets through, black's for all three.
    for (int32_t x = 0; x < picture.width(); ++x, in += 4, out += 3) {
      const int flip = inverted ? 0 : 255;
      const int c = in[0] ^ flip;
      const int m = in[1] ^ flip;
      const int yellow = in[2] ^ flip;
      const int k = in[3] ^ flip;
      out[0] = static_cast<uint8_t>((yellow * k + 127) / 255);
      out[1] = static_cast<uint8_t>((m * k + 127) / 255);
      out[2] = static_cast<uint8_t>((c * k + 127) / 255);
    }
  }
}

}  // namespace lumora::imaging
