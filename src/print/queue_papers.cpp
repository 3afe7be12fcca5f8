/*
 * Finds the paper sizes a CUPS queue offers. queuePapers first fetches the PPD the scheduler
 * serves for the queue and parses its sizes. When there is no PPD, or it yields none, it falls
 * back to ippQueuePapers. That reads the media-col-database attribute over IPP and converts each
 * sheet's size and margins from hundredths of a millimetre to points. The result records where the
 * sizes came from, any parse problems, and a failure text when no sizes were found.
 */
#include "print/queue_papers.h"

#include <cups/cups.h>
#include <cups/pwg.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <memory>

#include "print/cups_connection.h"

namespace lumora::print {

namespace {

// Larger than any real PPD by far; more is not read.
constexpr off_t kLargestPpd = 16L * 1024 * 1024;
// IPP lengths are hundredths of a millimetre.
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

struct FileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// A queue name as a path segment: letters, digits and "-_." as they are.
std::string encodedName(const std::string& printer) {
  // Every other byte is percent-encoded as two upper-case hex digits, so My Printer becomes
  // My%20Printer.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char ch : printer) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || ch == '-' || ch == '_' || ch == '.') {
      encoded += ch;
    } else {
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 0xf];
    }
  }
  return encoded;
}

// The PPD the scheduler serves for the queue; empty when it has none.
std::string fetchPpd(http_t* http, const std::string& printer, std::string& failure) {
  // std::tmpfile gives an unnamed file that is removed when closed, which the unique_ptr does on
  // every return.
  const std::unique_ptr<FILE, FileCloser> file(std::tmpfile());
  if (!file) {
    failure = "no temporary file to receive the printer's description in";
    return {};
  }
  const int fd = fileno(file.get());
  const http_status_t status =
      cups_detail::cupsApi().cupsGetFd(http, ("/printers/" + encodedName(printer) + ".ppd").c_str(), fd);
  // A non-OK answer leaves failure untouched and returns empty, which the caller treats as a queue
  // without a PPD.
  if (status != HTTP_STATUS_OK) return {};
  // The size comes from seeking to the end; pread then reads from offset 0 without depending on
  // the file position.
  const off_t size = ::lseek(fd, 0, SEEK_END);
  // Empty files, files over 16 MiB and short reads are all treated as no PPD.
  if (size <= 0 || size > kLargestPpd) return {};
  std::string text(static_cast<size_t>(size), '\0');
  if (::pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return {};
  return text;
}

int integerIn(ipp_t* collection, const char* name) {
  ipp_attribute_t* attribute = cups_detail::cupsApi().ippFindAttribute(collection, name, IPP_TAG_INTEGER);
  // -1 marks a missing value; every size and margin is checked against it below.
  return attribute != nullptr ? cups_detail::cupsApi().ippGetInteger(attribute, 0) : -1;
}

}  // namespace

