// Per-frame measuring shared by the benches: CPU time of the process and,
// where the kernel allows it, the instructions retired. Instructions hardly
// move when the machine is busy with other work, so they are the figure to
// compare two builds by; the time is the figure to hold against the budget.
#pragma once

#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

inline double CpuMicros() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// CPU time of the calling thread alone: the game's frame, without the work
// that other threads (the file writer, the sound mixer) do beside it.
inline double ThreadCpuMicros() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Counts user-space instructions of this thread; Read() is -1 when counters
// are not available (container without perf access, paranoid kernel).
class InstructionCounter {
 public:
  InstructionCounter() {
    perf_event_attr attr;
    std::memset(&attr, 0, sizeof attr);
    attr.size = sizeof attr;
    attr.type = PERF_TYPE_HARDWARE;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    if (fd_ >= 0) ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  InstructionCounter(const InstructionCounter&) = delete;
  InstructionCounter& operator=(const InstructionCounter&) = delete;

  std::int64_t Read() const {
    std::int64_t value = 0;
    if (fd_ < 0 || read(fd_, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) return -1;
    return value;
  }

 private:
  int fd_ = -1;
};

// Samples of one kind of frame: CPU microseconds and instructions.
class FrameSamples {
 public:
  explicit FrameSamples(std::string name) : name_(std::move(name)) {}

  void Begin() {
    instr0_ = counter().Read();
    t0_ = CpuMicros();
  }
  void End() {
    micros_.push_back(CpuMicros() - t0_);
    const std::int64_t i1 = counter().Read();
    if (instr0_ >= 0 && i1 >= 0) instructions_.push_back(static_cast<double>(i1 - instr0_));
  }

  void Report() const {
    if (micros_.empty()) return;
    std::vector<double> s = micros_;
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s) sum += v;
    const double mean = sum / static_cast<double>(s.size());
    const double p99 = s[std::min(s.size() - 1, s.size() * 99 / 100)];
    std::printf("%-18s frames %5zu  mean %8.1f us  p99 %8.1f us  max %8.1f us  (%4.1f%% of 16.7 ms)", name_.c_str(),
                s.size(), mean, p99, s.back(), mean / 166.67);
    if (instructions_.size() == micros_.size()) {
      double isum = 0;
      for (double v : instructions_) isum += v;
      std::printf("  %7.2f M instr", isum / static_cast<double>(instructions_.size()) / 1e6);
    }
    std::printf("\n");
  }

  double Median() const {
    if (micros_.empty()) return 0;
    std::vector<double> s = micros_;
    std::nth_element(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(s.size() / 2), s.end());
    return s[s.size() / 2];
  }

 private:
  static InstructionCounter& counter() {
    static InstructionCounter c;
    return c;
  }

  std::string name_;
  std::vector<double> micros_, instructions_;
  double t0_ = 0;
  std::int64_t instr0_ = -1;
};

}  // namespace bench
