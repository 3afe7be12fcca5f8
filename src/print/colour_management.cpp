#include "print/colour_management.h"

#include <lcms2.h>

#include <mutex>
#include <sstream>
#include <system_error>
#include <utility>
#include <vector>

#include "common/line_file.h"
#include "imaging/icc_transform.h"
#include "imaging/lcms_handles.h"

namespace lumora::print {

namespace {

using imaging::Profile;
using imaging::Transform;

cmsUInt32Number intentOf(RenderingIntent intent) {
  return intent == RenderingIntent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

Profile openProfile(const imaging::IccProfile& bytes) {
  return Profile(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// A photo's own profile where it can serve; sRGB in its place where it
// cannot (a damaged, CMYK or link profile), with `usable` false.
Profile openSource(const std::optional<imaging::IccProfile>& source, bool* usable) {
  *usable = true;
  if (source) {
    if (!imaging::profileProblem(*source, imaging::ProfileRole::RgbPhoto)) {
      if (Profile opened = openProfile(*source)) return opened;
    }
    *usable = false;
  }
  return Profile(cmsCreate_sRGBProfile());
}

// A profile file's bytes; std::nullopt when it cannot be read or is far
// larger than any profile (the whole file is read).
std::optional<imaging::IccProfile> readProfileFile(const std::filesystem::path& file) {
  constexpr std::uintmax_t kLargestProfile = 64u << 20;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error) || std::filesystem::file_size(file, error) > kLargestProfile ||
      error) {
    return std::nullopt;
  }
  const std::optional<std::string> bytes = readWholeFile(file);
  if (!bytes) return std::nullopt;
  return imaging::IccProfile(bytes->begin(), bytes->end());
}

// A printer profile read and checked for every transform printing and the
// soft proof build from it; `problem` says why not.
std::optional<imaging::IccProfile> readPrinterProfile(const std::filesystem::path& file, std::string* problem) {
  std::optional<imaging::IccProfile> profile = readProfileFile(file);
  if (!profile) {
    *problem = "cannot be read.";
    return std::nullopt;
  }
  if (const std::optional<std::string> why = imaging::profileProblem(*profile, imaging::ProfileRole::Printer)) {
    *problem = "cannot be used: " + *why + ".";
    return std::nullopt;
  }
  return profile;
}

// Rows are converted where they lie: 8-bit BGR in and out.
void convertInPlace(void* transform, imaging::Image& picture) {
  for (int32_t y = 0; y < picture.height(); ++y) {
    cmsDoTransform(transform, picture.row(y), picture.row(y), static_cast<cmsUInt32Number>(picture.width()));
  }
}

std::string key(const std::optional<imaging::IccProfile>& source, int kind) {
  std::string made(1, static_cast<char>('0' + kind));
  if (source) made.append(source->begin(), source->end());
  return made;
}

}  // namespace

struct ColourConverter::State {
  PrinterColour colour;
  Profile printer;
  cmsUInt32Number printerFormat = TYPE_BGR_8;
  mutable std::mutex lock;
  mutable std::map<std::string, Transform> transforms;

