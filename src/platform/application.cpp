#include "platform/application.h"

#include "platform/exceptions.h"

namespace vestrel {

// The platform's own display, in application_native.cpp or win32/application_win32.cpp.
void ShowExceptionOnPlatform(const std::exception& error);
void ShowMessageOnPlatform(const std::string& text);

namespace {
std::function<void(const std::exception&)>& Display() {
  static std::function<void(const std::exception&)> display;
  return display;
}
std::function<void(const std::string&)>& MessageDisplay() {
  static std::function<void(const std::string&)> display;
  return display;
}
}  // namespace

void ShowException(const std::exception& error) {
  if (Display())
    Display()(error);
  else
    ShowExceptionOnPlatform(error);
}

void HandleEvent(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EAbort&) {
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void SetExceptionDisplay(std::function<void(const std::exception&)> display) {
  Display() = std::move(display);
}

void ShowMessage(const std::string& text) {
  if (MessageDisplay())
    MessageDisplay()(text);
  else
    ShowMessageOnPlatform(text);
}

void SetMessageDisplay(std::function<void(const std::string&)> display) {
  MessageDisplay() = std::move(display);
}

}  // namespace vestrel
