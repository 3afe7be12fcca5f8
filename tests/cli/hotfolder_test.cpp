// lumora-cli hotfolder as a script runs it: the program watches a real
// folder while the test writes photos into it, prints a JSON line a page,
// and ends cleanly on SIGINT.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/line_file.h"
#include "enhance/filter_file.h"
#include "enhance/filter_params.h"
#include "imaging/codec_backend.h"
#include "support/cups_outbox.h"
#include "support/image_fixtures.h"
#include "support/ppm.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using lumora::test_support::TempDir;
using nlohmann::json;
using namespace std::chrono_literals;

// The command running in the background, its standard output read a line
// at a time as it comes.
class HotFolderRun {
 public:
  HotFolderRun(std::vector<std::string> args, const fs::path& stateHome) {
    args.insert(args.begin(), {LUMORA_CLI_PATH, "hotfolder"});
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    m_err = stateHome / "stderr";
    m_pid = ::fork();
    if (m_pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int err = ::open(m_err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      ::setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
      std::vector<char*> argv;
      for (std::string& arg : args) argv.push_back(arg.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    m_out = out[0];
    ::fcntl(m_out, F_SETFL, O_NONBLOCK);
  }
  ~HotFolderRun() {
    if (m_pid > 0 && !m_ended) {
      ::kill(m_pid, SIGKILL);
      int status = 0;
      ::waitpid(m_pid, &status, 0);
    }
    if (m_out >= 0) ::close(m_out);
  }
  HotFolderRun(const HotFolderRun&) = delete;
  HotFolderRun& operator=(const HotFolderRun&) = delete;

  // Every line printed so far, parsed.
  const std::vector<json>& lines() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(m_out, buffer, sizeof buffer);
      if (got <= 0) break;
      m_pending.append(buffer, static_cast<size_t>(got));
    }
    for (size_t end = m_pending.find('\n'); end != std::string::npos; end = m_pending.find('\n')) {
      m_lines.push_back(json::parse(m_pending.substr(0, end), nullptr, false));
      m_pending.erase(0, end + 1);
    }
    return m_lines;
  }
  // The lines that tell of a page printed.
  std::vector<json> pages() {
    std::vector<json> found;
    for (const json& line : lines()) {
      if (line.contains("page")) found.push_back(line);
    }
    return found;
  }
  // Waits (up to about 30 s) until `done` holds for the lines so far.
  template <typename Done>
  bool waitUntil(Done done) {
    for (int look = 0; look < 300; ++look) {
      if (done(lines())) return true;
      std::this_thread::sleep_for(100ms);
    }
    return done(lines());
  }
  // SIGINT, then the exit status once the program has ended.
  int interrupt() {
    ::kill(m_pid, SIGINT);
    return waitForEnd();
  }
  // The exit status of a run that ends by itself (bad input); -1 when it
  // has not ended after about 10 s.
  int waitForEnd() {
    int status = 0;
    pid_t ended = 0;
    for (int look = 0; look < 1000 && ended == 0; ++look) {
      ended = ::waitpid(m_pid, &status, WNOHANG);
      if (ended == 0) std::this_thread::sleep_for(10ms);
    }
    if (ended != m_pid) return -1;
    m_ended = true;
    ::fcntl(m_out, F_SETFL, 0);
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(m_out, buffer, sizeof buffer)) > 0) m_pending.append(buffer, static_cast<size_t>(got));
    (void)lines();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  [[nodiscard]] std::string errors() const { return lumora::readWholeFile(m_err).value_or(""); }

 private:
  pid_t m_pid = -1;
  int m_out = -1;
  bool m_ended = false;
  fs::path m_err;
  std::string m_pending;
  std::vector<json> m_lines;
};

// A flat-colour JPEG photo as bytes.
std::string jpegPhoto(lumora::imaging::Image::Bgr colour, int32_t width = 400, int32_t height = 600) {
  lumora::imaging::CodecBackend codec;
  return codec.encodeJpeg(lumora::test_support::filledImage(width, height, colour), 90).value_or("");
}

// Writes `bytes` in `pieces` parts, `pause` apart, as a slow copy does.
void writeSlowly(const fs::path& file, const std::string& bytes, int pieces, std::chrono::milliseconds pause,
                 const std::function<void()>& between) {
  std::ofstream out(file, std::ios::binary);
  const size_t piece = bytes.size() / pieces + 1;
  for (size_t at = 0; at < bytes.size(); at += piece) {
    out.write(bytes.data() + at, static_cast<std::streamsize>(std::min(piece, bytes.size() - at)));
    out.flush();
    between();
    std::this_thread::sleep_for(pause);
  }
}

