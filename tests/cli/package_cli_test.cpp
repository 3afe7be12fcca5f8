// lumora-cli package: photos added to a session as a print package, and the
// packages of a file listed, a damaged file read as far as it goes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "imaging/codec_backend.h"
#include "support/cli_run.h"
#include "support/image_fixtures.h"
#include "support/temp_dir.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;
using test_support::runLumoraCli;

// Each test gets a fresh folder with a 160 x 120 JPEG whose name holds a space, and a packages
// file with CRLF line endings.
class CliPackage : public ::testing::Test {
 protected:
  CliPackage() {
    imaging::CodecBackend codec;
    photo = (folder.path() / "class photo.jpg").string();
    EXPECT_TRUE(codec.writeJpeg(photo, test_support::filledImage(160, 120, {40, 80, 200}), 90).ok());
    packages = (folder.path() / "packages.txt").string();
    std::ofstream(packages, std::ios::binary) << "[Portrait]\r\n1 of 5 x 7\r\n2 of 3.5 x 5\r\n8 of 2.5 x 3.5\r\n"
                                              << "[Wallets]\r\n8 of 2.5 x 3.5\r\n12 of nothing\r\n";
  }

  test_support::TempDir folder;
  std::string photo;
  std::string packages;
};

TEST_F(CliPackage, ListsWhatADamagedFileHoldsAndNamesTheLinePassedOver) {
  const test_support::CliResult listed = runLumoraCli({"package", "--list", "--packages", packages});
  ASSERT_EQ(listed.status, 0) << listed.err;
  const nlohmann::json json = nlohmann::json::parse(listed.out);
  ASSERT_EQ(json["packages"].size(), 2u);
  EXPECT_EQ(json["packages"][0]["name"], "Portrait");
  EXPECT_EQ(json["packages"][0]["prints"], 11);
  // Sizes keep file order: index 1 is the 3.5 x 5 line.
  EXPECT_EQ(json["packages"][0]["sizes"][1]["width"], 3.5);
  // The passed-over line adds no size to Wallets.
  EXPECT_EQ(json["packages"][1]["sizes"].size(), 1u);
  ASSERT_EQ(json["problems"].size(), 1u);
  // The skipped line is reported both in the JSON and on standard error.
  EXPECT_NE(json["problems"][0].get<std::string>().find("line 7"), std::string::npos);
  EXPECT_NE(listed.err.find("line 7"), std::string::npos);
}

TEST_F(CliPackage, WritesTheSessionOfThePackageLaidOutAndNeverOverAFileUnasked) {
  const std::string session = (folder.path() / "order.ses").string();
  // Kept so the identical command can be run again below, against the session it wrote.
  const std::vector<std::string> args{"package", photo,    "--name",    "portrait",   "--packages", packages,  "--dpi",
                                      "300x300", "--page", "2550x3300", "--fit-mode", "Crop Image", "--write", session};
  const test_support::CliResult made = runLumoraCli(args);
  ASSERT_EQ(made.status, 0) << made.err;
  const nlohmann::json json = nlohmann::json::parse(made.out);
  // "portrait" was asked for and "Portrait" comes back, so the name matches regardless of case.
  EXPECT_EQ(json["package"], "Portrait");
  EXPECT_EQ(json["added"], 11);
  EXPECT_EQ(json["pageCount"], 2);
  // The first entry is the 5 x 7 print, written as the path and then its size in inches with two
  // decimals.
  EXPECT_EQ(json["entries"][0]["line"], photo + " <5.00 x 7.00>");

  // The session written is the queue: laid out again, the same entries.
  const test_support::CliResult laidOut =
      runLumoraCli({"layout", "--session", session, "--dpi", "300x300", "--page", "2550x3300"});
  ASSERT_EQ(laidOut.status, 0) << laidOut.err;
  // Laying out the written session again yields all 11 entries.
  EXPECT_EQ(nlohmann::json::parse(laidOut.out)["entries"].size(), 11u);

  // Taken so the refused second run can be shown to leave the file untouched.
  const auto before = fs::last_write_time(session);
  const test_support::CliResult again = runLumoraCli(args);
  EXPECT_EQ(again.status, 2);
  EXPECT_NE(again.err.find("--overwrite"), std::string::npos) << again.err;
  EXPECT_EQ(fs::last_write_time(session), before);
}

TEST_F(CliPackage, AnUnknownNameOrAnUnreadablePhotoIsBadInput) {
  const test_support::CliResult unknown = runLumoraCli(
      {"package", photo, "--name", "Family", "--packages", packages, "--dpi", "300x300", "--page", "2550x3300"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("no package named 'Family'"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("Portrait, Wallets"), std::string::npos) << unknown.err;

  // 200 bytes of 'x' under a .jpg name, which cannot be decoded.
  const std::string notPhoto = (folder.path() / "notes.jpg").string();
  std::ofstream(notPhoto) << std::string(200, 'x');
  const test_support::CliResult partly = runLumoraCli({"package", photo, notPhoto, "--name", "Wallets", "--packages",
                                                       packages, "--dpi", "300x300", "--page", "2550x3300"});
  // The run is bad input, yet it still prints JSON: the readable photo's 8 Wallets prints were
  // added.
  EXPECT_EQ(partly.status, 2);
  const nlohmann::json json = nlohmann::json::parse(partly.out);
  EXPECT_EQ(json["added"], 8);
  EXPECT_EQ(json["unreadable"][0], notPhoto);
  EXPECT_NE(partly.err.find(notPhoto), std::string::npos);
}

}  // namespace
}  // namespace lumora
