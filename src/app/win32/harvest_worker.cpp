#include "app/win32/harvest_worker.h"

#include <utility>

namespace vestrel {

void THarvestWorker::Start(std::shared_ptr<THarvestRun> run) {
  Join();
  run_ = std::move(run);
  ended_ = false;
  error_ = nullptr;
  thread_ = std::thread([this] { Run(); });
}

void THarvestWorker::Run() {
  try {
    while (run_->Step()) {
    }
  } catch (...) {
    error_ = std::current_exception();
  }
  ended_ = true;
  PostMessageW(window_, end_message_, 0, 0);
}

void THarvestWorker::Stop() {
  if (run_) run_->Cancel();
  Join();
}

void THarvestWorker::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace vestrel
