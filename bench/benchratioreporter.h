#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

// The console report, plus the real time and counters of every finished run
// by function name, so that a program can print its figures as ratios against
// a baseline measured in the same run.
class BenchRatioReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal.
    BenchRatioReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular)
    {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            m_realTime[run.run_name.function_name] = run.GetAdjustedRealTime();
            for (const auto& counter : run.counters)
                m_counters[run.run_name.function_name + "." + counter.first] = counter.second.value;
        }
    }

    // "ratio: <what> X" (measured / baseline, real time); a note when either did not run.
    void printRatio(const char* what, const std::string& measured, const std::string& baseline) const
    {
        const auto m = m_realTime.find(measured);
        const auto b = m_realTime.find(baseline);
        if (m == m_realTime.end() || b == m_realTime.end() || b->second <= 0) {
            std::printf("ratio: %s n/a (%s or %s did not run)\n", what, measured.c_str(), baseline.c_str());
            return;
        }
        std::printf("ratio: %s %.2f\n", what, m->second / b->second);
    }

    // "<what>: <value>" of a counter a benchmark set.
    void printCounter(const char* what, const std::string& function, const std::string& counter) const
    {
        const auto found = m_counters.find(function + "." + counter);
        if (found == m_counters.end())
            std::printf("%s: n/a\n", what);
        else
            std::printf("%s: %.0f\n", what, found->second);
    }

private:
    std::map<std::string, double> m_realTime;
    std::map<std::string, double> m_counters;
};