// Pixels of page `pdf` near `colour` (each channel within 40), at 20 dpi.
int pixelsOf(const fs::path& pdf, std::array<int, 3> colour) {
  TempDir raster;
  const std::string prefix = (raster.path() / "page").string();
  const std::string command = "pdftoppm -r 20 -singlefile '" + pdf.string() + "' '" + prefix + "'";
  if (std::system(command.c_str()) != 0) return -1;
  const lumora::test_support::Ppm page =
      lumora::test_support::readPpm(lumora::readWholeFile(prefix + ".ppm").value_or(""));
  int found = 0;
  for (int y = 0; y < page.height; ++y) {
    for (int x = 0; x < page.width; ++x) {
      const std::array<int, 3> seen = page.at(x, y);
      bool near = true;
      for (int c = 0; c < 3; ++c) near = near && std::abs(seen[c] - colour[c]) <= 40;
      found += near;
    }
  }
  return found;
}

std::vector<std::string> photosOf(const std::vector<json>& pages) {
  std::vector<std::string> photos;
  for (const json& page : pages) {
    for (const json& photo : page["photos"]) photos.push_back(fs::path(photo.get<std::string>()).filename());
  }
  return photos;
}

class HotFolderCli : public ::testing::Test {
 protected:
  HotFolderCli() {
    fs::create_directories(watched);
    fs::create_directories(pdfs);
    fs::create_directories(state);
  }
  std::vector<std::string> pdfArgs() const {
    return {"--watch",     watched.string(), "--bounds", "4x6",      "--pdf-dir",
            pdfs.string(), "--after",        "1",        "--settle", "0.5"};
  }
  // The run, once it watches: a photo that was there before is offered
  // as it starts, and photos written after that are new.
  std::unique_ptr<HotFolderRun> startWatching(const std::vector<std::string>& args) {
    std::ofstream(watched / "before.jpg", std::ios::binary) << jpegPhoto({128, 128, 128});
    auto run = std::make_unique<HotFolderRun>(args, state);
    EXPECT_TRUE(run->waitUntil([](const std::vector<json>& lines) { return !lines.empty(); })) << run->errors();
    return run;
  }

  TempDir dir;
  fs::path watched = dir.path() / "incoming";
  fs::path pdfs = dir.path() / "pdf";
  fs::path state = dir.path() / "state";
};

TEST_F(HotFolderCli, PrintsPhotosWrittenSlowlyOnceEachAfterTheirWritingEndedAndCountsAnUnreadableOneFailed) {
  std::unique_ptr<HotFolderRun> watching = startWatching(pdfArgs());
  HotFolderRun& run = *watching;
  EXPECT_EQ(run.lines().front(), json::parse(R"({"offered":["before.jpg"]})"));
  // Each photo takes about two seconds to write, longer than the settle
  // and quiet times together: a photo taken while still growing would be
  // printed before its writing ended.
  const auto noPage = [&run] { EXPECT_TRUE(run.pages().empty()) << "a page printed while a photo was being written"; };
  writeSlowly(watched / "red.jpg", jpegPhoto({30, 30, 220}), 5, 400ms, noPage);
  writeSlowly(watched / "green.jpg", jpegPhoto({30, 200, 30}), 5, 400ms, noPage);
  std::ofstream(watched / "broken.jpg", std::ios::binary) << "\xFF\xD8\xFF this is no picture";
  ASSERT_TRUE(run.waitUntil([](const std::vector<json>& lines) {
    int printed = 0;
    bool failed = false;
    for (const json& line : lines) {
      if (line.contains("page")) printed += static_cast<int>(line["photos"].size());
      failed = failed || line.contains("failed");
    }
    return printed >= 2 && failed;
  })) << run.errors();
  const std::vector<json> pages = run.pages();
  std::vector<std::string> printed = photosOf(pages);
  std::sort(printed.begin(), printed.end());
  EXPECT_EQ(printed, (std::vector<std::string>{"green.jpg", "red.jpg"}));
  // Whole photos on the pages: about 80 x 120 pixels each at 20 dpi.
  int red = 0;
  int green = 0;
  for (const json& page : pages) {
    red += pixelsOf(page["output"].get<std::string>(), {220, 30, 30});
    green += pixelsOf(page["output"].get<std::string>(), {30, 200, 30});
  }
  EXPECT_GT(red, 8000);
  EXPECT_GT(green, 8000);

  EXPECT_EQ(run.interrupt(), 1) << "a failed photo makes the run end non-zero";
  const std::vector<json>& lines = run.lines();
  int failedLines = 0;
  for (const json& line : lines) {
    if (!line.contains("failed") || line.contains("stopped")) continue;
    ++failedLines;
    EXPECT_EQ(fs::path(line["failed"].get<std::string>()).filename(), "broken.jpg");
  }
  EXPECT_EQ(failedLines, 1);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), json::parse(R"({"stopped":true,"printed":2,"failed":1,"waiting":0})"));
}

