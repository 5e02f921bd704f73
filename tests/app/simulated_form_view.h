// A stand-in for the main window in the form's tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/Vestrel1.h"
#include "app/capture_view.h"
#include "app/main_form_layout.h"

namespace vestrel {

// The main window's controls as values, logging every change in order.
class TSimulatedFormView final : public TMainFormView {
 public:
  TCaptureViewState State;
  TRect Bounds{0, 0, kFormWidth, kFormHeight};
  std::vector<std::string> Log;
  bool Closed = false;

  std::string RepEditText() const override { return State.RepEdit; }
  std::string RepStartEditText() const override { return State.RepStartEdit; }
  void SetTopLevEditText(const std::string& text) override {
    Log.push_back("TopLevEdit=" + text);
    State.TopLevEdit = text;
  }
  void SetStaticWndEditText(const std::string& text) override {
    Log.push_back("StaticWndEdit=" + text);
    State.StaticWndEdit = text;
  }
  void SetScrollerEditText(const std::string& text) override {
    Log.push_back("ScrollerEdit=" + text);
    State.ScrollerEdit = text;
  }
  void SetGrabBtnEnabled(bool enabled) override {
    Log.push_back(std::string("GrabBtn ") + (enabled ? "on" : "off"));
    State.GrabBtnEnabled = enabled;
  }
  void SetMemo1Text(const std::string& text) override {
    Log.push_back("Memo1=" + text);
    State.Memo1 = text;
  }
  void SetCopyBtnEnabled(bool enabled) override {
    Log.push_back(std::string("CopyBtn ") + (enabled ? "on" : "off"));
    State.CopyBtnEnabled = enabled;
  }
  void AppendMemo1Text(const std::string& text) override {
    Log.push_back("Memo1+=" + text);
    State.Memo1 += text;
  }
  void SetStatus(const std::string& text, TStatusAction action) override {
    Log.push_back("Status=" + text);
    State.SetStatus(text, action);
  }
  void SetHarvesting(bool harvesting) override {
    Log.push_back(std::string("Harvesting ") + (harvesting ? "on" : "off"));
    State.Harvesting = harvesting;
  }
  void SetRepEditText(const std::string& text) override {
    Log.push_back("RepEdit=" + text);
    State.RepEdit = text;
  }
  void SetRepStartEditText(const std::string& text) override {
    Log.push_back("RepStartEdit=" + text);
    State.RepStartEdit = text;
  }
  void CloseWindow() override {
    Log.push_back("close");
    Closed = true;
  }
  TRect BoundsRect() const override { return Bounds; }
  void SetBoundsRect(const TRect& bounds) override {
    Log.push_back("bounds");
    Bounds = bounds;
  }
  TRect RestoredBoundsRect() const override { return Bounds; }
  // The Save dialog answers SaveAnswer (nullopt: cancelled), and keeps what it was asked.
  std::optional<std::string> AskSaveFileName(const std::string& folder,
                                             const std::string& name) override {
    Log.push_back("SaveDialog " + folder + " " + name);
    return SaveAnswer;
  }
  std::optional<std::string> SaveAnswer;
};

}  // namespace vestrel
