#pragma once
// The wall time and the process's CPU time (user and system) since a span began, for benches on a
// machine busy with other work, where wall time alone says little; and the memory pages the process
// touched for the first time meanwhile (minor page faults), which cost dearly on a virtual machine.

#include <sys/resource.h>

#include <chrono>

namespace zv::bench {

inline double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct Span {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = CpuSeconds();
  long faults = PageFaults();
  double Wall() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(); }
  double Cpu() const { return CpuSeconds() - cpu; }
  long Faults() const { return PageFaults() - faults; }
};

}  // namespace zv::bench