TEST_F(HotFolderCli, ARestartPrintsNothingTwiceAndOffersOnlyWhatItDidNotPrint) {
  {
    std::unique_ptr<HotFolderRun> first = startWatching(pdfArgs());
    std::ofstream(watched / "red.jpg", std::ios::binary) << jpegPhoto({30, 30, 220});
    ASSERT_TRUE(first->waitUntil([&](const auto&) { return !first->pages().empty(); })) << first->errors();
    EXPECT_EQ(first->interrupt(), 0);
  }
  // Left by an earlier day, never printed: offered, not printed.
  std::ofstream(watched / "old.jpg", std::ios::binary) << jpegPhoto({128, 128, 128});
  HotFolderRun second(pdfArgs(), state);
  ASSERT_TRUE(second.waitUntil([](const std::vector<json>& lines) { return !lines.empty(); }));
  EXPECT_EQ(second.lines().front(), json::parse(R"({"offered":["before.jpg","old.jpg"]})"));
  std::ofstream(watched / "green.jpg", std::ios::binary) << jpegPhoto({30, 200, 30});
  ASSERT_TRUE(second.waitUntil([&](const auto&) { return !second.pages().empty(); })) << second.errors();
  EXPECT_EQ(photosOf(second.pages()), std::vector<std::string>{"green.jpg"});
  EXPECT_EQ(second.interrupt(), 0);
  EXPECT_EQ(photosOf(second.pages()), std::vector<std::string>{"green.jpg"});
}

TEST_F(HotFolderCli, PageFullPrintsAFullPageAndKeepsTheRestWaiting) {
  // Letter takes three 4 x 6 photos: two upright, one turned below them.
  std::unique_ptr<HotFolderRun> watching = startWatching(
      {"--watch", watched.string(), "--bounds", "4x6", "--pdf-dir", pdfs.string(), "--page-full", "--settle", "0.3"});
  HotFolderRun& run = *watching;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
    std::ofstream(watched / name, std::ios::binary) << jpegPhoto({30, 30, 220});
  }
  ASSERT_TRUE(run.waitUntil([&](const auto&) { return !run.pages().empty(); })) << run.errors();
  EXPECT_EQ(photosOf(run.pages()), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(run.interrupt(), 0);
  EXPECT_EQ(run.pages().size(), 1u);
  EXPECT_EQ(run.lines().back(), json::parse(R"({"stopped":true,"printed":3,"failed":0,"waiting":1})"));
}

TEST_F(HotFolderCli, SigintEndsTheRunWithNothingHalfPrinted) {
  // Many large photos at once, each with a filter that sharpens it, so
  // that every picture is decoded, filtered and encoded again and the
  // signal comes while pages are being made.
  lumora::imaging::Image noise(1600, 2400);
  std::mt19937 random(7);
  for (int32_t y = 0; y < noise.height(); ++y) {
    for (int32_t x = 0; x < noise.width(); ++x) {
      const auto value = static_cast<uint8_t>(random());
      noise.setPixel(x, y, {value, static_cast<uint8_t>(255 - value), 128});
    }
  }
  const std::string photo = lumora::imaging::CodecBackend().encodeJpeg(noise, 90).value_or("");
  lumora::enhance::FilterParams sharpen;
  lumora::enhance::clearFilterParams(sharpen);
  sharpen.texts.sharpen = "5";
  lumora::enhance::parseFilterParams(sharpen);
  for (int i = 0; i < 24; ++i) {
    const fs::path file = watched / ("photo" + std::to_string(100 + i) + ".jpg");
    std::ofstream(file, std::ios::binary) << photo;
    ASSERT_TRUE(lumora::enhance::writeFilterFile(lumora::enhance::filterFileOf(file.string()), sharpen));
  }
  HotFolderRun run({"--watch", watched.string(), "--bounds", "4x6", "--pdf-dir", pdfs.string(), "--after", "0",
                    "--settle", "0.2", "--print-existing"},
                   state);
  ASSERT_TRUE(run.waitUntil([&](const auto&) { return !run.pages().empty(); })) << run.errors();
  EXPECT_EQ(run.interrupt(), 0) << run.errors();
  const std::vector<json>& lines = run.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.back().value("stopped", false));
  // Every file in the folder is a page it reported, and whole.
  std::vector<std::string> reported;
  for (const json& page : run.pages()) reported.push_back(fs::path(page["output"].get<std::string>()).filename());
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(pdfs)) found.push_back(entry.path().filename());
  std::sort(reported.begin(), reported.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, reported);
  for (const std::string& name : found) {
    EXPECT_EQ(std::system(("pdfinfo '" + (pdfs / name).string() + "' > /dev/null 2>&1").c_str()), 0) << name;
  }
  // What was not printed is neither logged nor lost: the next run offers it.
  const int printed = lines.back()["printed"].get<int>();
  EXPECT_EQ(printed + lines.back()["waiting"].get<int>(), 24);
  HotFolderRun again(pdfArgs(), state);
  ASSERT_TRUE(again.waitUntil([](const std::vector<json>& seen) { return !seen.empty(); }));
  const json offered = again.lines().front();
  EXPECT_EQ(static_cast<int>(offered.value("offered", json::array()).size()), 24 - printed) << offered.dump();
  EXPECT_EQ(again.interrupt(), 0);
}

