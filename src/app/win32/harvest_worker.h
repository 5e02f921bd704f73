// Runs a harvest on a worker thread, so that the main window goes on answering while the
// report window takes its time with every message (up to the 3 s limit each). The worker posts
// a message to the window at the end; the window takes the pages meanwhile from the run.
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
  // end_message is posted to window when a run has ended.
  THarvestWorker(HWND window, UINT end_message) : window_(window), end_message_(end_message) {}
  ~THarvestWorker() { Join(); }
  THarvestWorker(const THarvestWorker&) = delete;
  THarvestWorker& operator=(const THarvestWorker&) = delete;

  // Steps run on a new thread to its end. A worker runs one harvest at a time.
  void Start(std::shared_ptr<THarvestRun> run);
  bool Ended() const { return ended_; }
  // Cancels the run and waits for the thread: one message's time limit at most.
  void Stop();
  // Waits for the thread; the run's exception, if any, is then in Error.
  void Join();
  std::exception_ptr TakeError() { return std::move(error_); }

 private:
  void Run();

  HWND window_;
  UINT end_message_;
  std::shared_ptr<THarvestRun> run_;
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::exception_ptr error_;
};

}  // namespace vestrel
