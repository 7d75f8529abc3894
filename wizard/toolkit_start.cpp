// The toolkit's start watched through its message handler, which sees its warnings and its fatal error
// before the abort that would follow.
#include "toolkit_start.h"

#include <QString>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "support/printable.h"

namespace {

// The text between the first quotes after marker in text, when marker is there.
bool QuotedAfter(const std::string& text, const std::string& marker, std::string& quoted) {
  const size_t at = text.find(marker);
  if (at == std::string::npos) return false;
  const size_t open = text.find('"', at + marker.size());
  const size_t close = open == std::string::npos ? open : text.find('"', open + 1);
  if (close == std::string::npos) return false;
  quoted = text.substr(open + 1, close - open - 1);
  return true;
}

bool Said(const ToolkitStartFailure& failure, const std::string& words) {
  for (const std::string& warning : failure.warnings)
    if (warning.find(words) != std::string::npos) return true;
  return false;
}

// The platforms the toolkit lists as its own in the fatal error, "" when it lists none.
std::string AvailablePlatforms(const std::string& fatal) {
  const std::string marker = "Available platform plugins are:";
  const size_t at = fatal.find(marker);
  if (at == std::string::npos) return {};
  std::string list = fatal.substr(at + marker.size());
  while (!list.empty() && (list.front() == ' ' || list.front() == '\n')) list.erase(list.begin());
  while (!list.empty() && (list.back() == '.' || list.back() == '\n' || list.back() == ' ')) list.pop_back();
  return list;
}

std::string Quoted(const std::string& text) {
  return "'" + kiro::support::Printable(text) + "'";
}

// Why no window could open, as the toolkit's words and the environment tell it.
std::string Reason(const ToolkitStartFailure& failure) {
  std::string platform;
  for (const std::string& warning : failure.warnings) {
    if (!QuotedAfter(warning, "Could not find the Qt platform plugin", platform)) continue;
    const std::string available = AvailablePlatforms(failure.fatal);
    return "the toolkit has no platform " + Quoted(platform) + " (named by -platform or QT_QPA_PLATFORM" +
           (available.empty() ? std::string() : "; it has " + kiro::support::Printable(available)) + ")";
  }
  if (Said(failure, "could not connect to display"))
    return failure.display.empty() ? "no display is set (DISPLAY is empty)"
                                   : "the display " + Quoted(failure.display) + " (DISPLAY) does not answer";
  if (Said(failure, "wl_display") || Said(failure, "wayland"))
    return failure.waylandDisplay.empty()
               ? "no Wayland display is set (WAYLAND_DISPLAY is empty)"
               : "the Wayland display " + Quoted(failure.waylandDisplay) + " (WAYLAND_DISPLAY) does not answer";
  if (failure.display.empty() && failure.waylandDisplay.empty()) return "no display is set (DISPLAY is empty)";
  // Neither: the toolkit's own first words, which say more than a guess.
  const std::string& first = failure.warnings.empty() ? failure.fatal : failure.warnings.front();
  return "the toolkit said: " + kiro::support::QuotedWord(first.substr(0, first.find('\n')), 200);
}

// The watch in progress: one at a time, as there is one message handler.
ToolkitStartFailure* watched = nullptr;
QtMessageHandler before = nullptr;  // the handler the watch stands in for

struct HeldMessage {
  QtMsgType type;
  std::string category;
  std::string text;
};
std::vector<HeldMessage>* held = nullptr;

void Watch(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string category = context.category != nullptr ? context.category : "";
  const std::string text = message.toStdString();
  if (type != QtFatalMsg) {
    held->push_back({type, category, text});
    watched->warnings.push_back(category.empty() || category == "default" ? text : category + ": " + text);
    return;
  }
  watched->fatal = text;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  watched->display = display != nullptr ? display : "";
  watched->waylandDisplay = wayland != nullptr ? wayland : "";
  const std::string line = "kirowizard: " + ToolkitStartMessage(*watched) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // Nothing has been written, and the toolkit is half started: ended here, before its abort.
  _exit(1);
}

}  // namespace

std::string ToolkitStartMessage(const ToolkitStartFailure& failure) {
  return "the wizard needs a display, and cannot open its window: " + Reason(failure) +
         "; set DISPLAY, or run it under xvfb-run (xvfb-run -a kirowizard FILE)";
}

ToolkitStartWatch::ToolkitStartWatch() {
  watched = new ToolkitStartFailure;
  held = new std::vector<HeldMessage>;
  before = qInstallMessageHandler(Watch);
}

ToolkitStartWatch::~ToolkitStartWatch() {
  qInstallMessageHandler(before);
  // The toolkit started: what it said meanwhile is said now, as it would have been.
  for (const HeldMessage& message : *held) {
    const QMessageLogContext context(nullptr, 0, nullptr,
                                     message.category.empty() ? nullptr : message.category.c_str());
    qt_message_output(message.type, context, QString::fromStdString(message.text));
  }
  delete held;
  delete watched;
  held = nullptr;
  watched = nullptr;
}
