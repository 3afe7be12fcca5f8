// info, decode, xform and check: image files as Lumora reads them.

#include <cstdint>
#include <filesystem>
#include <iostream>

#include "cli/cli_args.h"
#include "cli/commands.h"
#include "cli/file_runs.h"
#include "cli/info_data.h"
#include "cli/json_writer.h"
#include "cli/output_files.h"
#include "common/line_file.h"
#include "files/exclusion.h"
#include "files/thumbnail_cache.h"
#include "imaging/bmp_file.h"
#include "imaging/codec_backend.h"
#include "imaging/image_type.h"
#include "info/camera_info.h"
#include "viewer/jpeg_transform.h"

namespace lumora::cli {

namespace fs = std::filesystem;

namespace {

// Finds the --op word in a fixed table of six names by a linear search. An unknown word is a usage
// error that lists the accepted words.
viewer::TransformCode parseOperation(const std::string& text) {
  const std::pair<const char*, viewer::TransformCode> operations[] = {
      {"rot90", viewer::TransformCode::RotateRight},     {"rot270", viewer::TransformCode::RotateLeft},
      {"rot180", viewer::TransformCode::Rotate180},      {"flip-h", viewer::TransformCode::Mirror},
      {"flip-v", viewer::TransformCode::MirrorVertical}, {"progressive", viewer::TransformCode::ProgressiveEncode},
  };
  for (const auto& [name, code] : operations) {
    if (text == name) return code;
  }
  throw UsageError("option --op: unknown operation '" + text +
                   "' (expected rot90, rot270, rot180, flip-h, flip-v or progressive)");
}

// Why `file` cannot be read as an image, in the user's words.
std::string whyNotAnImage(imaging::ImageCodec& codec, const fs::path& file) {
  // The checks go from cheap to costly, so a missing file, a folder or a special file never
  // reaches the codec. The codec's own text is used only when its read fails with a message;
  // otherwise a generic text is returned.
  std::error_code error;
  if (!fs::exists(file, error)) return "no such file";
  if (fs::is_directory(file, error)) return "is a folder, not an image file";
  if (!fs::is_regular_file(file, error)) return "is not a regular file";
  // With an error code, file_size reports failure through the code and not as 0. The error test
  // keeps a failed size lookup from being called empty.
  if (fs::file_size(file, error) == 0 && !error) return "the file is empty";
  const imaging::ReadResult read = codec.readImage(file);
  if (!read.ok() && !read.message.empty()) return read.message;
  return "cannot be read as an image";
}

}  // namespace

// Prints one JSON object per IMAGE with the camera texts, each paired with a parsed number or
// null. A file that is not an image fails only its own line; runEachFile goes on to the rest.
std::string runInfo(const std::vector<std::string>& args) {
  const Options options(args, {}, {});
  const std::vector<std::string> images = options.files("IMAGE", 1, SIZE_MAX);
  imaging::CodecBackend codec;
  return runEachFile("info", images, true, [&](const std::string& file) {
    const fs::path image = file;
    requireInputFile(file);
    // The codec marks an unreadable file with typeText "ERR". whyNotAnImage then reads the file
    // again to find the reason.
    const imaging::ImageFileInfo fileInfo = codec.readFileInfo(image);
    // A file that cannot be read as an image is bad input, like a folder.
    if (fileInfo.typeText == "ERR") throw UsageError(fileFailure(file, whyNotAnImage(codec, image)));
    const info::CameraInfo camera = info::readCameraInfo(image, fileInfo, codec.readCameraFacts(image));
    // Each text a script would have to take apart has its number beside it,
    // named after the text and the number's unit; null where it has none.
    JsonWriter json;
    // Writes the key, then the value held, or null when there is none. It is generic, so it works
    // with any value that can be tested and dereferenced, like std::optional.
    const auto field = [&json](std::string_view key, const auto& value) {
      json.key(key);
      if (value) {
        json.value(*value);
      } else {
        json.null();
      }
    };
    // The codec's -1 stands for "not known".
    const auto known = [](int64_t value) { return value >= 0 ? std::optional<double>(value) : std::nullopt; };
    json.beginObject();
    json.key("file").value(file);
    json.key("make").value(camera.make);
    json.key("model").value(camera.model);
    json.key("dateTime").value(camera.dateTime);
    field("dateTimeIso", isoDateTime(camera.dateTime));
    json.key("flash").value(camera.flash);
    json.key("fNumber").value(camera.fNumber);
    field("fNumberValue", leadingNumber(camera.fNumber));
    json.key("shutter").value(camera.shutter);
    field("shutterSeconds", shutterSeconds(camera.shutter));
    json.key("focalLength").value(camera.focalLength);
    // The number from leadingNumber is used only when the text contains " mm". Any other focal
    // length text gives null.
    field("focalLengthMm",
          camera.focalLength.find(" mm") != std::string::npos ? leadingNumber(camera.focalLength) : std::nullopt);
    json.key("resolution").value(camera.resolution);
    field("widthPx", known(fileInfo.width));
    field("heightPx", known(fileInfo.height));
    // The ISO speed number is taken from camera.resolution, not from a field of its own.
    field("isoSpeed", isoSpeed(camera.resolution));
    json.key("imageType").value(camera.imageType);
    json.key("imageSize").value(camera.imageSize);
    field("imageSizeBytes", known(fileInfo.fileSize));
    json.key("depth").value(camera.depth);
    field("depthBits", known(fileInfo.bitsPerPixel));
    json.key("name").value(camera.name);
    json.endObject();
    return json.text();
  });
}

// Decodes each IMAGE to BMP. All targets are worked out first, so an -o misuse fails before any
// decoding starts. Each file then goes through runEachFile, which prints its line or its failure
// record.
std::string runDecode(const std::vector<std::string>& args) {
  const Options options(args, {"-o", "--scale"}, {"--overwrite"});
  const std::vector<std::string> images = options.files("IMAGE", 1, SIZE_MAX);
  const std::string output = options.required("-o");
  const bool overwrite = options.has("--overwrite");
  int scale = 1;
  if (auto text = options.value("--scale")) {
    // Only the four accepted words reach std::stoi, so the conversion cannot fail here.
    if (*text != "1" && *text != "2" && *text != "4" && *text != "8") {
      throw UsageError("option --scale: must be 1, 2, 4 or 8 (was '" + *text + "')");
    }
    scale = std::stoi(*text);
  }
  const std::vector<OutputTarget> targets = outputTargets(images, output, overwrite, ".bmp");
  const bool toStandardOutput = output == kStandardOutput;
  imaging::CodecBackend codec;
  // next keeps targets in step with images. runEachFile calls the lambda once per file, in order,
  // and next is incremented before anything can throw, so a failed file still uses up its own
  // target.
  size_t next = 0;
  // With -o - the BMP bytes go to standard output, so records is false to keep failure records off
  // that stream.
  return runEachFile("decode", images, !toStandardOutput, [&](const std::string& image) {
    const OutputTarget& target = targets[next++];
    requireInputFile(image);
    if (!toStandardOutput) checkTarget(target, image, overwrite);
    // Only JPEGs use --scale, through the scaled JPEG decode. Other types are read at full size.
    const bool jpeg = imaging::imageTypeOfPath(image) == imaging::ImageType::Jpeg;
    imaging::ReadResult read = jpeg ? codec.decodeJpeg(image, scale) : codec.readImage(image);
    if (!read.ok()) throw UsageError(fileFailure(image, read.message));
    // A damaged but readable image still gives a picture. The warning goes to standard error and
    // into the file's JSON line.
    if (read.damaged()) std::cerr << "lumora-cli decode: warning: " << read.warning << '\n';
    if (toStandardOutput) {
      // An empty string means runEachFile prints no JSON line, since standard output carries the
      // picture.
      writeToStandardOutput(imaging::encodeBmp(read.image));
      return std::string();
    }
    writeOutput(target.path, overwrite, [&](const fs::path& file) {
      const imaging::CodecResult written = codec.writeBmp(file, read.image);
      return written.ok() ? Status{} : Status::failure(written.message);
    });
    files::programThumbnailCache().imageRewritten(target.path);
    JsonWriter json;
    json.beginObject();
    json.key("file").value(image);
    json.key("width").value(read.image.width());
    json.key("height").value(read.image.height());
    json.key("output").value(target.path);
    if (read.damaged()) json.key("warning").value(read.warning);
    json.endObject();
    return json.text();
  });
}

// Applies one --op to a JPEG. With -o - the result goes to standard output, with -o it goes to a
// new file, and with --overwrite alone it replaces IMAGE.
std::string runTransform(const std::vector<std::string>& args) {
  const Options options(args, {"-o", "--op"}, {"--overwrite"});
  const std::string image = options.file("IMAGE");
  const viewer::TransformCode code = parseOperation(options.required("--op"));
  const bool overwrite = options.has("--overwrite");
  const std::optional<std::string> output = options.value("-o");
  // Without -o and without --overwrite there would be no destination, so the command stops before
  // reading the file.
  if (!output && !overwrite) {
    throw UsageError("give -o OUT.jpg for a new file, or --overwrite to replace IMAGE with the result");
  }
  requireInputFile(image);
  imaging::CodecBackend codec;
  const files::ThumbnailCache cache = files::programThumbnailCache();
  // Comparing the optional with the string is false when it is empty, so this branch is taken only
  // for an explicit -o -.
  if (output == kStandardOutput) {
    if (overwrite) throw UsageError("--overwrite replaces a file; with -o - the result goes to standard output");
    viewer::TransformOutcome outcome;
    const std::optional<std::string> bytes = viewer::transformedJpeg(codec, code, image, outcome);
    if (!bytes) throw UsageError(fileFailure(image, outcome.message));
    writeToStandardOutput(*bytes);
    return {};
  }
  // With -o, --overwrite lets the result replace an existing OUT; IMAGE
  // itself is never written. Without -o the result replaces IMAGE.
  if (output) {
    // A refusal naming IMAGE as its own source gets a hint about --overwrite without -o. This is
    // found by searching the message text; any other refusal is rethrown unchanged.
    try {
      checkOutput(*output, {image}, overwrite);
    } catch (const UsageError& refused) {
      const std::string message = refused.what();
      if (message.find("its own source") == std::string::npos) throw;
      throw UsageError(message + " (to replace IMAGE with the result, give --overwrite without -o)");
    }
  }
  const viewer::TransformOutcome outcome =
      output ? viewer::runJpegTransformTo(codec, code, image, *output, overwrite, cache)
             : viewer::runJpegTransform(codec, code, image, viewer::TransformTarget::Original, cache);
  if (!outcome.done) {
    // The failure is charged to OUT when the message contains the -o path, and to IMAGE otherwise.
    const bool namesOutput = output && outcome.message.find(*output) != std::string::npos;
    throw UsageError(fileFailure(namesOutput ? *output : image, outcome.message));
  }
  JsonWriter json;
  json.beginObject();
  json.key("output").value(outcome.written.string());
  json.key("overwritten").value(outcome.overwritten);
  if (!outcome.message.empty()) json.key("warning").value(outcome.message);
  json.endObject();
  // Returning the text lets the caller print it. In the other case it must be printed here,
  // because the throw below would otherwise lose it.
  if (output || outcome.overwritten) return json.text();
  // Asked to replace IMAGE, and it could not be: the report still goes
  // out, the status says it failed.
  std::cout << json.text() << '\n';
  throw std::runtime_error(outcome.message);
}

// Reports for each file whether it can be displayed, and the reason's text. Only
// ExclusionReason::None counts as displayable.
std::string runCheck(const std::vector<std::string>& args) {
  const Options options(args, {}, {});
  const std::vector<std::string> images = options.files("IMAGE", 1, SIZE_MAX);
  imaging::CodecBackend codec;
  return runEachFile("check", images, true, [&](const std::string& image) {
    // The panel lists files only: what is none (or missing) is no answer,
    // and a named pipe is never opened.
    requireInputFile(image);
    const files::ExclusionReason reason = files::exclusionReason(image, codec);
    JsonWriter json;
    json.beginObject();
    json.key("file").value(image);
    json.key("displayable").value(reason == files::ExclusionReason::None);
    json.key("reason").value(files::exclusionReasonText(reason));
    json.endObject();
    return json.text();
  });
}

}  // namespace lumora::cli