TEST_F(HotFolderCli, PrintsThroughARealCupsQueue) {
  // Skipped where nobody set up the test queue; in CI its absence fails.
  const bool required = lumora::test_support::cupsRequired();
  if (std::system("lpstat -p LumoraPDF > /dev/null 2>&1") != 0) {
    ASSERT_FALSE(required) << "no LumoraPDF queue, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no LumoraPDF queue";
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr) {
    ASSERT_FALSE(required) << "no HOME for the queue's output, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "no HOME for the queue's output";
  }
  const lumora::test_support::CupsOutbox jobs(fs::path(home) / "PDF");
  std::unique_ptr<HotFolderRun> watching = startWatching(
      {"--watch", watched.string(), "--bounds", "4x6", "--printer", "LumoraPDF", "--after", "1", "--settle", "0.3"});
  HotFolderRun& run = *watching;
  std::ofstream(watched / "cupsgreen.jpg", std::ios::binary) << jpegPhoto({30, 200, 30});
  ASSERT_TRUE(run.waitUntil([&](const auto&) { return !run.pages().empty(); })) << run.errors();
  EXPECT_EQ(run.pages().front()["output"], "printer LumoraPDF");
  // The job is titled by the photo it holds.
  const std::optional<fs::path> job = jobs.waitForNewJob(
      [] { ::usleep(200000); }, [](const std::string& name) { return name.find("cupsgreen") != std::string::npos; });
  if (!job) {
    ASSERT_FALSE(required) << "the queue wrote no PDF, and LUMORA_REQUIRE_CUPS=1";
    GTEST_SKIP() << "the queue wrote no PDF";
  }
  EXPECT_GT(pixelsOf(*job, {30, 200, 30}), 8000);
  std::error_code ignored;
  fs::remove(*job, ignored);
  EXPECT_EQ(run.interrupt(), 0);
}

TEST_F(HotFolderCli, RefusesBadInputWithExitStatusTwo) {
  const std::vector<std::vector<std::string>> cases{
      {"--watch", watched.string(), "--bounds", "4x6"},
      {"--watch", watched.string(), "--bounds", "4x6", "--pdf-dir", pdfs.string(), "--printer", "P"},
      {"--watch", (dir.path() / "none").string(), "--bounds", "4x6", "--pdf-dir", pdfs.string()},
      {"--watch", watched.string(), "--bounds", "0x6", "--pdf-dir", pdfs.string()},
      {"--watch", watched.string(), "--bounds", "4x6", "--pdf-dir", pdfs.string(), "--after", "-1"},
      {"--watch", watched.string(), "--bounds", "4x6", "--pdf-dir", (dir.path() / "none").string()},
      {"--watch", watched.string(), "--bounds", "4x6", "--pdf-dir", pdfs.string(), "--filter", "sepia"},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args[3] + " " + args.back());
    HotFolderRun run(args, state);
    EXPECT_EQ(run.waitForEnd(), 2) << run.errors();
    EXPECT_NE(run.errors().find("lumora-cli hotfolder: "), std::string::npos) << run.errors();
  }
}

}  // namespace