  void* transformFor(const std::optional<imaging::IccProfile>& source, bool* usable) const {
    const std::string wanted = key(source, 0);
    std::lock_guard guard(lock);
    *usable = true;
    if (const auto found = transforms.find(wanted); found != transforms.end()) return found->second.get();
    Profile from = openSource(source, usable);
    cmsUInt32Number flags = cmsFLAGS_NOCACHE;
    if (colour.blackPointCompensation) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    Transform made(
        cmsCreateTransform(from.get(), TYPE_BGR_8, printer.get(), printerFormat, intentOf(colour.intent), flags));
    void* raw = made.get();
    transforms.emplace(wanted, std::move(made));
    return raw;
  }
};

ColourConverter::ColourConverter(std::unique_ptr<State> state) : m_state(std::move(state)) {}
ColourConverter::ColourConverter(ColourConverter&&) noexcept = default;
ColourConverter& ColourConverter::operator=(ColourConverter&&) noexcept = default;
ColourConverter::~ColourConverter() = default;

std::optional<ColourConverter> ColourConverter::forPrinter(const PrinterColour& colour, std::string* error) {
  auto state = std::make_unique<State>();
  state->colour = colour;
  // A CMYK profile describes a printer driven in CMYK, which our pages
  // cannot carry: the RGB profile of an RGB printer is what is needed.
  std::string problem;
  const std::optional<imaging::IccProfile> profile = readPrinterProfile(colour.profile, &problem);
  if (profile) state->printer = openProfile(*profile);
  if (!state->printer) {
    if (error) *error = "The printer profile " + colour.profile.string() + " " + problem;
    return std::nullopt;
  }
  return ColourConverter(std::move(state));
}

bool ColourConverter::toPrinter(imaging::Image& picture, const std::optional<imaging::IccProfile>& source) const {
  bool usable = true;
  void* transform = m_state->transformFor(source, &usable);
  if (transform == nullptr || picture.empty()) return usable;
  convertInPlace(transform, picture);
  return usable;
}

namespace {

// Conversions of photos' own profiles to sRGB, made once per profile; null
// where the profile cannot serve or already gives sRGB's colours. Made
// without the engine's pixel cache, so they may run on several threads.
std::shared_ptr<void> toSrgbTransform(const imaging::IccProfile& source, bool* usable) {
  static std::mutex lock;
  struct Made {
    std::shared_ptr<void> transform;
    bool usable = true;
  };
  static std::map<imaging::IccProfile, Made> made;
  const std::lock_guard guard(lock);
  if (const auto found = made.find(source); found != made.end()) {
    *usable = found->second.usable;
    return found->second.transform;
  }
  Made entry;
  entry.usable = !imaging::profileProblem(source, imaging::ProfileRole::RgbPhoto);
  if (entry.usable && !imaging::describesSrgb(source)) {
    const Profile from = openProfile(source);
    const Profile srgb(cmsCreate_sRGBProfile());
    if (from && srgb) {
      entry.transform = Transform(cmsCreateTransform(from.get(), TYPE_BGR_8, srgb.get(), TYPE_BGR_8, INTENT_PERCEPTUAL,
                                                     cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION));
    }
  }
  // A few profiles at most are in use at a time.
  if (made.size() >= 16) made.clear();
  *usable = entry.usable;
  made.emplace(source, entry);
  return entry.transform;
}

}  // namespace

bool toPrintColours(imaging::Image& picture, const std::optional<imaging::IccProfile>& source,
                    const ColourConverter* printer) {
  if (printer != nullptr) return printer->toPrinter(picture, source);
  if (!source) return true;
  bool usable = true;
  const std::shared_ptr<void> transform = toSrgbTransform(*source, &usable);
  if (transform && !picture.empty()) convertInPlace(transform.get(), picture);
  return usable;
}

struct DisplayColour::State {
  std::optional<imaging::IccProfile> monitor;
  mutable std::mutex lock;
  mutable std::map<std::string, Transform> transforms;
  mutable std::map<std::string, imaging::IccProfile> checkedPrinters;  // path -> the bytes that passed

  // Checked when the screen's colours are set up.
  Profile openMonitor() const {
    if (monitor) {
      if (Profile opened = openProfile(*monitor)) return opened;
    }
    return Profile(cmsCreate_sRGBProfile());
  }

  // The printer profile as it is on disk now, checked: the proof must
  // never run through one that went bad since it was chosen. A file that
  // has not changed since it passed is not checked again.
  Profile openPrinter(const std::filesystem::path& file) const {
    const std::optional<imaging::IccProfile> profile = readProfileFile(file);
    if (!profile) return {};
    const auto passed = checkedPrinters.find(file.string());
    if (passed == checkedPrinters.end() || passed->second != *profile) {
      if (imaging::profileProblem(*profile, imaging::ProfileRole::Printer)) return {};
      checkedPrinters[file.string()] = *profile;
    }
    return openProfile(*profile);
  }

