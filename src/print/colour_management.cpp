#include "print/colour_management.h"

#include <lcms2.h>

#include <mutex>
#include <sstream>
#include <utility>
#include <vector>

#include "common/line_file.h"

namespace lumora::print {

namespace {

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

cmsUInt32Number intentOf(RenderingIntent intent) {
  return intent == RenderingIntent::Perceptual ? INTENT_PERCEPTUAL : INTENT_RELATIVE_COLORIMETRIC;
}

Profile openSource(const std::optional<imaging::IccProfile>& source, bool* usable) {
  *usable = true;
  if (source) {
    Profile opened(cmsOpenProfileFromMem(source->data(), static_cast<cmsUInt32Number>(source->size())));
    if (opened && cmsGetColorSpace(opened.get()) == cmsSigRgbData) return opened;
    *usable = false;
  }
  return Profile(cmsCreate_sRGBProfile());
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
  state->printer.reset(cmsOpenProfileFromFile(colour.profile.c_str(), "r"));
  const auto fail = [&](const std::string& why) {
    if (error) *error = "The printer profile " + colour.profile.string() + " " + why;
    return std::nullopt;
  };
  if (!state->printer) return fail("cannot be read.");
  const cmsColorSpaceSignature space = cmsGetColorSpace(state->printer.get());
  // A CMYK profile describes a printer driven in CMYK, which a Qt or PDF
  // page cannot carry; the RGB profile of an RGB printer is what is needed.
  if (space != cmsSigRgbData) return fail("is not an RGB printer profile.");
  return ColourConverter(std::move(state));
}

bool ColourConverter::toPrinter(imaging::Image& picture, const std::optional<imaging::IccProfile>& source) const {
  bool usable = true;
  void* transform = m_state->transformFor(source, &usable);
  if (transform == nullptr || picture.empty()) return usable;
  convertInPlace(transform, picture);
  return usable;
}

struct DisplayColour::State {
  std::optional<imaging::IccProfile> monitor;
  mutable std::mutex lock;
  mutable std::map<std::string, Transform> transforms;

  Profile openMonitor() const {
    if (monitor) {
      Profile opened(cmsOpenProfileFromMem(monitor->data(), static_cast<cmsUInt32Number>(monitor->size())));
      if (opened && cmsGetColorSpace(opened.get()) == cmsSigRgbData) return opened;
    }
    return Profile(cmsCreate_sRGBProfile());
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
      Profile device(cmsOpenProfileFromFile(printer->profile.c_str(), "r"));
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
