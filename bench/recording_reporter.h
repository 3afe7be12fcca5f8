#pragma once

// A console reporter that also keeps each run's real time by name, so a
// benchmark program can print ratios between its runs at the end.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace lumora::bench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Real time of the run whose name is `name`, 0 when it did not run.
  [[nodiscard]] double time(const std::string& name) const {
    const auto found = m_times.find(name);
    return found == m_times.end() ? 0 : found->second;
  }

 private:
  std::map<std::string, double> m_times;
};

}  // namespace lumora::bench
