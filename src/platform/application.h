// The application's standard exception display: what the program does with an exception that
// escapes an event handler. The Windows build shows a message box with the exception's message;
// natively (and in tests) a hook receives it.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace vestrel {

void ShowException(const std::exception& error);

// Runs handler, the way the application runs an event handler: EAbort is dropped silently,
// any other exception is shown and dropped.
void HandleEvent(const std::function<void()>& handler);

// Replaces the display (tests observe with it); an empty function restores the default.
void SetExceptionDisplay(std::function<void(const std::exception&)> display);

// The application's standard message display: text (UTF-8) in a message box with an OK button
// over the active window, returning when the user has closed it (natively: on stderr).
void ShowMessage(const std::string& text);

// Replaces the message display (tests observe with it); an empty function restores the default.
void SetMessageDisplay(std::function<void(const std::string&)> display);

}  // namespace vestrel