  // `printer` empty: to the screen; else the proof through it.
  void* transformFor(const std::optional<imaging::IccProfile>& source, const PrinterColour* printer,
                     bool markGamut) const {
    std::string wanted = key(source, printer ? (markGamut ? 2 : 1) : 0);
    if (printer) {
      wanted += '\0' + printer->profile.string() + (printer->intent == RenderingIntent::Perceptual ? "p" : "r") +
                (printer->blackPointCompensation ? "b" : "n");
    }
    std::lock_guard guard(lock);
    if (const auto found = transforms.find(wanted); found != transforms.end()) return found->second.get();
    bool usable = true;
    Profile from = openSource(source, &usable);
    Profile screen = openMonitor();
    Transform made;
    if (!printer) {
      made.reset(cmsCreateTransform(from.get(), TYPE_BGR_8, screen.get(), TYPE_BGR_8, INTENT_PERCEPTUAL,
                                    cmsFLAGS_NOCACHE | cmsFLAGS_BLACKPOINTCOMPENSATION));
    } else {
      Profile device = openPrinter(printer->profile);
      if (!device) return nullptr;
      cmsUInt32Number flags = cmsFLAGS_NOCACHE | cmsFLAGS_SOFTPROOFING;
      if (printer->blackPointCompensation) flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
      if (markGamut) {
        flags |= cmsFLAGS_GAMUTCHECK;
        const cmsUInt16Number grey[cmsMAXCHANNELS] = {0x8000, 0x8000, 0x8000};
        cmsSetAlarmCodes(grey);
      }
      made.reset(cmsCreateProofingTransform(from.get(), TYPE_BGR_8, screen.get(), TYPE_BGR_8, device.get(),
                                            INTENT_RELATIVE_COLORIMETRIC, intentOf(printer->intent), flags));
    }
    void* raw = made.get();
    transforms.emplace(std::move(wanted), std::move(made));
    return raw;
  }
};

DisplayColour::DisplayColour(std::optional<imaging::IccProfile> monitor) : m_state(std::make_unique<State>()) {
  // A monitor profile that cannot serve leaves the screen as sRGB.
  if (monitor && !imaging::profileProblem(*monitor, imaging::ProfileRole::Monitor))
    m_state->monitor = std::move(monitor);
}
DisplayColour::DisplayColour(DisplayColour&&) noexcept = default;
DisplayColour& DisplayColour::operator=(DisplayColour&&) noexcept = default;
DisplayColour::~DisplayColour() = default;

bool DisplayColour::converts(const std::optional<imaging::IccProfile>& source) const {
  return source.has_value() || m_state->monitor.has_value();
}

void DisplayColour::toScreen(imaging::Image& picture, const std::optional<imaging::IccProfile>& source) const {
  if (!converts(source) || picture.empty()) return;
  void* transform = m_state->transformFor(source, nullptr, false);
  if (transform == nullptr) return;
  convertInPlace(transform, picture);
}

bool DisplayColour::proofOnScreen(imaging::Image& picture, const std::optional<imaging::IccProfile>& source,
                                  const PrinterColour& printer, bool markGamut) const {
  void* transform = printer.managed() ? m_state->transformFor(source, &printer, markGamut) : nullptr;
  if (transform == nullptr) {
    toScreen(picture, source);
    return false;
  }
  convertInPlace(transform, picture);
  return true;
}

PrinterColours readPrinterColours(const std::filesystem::path& file) {
  PrinterColours colours;
  const std::optional<std::string> content = readWholeFile(file);
  if (!content) return colours;
  std::istringstream lines(*content);
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream split(line);
    while (std::getline(split, field, '\t')) fields.push_back(field);
    if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) continue;
    PrinterColour colour;
    colour.profile = fields[1];
    colour.intent = fields[2] == "relative" ? RenderingIntent::RelativeColorimetric : RenderingIntent::Perceptual;
    colour.blackPointCompensation = fields[3] != "no-bpc";
    colours[fields[0]] = colour;
  }
  return colours;
}

Status writePrinterColours(const std::filesystem::path& file, const PrinterColours& colours) {
  std::string content;
  for (const auto& [printer, colour] : colours) {
    if (!colour.managed() || printer.find_first_of("\t\n") != std::string::npos) continue;
    content += printer + '\t' + colour.profile.string() + '\t' +
               (colour.intent == RenderingIntent::RelativeColorimetric ? "relative" : "perceptual") + '\t' +
               (colour.blackPointCompensation ? "bpc" : "no-bpc") + '\n';
  }
  return writeFileAtomically(file, content);
}

}  // namespace lumora::print
