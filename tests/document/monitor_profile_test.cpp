// The monitor's colour profile as an X11 desktop publishes it: the bytes of
// the root window's _ICC_PROFILE property, read through the program's own
// connection to a virtual X server (Xvfb) started for these tests.

#include "document/ui/monitor_profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <lcms2.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/icc_profiles.h"

namespace lumora::document::ui {
namespace {

// Xvfb on a display of its own choosing, and the program's application on
// it, for the whole run.
class VirtualDisplay : public ::testing::Environment {
 public:
  void SetUp() override {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    m_server = ::fork();
    ASSERT_GE(m_server, 0);
    if (m_server == 0) {
      ::close(ready[0]);
      const std::string fd = std::to_string(ready[1]);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(ready[1]);
    // The server writes its display number once it takes connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (::poll(&wait, 1, 20000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(ready[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start (it is one of the test dependencies)";
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "monitor_profile_tests";
    static char* argv[] = {name, nullptr};
    m_application = std::make_unique<QGuiApplication>(argc, argv);
  }

  void TearDown() override {
    m_application.reset();
    if (m_server > 0) {
      ::kill(m_server, SIGTERM);
      ::waitpid(m_server, nullptr, 0);
    }
  }

 private:
  pid_t m_server = -1;
  std::unique_ptr<QGuiApplication> m_application;
};

// Another client of the same server: how a colour manager publishes the
// profile (or takes it away).
class RootProperty {
 public:
  RootProperty() : m_connection(xcb_connect(nullptr, nullptr)) {
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    static const char kName[] = "_ICC_PROFILE";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof(kName) - 1, kName), nullptr);
    m_atom = atom->atom;
    std::free(atom);
  }
  ~RootProperty() {
    xcb_delete_property(m_connection, m_root, m_atom);
    sync();
    xcb_disconnect(m_connection);
  }
  RootProperty(const RootProperty&) = delete;
  RootProperty& operator=(const RootProperty&) = delete;

  void set(const std::vector<uint8_t>& bytes, uint8_t format = 8) {
    const auto units = static_cast<uint32_t>(bytes.size() / (format / 8));
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, m_atom, XCB_ATOM_CARDINAL, format, units,
                        bytes.data());
    sync();
  }

 private:
  // A round trip: the server has done every request sent before it.
  void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

  xcb_connection_t* m_connection;
  xcb_window_t m_root = 0;
  xcb_atom_t m_atom = 0;
};

std::vector<uint8_t> srgbProfile() {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  std::vector<uint8_t> bytes = test_support::profileBytes(srgb);
  cmsCloseProfile(srgb);
  return bytes;
}

TEST(MonitorProfile, IsTheRootWindowsProfileByteForByte) {
  RootProperty published;
  const std::vector<uint8_t> profile = srgbProfile();
  ASSERT_GE(profile.size(), 128u);
  published.set(profile);
  const std::optional<imaging::IccProfile> read = monitorProfile();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, profile);
}

TEST(MonitorProfile, ALargeProfileIsReadWhole) {
  RootProperty published;
  // A profile with large lookup tables runs to hundreds of kilobytes.
  std::vector<uint8_t> large(600 * 1024);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + i / 251);
  published.set(large);
  const std::optional<imaging::IccProfile> read = monitorProfile();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), large.size());
  EXPECT_EQ(*read, large);
}

TEST(MonitorProfile, NoneWithoutAPropertyOrWithOneThatCannotBeAProfile) {
  {
    RootProperty published;
    published.set({});
  }
  EXPECT_FALSE(monitorProfile().has_value()) << "no property";
  RootProperty published;
  published.set(std::vector<uint8_t>(100, 1));
  EXPECT_FALSE(monitorProfile().has_value()) << "shorter than a profile's header";
  published.set(std::vector<uint8_t>(512, 1), 32);
  EXPECT_FALSE(monitorProfile().has_value()) << "32-bit items, not bytes";
}

}  // namespace
}  // namespace lumora::document::ui

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new lumora::document::ui::VirtualDisplay);
  return RUN_ALL_TESTS();
}
