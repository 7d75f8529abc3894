// The start of the toolkit, which opens the display: where it cannot (no display set, none that answers, a
// platform it does not have), the wizard says so in its own words and ends with status 1, in place of the
// toolkit's abort ("... Reinstalling the application may fix this problem").
#pragma once

#include <string>
#include <vector>

// What the toolkit said before it gave up, and the environment that names the display.
struct ToolkitStartFailure {
  std::vector<std::string> warnings;  // the toolkit's warnings while it started, "category: text"
  std::string fatal;                  // its last word, the fatal error
  std::string display;                // DISPLAY, empty when not set
  std::string waylandDisplay;         // WAYLAND_DISPLAY, empty when not set
};

// The one line the wizard prints (without its name), printable: what kept the toolkit from opening a window
// and how to give the wizard a display ("set DISPLAY, or run it under xvfb-run").
std::string ToolkitStartMessage(const ToolkitStartFailure& failure);

// While it lives, the toolkit's messages are held back; its fatal error prints "kirowizard: " and
// ToolkitStartMessage on standard error and ends the program with status 1. Ended without one, the warnings
// held back are handed on as they would have been printed. Around the making of the application object.
class ToolkitStartWatch {
 public:
  ToolkitStartWatch();
  ~ToolkitStartWatch();
  ToolkitStartWatch(const ToolkitStartWatch&) = delete;
  ToolkitStartWatch& operator=(const ToolkitStartWatch&) = delete;
};
