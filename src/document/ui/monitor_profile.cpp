/*
 * Reads the monitor's ICC profile from the _ICC_PROFILE property of the first X11 screen's root
 * window. It returns no profile when Qt is not on X11 or any step fails.
 */
#include "document/ui/monitor_profile.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>

namespace lumora::document::ui {

std::optional<imaging::IccProfile> monitorProfile() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->connection() == nullptr) return std::nullopt;
  xcb_connection_t* connection = x11->connection();
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (screens.rem == 0) return std::nullopt;
  static const char kAtom[] = "_ICC_PROFILE";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(kAtom) - 1, kAtom), nullptr);
  if (atom == nullptr) return std::nullopt;
  const xcb_atom_t name = atom->atom;
  // xcb allocates replies with malloc; the atom value is copied out before the free.
  std::free(atom);
  if (name == XCB_ATOM_NONE) return std::nullopt;
  // A profile is at most a few megabytes; the length is in 32-bit units.
  xcb_get_property_reply_t* property = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, screens.data->root, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 16u << 20),
      nullptr);
  if (property == nullptr) return std::nullopt;
  std::optional<imaging::IccProfile> profile;
  const int length = xcb_get_property_value_length(property);
  // Only 8-bit data of at least 128 bytes, the size of an ICC header, is taken. Anything else
  // gives no profile.
  if (property->format == 8 && length >= 128) {
    const auto* bytes = static_cast<const uint8_t*>(xcb_get_property_value(property));
    profile = imaging::IccProfile(bytes, bytes + length);
  }
  std::free(property);
  return profile;
}

}  // namespace lumora::document::ui