namespace lumora::cli {

namespace {

// The program's codec, keeping the last decoder warning: the thumbnail
// maker does not pass it on, the command does.
class WarningCodec final : public imaging::ImageCodec {
 public:
  // Holds the warning of the latest damaged read. A clean read leaves it unchanged, so the caller
  // must clear it before each file.
  std::string warning;

  // Only the three methods that return ReadResult pass through kept. The info, tag, writer and
  // transform calls are forwarded unchanged.
  imaging::ImageFileInfo readFileInfo(const fs::path& file) override { return m_codec.readFileInfo(file); }
  imaging::ReadResult readImage(const fs::path& file) override { return kept(m_codec.readImage(file)); }
  imaging::ReadResult decodeJpeg(const fs::path& file, int scale) override {
    return kept(m_codec.decodeJpeg(file, scale));
  }
  imaging::ReadResult readScaled(const fs::path& file, int scale) override {
    return kept(m_codec.readScaled(file, scale));
  }
  imaging::CodecResult writeBmp(const fs::path& file, const imaging::Image& image) override {
    return m_codec.writeBmp(file, image);
  }
  imaging::CodecResult writeJpeg(const fs::path& file, const imaging::Image& image, int quality) override {
    return m_codec.writeJpeg(file, image, quality);
  }
  imaging::CodecResult writeTiff(const fs::path& file, const imaging::Image& image) override {
    return m_codec.writeTiff(file, image);
  }
  imaging::CodecResult writePng(const fs::path& file, const imaging::Image& image) override {
    return m_codec.writePng(file, image);
  }
  std::optional<imaging::TiffTags> readTiffTags(const fs::path& file) override { return m_codec.readTiffTags(file); }
  imaging::TransformResult transformJpeg(std::string_view jpeg, imaging::JpegTransform transform) override {
    return m_codec.transformJpeg(jpeg, transform);
  }

