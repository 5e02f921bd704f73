// Every hostile file through the imgdump program, each in its own process: it must end on its
// own (no signal, no sanitizer report), within 20 seconds, with the expected outcome, and, in
// the plain build, with a peak resident size inside the file's budget.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "hostile/hostile_files.h"

namespace vestrel::testing {
namespace {

constexpr auto kTimeLimit = std::chrono::seconds(20);

struct RunResult {
  bool timed_out = false;
  int wait_status = 0;
  int64_t peak_bytes = 0;
  std::string error_text;
};

// Runs imgdump on input with its dump thrown away; its standard error goes to error_path.
RunResult RunImgdump(const std::string& input, const std::string& error_path) {
  RunResult result;
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int err = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (err < 0 || null < 0) _exit(126);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execl(VESTREL_IMGDUMP, VESTREL_IMGDUMP, input.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
  rusage usage{};
  for (;;) {
    const pid_t done = wait4(pid, &result.wait_status, WNOHANG, &usage);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("wait4 failed");
    if (std::chrono::steady_clock::now() > deadline) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      wait4(pid, &result.wait_status, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  result.peak_bytes = static_cast<int64_t>(usage.ru_maxrss) * 1024;
  std::ifstream err(error_path);
  result.error_text.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
  return result;
}

class HostileFiles : public ::testing::TestWithParam<HostileFile> {};

TEST_P(HostileFiles, EndWithinTimeAndBudget) {
  const HostileFile& file = GetParam();
  const std::filesystem::path dir = VESTREL_HOSTILE_WORK_DIR;
  std::filesystem::create_directories(dir);
  const std::string input = (dir / file.name).string();
  int64_t file_size = 0;
  {
    const std::vector<uint8_t> bytes = file.make();
    file_size = static_cast<int64_t>(bytes.size());
    std::ofstream out(input, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), file_size);
    ASSERT_TRUE(out.good()) << "cannot write " << input;
  }

  const RunResult run = RunImgdump(input, input + ".err");
  ASSERT_FALSE(run.timed_out) << file.name << " still running after 20 s";
  ASSERT_TRUE(WIFEXITED(run.wait_status))
      << file.name << " ended by signal " << WTERMSIG(run.wait_status) << "\n"
      << run.error_text;
  const int status = WEXITSTATUS(run.wait_status);
  if (file.expect_error.empty()) {
    EXPECT_EQ(status, 0) << run.error_text;
  } else {
    EXPECT_EQ(status, 1) << run.error_text;
    EXPECT_NE(run.error_text.find(file.expect_error), std::string::npos)
        << "expected \"" << file.expect_error << "\", got: " << run.error_text;
  }
#if VESTREL_HOSTILE_CHECK_PEAK
  EXPECT_LE(run.peak_bytes, PeakBudget(file, file_size))
      << file.name << ": peak " << (run.peak_bytes >> 20) << " MiB";
#endif
}

INSTANTIATE_TEST_SUITE_P(All, HostileFiles, ::testing::ValuesIn(AllHostileFiles()),
                         [](const ::testing::TestParamInfo<HostileFile>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace vestrel::testing