QueuePapers ippQueuePapers(const std::string& printer) {
  QueuePapers papers;
  const cups_detail::CupsConnection connection;
  if (connection.http() == nullptr) {
    papers.failure = "the print scheduler does not answer";
    return papers;
  }
  ipp_t* request = cups_detail::cupsApi().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  const std::string uri = cups_detail::printerUri(printer);
  cups_detail::cupsApi().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
  cups_detail::cupsApi().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                                      "media-col-database");
  ipp_t* response = cups_detail::cupsApi().cupsDoRequest(connection.http(), request, "/");
  if (response == nullptr || !cups_detail::lastRequestOk()) {
    papers.failure = cups_detail::cupsApi().cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND
                         ? "there is no such printer queue"
                         : cups_detail::lastError();
    cups_detail::cupsApi().ippDelete(response);
    return papers;
  }
  ipp_attribute_t* database =
      cups_detail::cupsApi().ippFindAttribute(response, "media-col-database", IPP_TAG_BEGIN_COLLECTION);
  for (int i = 0; database != nullptr && i < cups_detail::cupsApi().ippGetCount(database); ++i) {
    ipp_t* media = cups_detail::cupsApi().ippGetCollection(database, i);
    ipp_attribute_t* sizeAttribute =
        cups_detail::cupsApi().ippFindAttribute(media, "media-size", IPP_TAG_BEGIN_COLLECTION);
    ipp_t* size = sizeAttribute != nullptr ? cups_detail::cupsApi().ippGetCollection(sizeAttribute, 0) : nullptr;
    // A range of sizes (custom paper) has no single sheet to lay out on.
    const int width = size != nullptr ? integerIn(size, "x-dimension") : -1;
    const int height = size != nullptr ? integerIn(size, "y-dimension") : -1;
    const int left = integerIn(media, "media-left-margin");
    const int right = integerIn(media, "media-right-margin");
    const int top = integerIn(media, "media-top-margin");
    const int bottom = integerIn(media, "media-bottom-margin");
    // Entries without positive dimensions, or with a missing or negative margin, are skipped; zero
    // margins are kept.
    if (width <= 0 || height <= 0 || left < 0 || right < 0 || top < 0 || bottom < 0) continue;
    PaperSize paper;
    // For A4, 21000 x 29700 hundredths of a millimetre give about 595.3 x 841.9 points.
    paper.widthPoints = width * kPointsPerHundredthMm;
    paper.heightPoints = height * kPointsPerHundredthMm;
    paper.leftPoints = left * kPointsPerHundredthMm;
    paper.rightPoints = right * kPointsPerHundredthMm;
    paper.topPoints = top * kPointsPerHundredthMm;
    paper.bottomPoints = bottom * kPointsPerHundredthMm;
    const pwg_media_t* standard = cups_detail::cupsApi().pwgMediaForSize(width, height);
    // Prefers the PPD name of the matching standard size, then its PWG name, and otherwise the
    // dimensions in hundredths of a millimetre, such as 21000x29700.
    paper.name = standard != nullptr && standard->ppd != nullptr ? standard->ppd
                 : standard != nullptr                           ? standard->pwg
                                                                 : std::to_string(width) + "x" + std::to_string(height);
    paper.text = paper.name;
    if (paper.borderless()) {
      paper.name += ".Borderless";
      paper.text += " (Borderless)";
    }
    // The database repeats a sheet for each media type and source.
    if (paperNamed(papers.sizes, paper.name) == nullptr) papers.sizes.push_back(std::move(paper));
  }
  cups_detail::cupsApi().ippDelete(response);
  // The failure is set only when no sheet survived; otherwise the source is marked as IPP.
  if (papers.sizes.empty()) {
    papers.failure = "the printer tells no paper sizes";
  } else {
    papers.source = PaperSource::Ipp;
  }
  return papers;
}

QueuePapers queuePapers(const std::string& printer) {
  QueuePapers papers;
  if (printer.empty()) {
    papers.failure = "no printer chosen";
    return papers;
  }
  {
    const cups_detail::CupsConnection connection;
    if (connection.http() == nullptr) {
      papers.failure = "the print scheduler does not answer";
      return papers;
    }
    const std::string ppd = fetchPpd(connection.http(), printer, papers.failure);
    if (!ppd.empty()) {
      PpdSizesRead read = parsePpdSizes(ppd);
      if (!read.sizes.empty()) {
        papers.sizes = std::move(read.sizes);
        papers.problems = std::move(read.problems);
        papers.source = PaperSource::Ppd;
        // A failure set by fetchPpd is cleared once the PPD has given sizes.
        papers.failure.clear();
        return papers;
      }
      papers.problems = std::move(read.problems);
    }
  }
  // No PPD (a driverless queue of a newer scheduler), or one without sizes.
  QueuePapers media = ippQueuePapers(printer);
  // If IPP finds no sizes either, the PPD's parse problems, when there are any, replace those of
  // the result. The failure text is the one ippQueuePapers set.
  if (media.sizes.empty() && !papers.problems.empty()) media.problems = std::move(papers.problems);
  return media;
}

}  // namespace lumora::print