 private:
  // Returns the read as it came; its only side effect is recording the warning.
  imaging::ReadResult kept(imaging::ReadResult read) {
    if (read.damaged()) warning = read.warning;
    return read;
  }
  // Each WarningCodec owns its own backend, and every override delegates to it.
  imaging::CodecBackend m_codec;
};

}  // namespace

// Makes each IMAGE's thumbnail for the --cell size through files::thumbnailFor, with a filtered
// loader at factor 1.0 and an empty GlobalFilter, and writes it as BMP. It shares outputTargets,
// checkTarget and runEachFile with decode, and reports whether the result is cached.
std::string runThumbnail(const std::vector<std::string>& args) {
  const Options options(args, {"--cell", "-o", "--cache-dir"}, {"--overwrite"});
  const std::vector<std::string> images = options.files("IMAGE", 1, SIZE_MAX);
  const IntPair cell = parseIntPair("--cell", options.required("--cell"), 1);
  const std::string output = options.required("-o");
  const bool overwrite = options.has("--overwrite");
  const std::vector<OutputTarget> targets = outputTargets(images, output, overwrite, ".bmp");
  const bool toStandardOutput = output == kStandardOutput;
  // Without a cache folder nothing is saved: a cache in a fresh temporary
  // folder stands in and is never written.
  const std::optional<std::string> cacheDir = options.value("--cache-dir");
  // Without --cache-dir the cache points at a path under /nonexistent, and thumbnailFor is told
  // not to save (cacheDir.has_value() is false).
  const files::ThumbnailCache cache(cacheDir ? fs::path(*cacheDir) : fs::path("/nonexistent/lumora-no-cache"));
  WarningCodec codec;
  size_t next = 0;
  return runEachFile("thumb", images, !toStandardOutput, [&](const std::string& image) {
    const OutputTarget& target = targets[next++];
    std::error_code error;
    requireInputFile(image);
    if (!toStandardOutput) checkTarget(target, image, overwrite);
    // Cleared for each file, so an earlier image's warning is not reported again for this one.
    codec.warning.clear();
    // Recorded before the run, so cacheFile can still be named when a cache file was there before
    // but does not count as cached afterwards.
    const bool hadCacheFile = cacheDir && fs::exists(cache.cacheFileOf(image), error);
    const std::optional<imaging::Image> thumbnail =
        files::thumbnailFor(cache, image, cell.first, cell.second, false, cacheDir.has_value(),
                            files::filteredPictureLoader(codec, 1.0, enhance::GlobalFilter{}));
    // A missing thumbnail is turned into a reason by reading the file again through the same
    // codec.
    if (!thumbnail) throw UsageError(fileFailure(image, whyNotAnImage(codec, image)));
    if (!codec.warning.empty()) std::cerr << "lumora-cli thumb: warning: " << codec.warning << '\n';
    if (toStandardOutput) {
      writeToStandardOutput(imaging::encodeBmp(*thumbnail));
      return std::string();
    }
    writeOutput(target.path, overwrite, [&](const fs::path& file) {
      const imaging::CodecResult written = codec.writeBmp(file, *thumbnail);
      return written.ok() ? Status{} : Status::failure(written.message);
    });
    // cached needs a cache folder, a cache file that exists after the run, and the cache's isValid
    // check for this image.
    const bool cached = cacheDir && fs::exists(cache.cacheFileOf(image), error) && cache.isValid(image);
    JsonWriter json;
    json.beginObject();
    json.key("file").value(image);
    json.key("width").value(thumbnail->width());
    json.key("height").value(thumbnail->height());
    json.key("cached").value(cached);
    // Names the cache file if it is cached now or existed before the run; otherwise the value is
    // an empty string.
    json.key("cacheFile").value(cached || hadCacheFile ? cache.cacheFileOf(image).string() : std::string());
    json.key("output").value(target.path);
    json.endObject();
    return json.text();
  });
}

}  // namespace lumora::cli
