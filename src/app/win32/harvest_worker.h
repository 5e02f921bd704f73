// Runs a harvest on a worker thread, so that the main window goes on answering while the
// report window takes its time with every message (up to the 3 s limit each). The worker posts
// a message to the window when there is news: new pages, or the end.
#pragma once

#include <windows.h>

#include <atomic>
#include <exception>
#include <memory>
#include <thread>

#include "app/report_harvester.h"

namespace vestrel {

class THarvestWorker {
 public:
  // news_message is posted to window, at most one at a time until NewsTaken, and once more at
  // the end.
  THarvestWorker(HWND window, UINT news_message) : window_(window), news_message_(news_message) {}
  ~THarvestWorker() { Join(); }
  THarvestWorker(const THarvestWorker&) = delete;
  THarvestWorker& operator=(const THarvestWorker&) = delete;

  // Steps run on a new thread to its end. A worker runs one harvest at a time.
  void Start(std::shared_ptr<THarvestRun> run);
  // The window has handled a news message: the next step's news is posted again.
  void NewsTaken() { posted_ = false; }
  bool Ended() const { return ended_; }
  // Cancels the run and waits for the thread: one message's time limit at most.
  void Stop();
  // Waits for the thread; the run's exception, if any, is then in Error.
  void Join();
  std::exception_ptr TakeError() { return std::move(error_); }

 private:
  void Run();

  HWND window_;
  UINT news_message_;
  std::shared_ptr<THarvestRun> run_;
  std::thread thread_;
  std::atomic<bool> posted_{false};
  std::atomic<bool> ended_{false};
  std::exception_ptr error_;
};

}  // namespace vestrel
