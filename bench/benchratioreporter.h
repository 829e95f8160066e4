#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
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
            // With repetitions, the median of them stands for the run: one slow start of a process on
            // a loaded machine moves a mean, not a median.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred) {
                m_realTime[run.run_name.function_name] =
                    run.iterations > 0 ? run.real_accumulated_time / double(run.iterations) : 0;
                m_medians.insert(run.run_name.function_name);
                continue;
            }
            if (run.run_type != Run::RT_Iteration || run.error_occurred ||
                m_medians.count(run.run_name.function_name) > 0)
                continue;
            // Seconds per iteration, whatever unit the run prints in.
            m_realTime[run.run_name.function_name] =
                run.iterations > 0 ? run.real_accumulated_time / double(run.iterations) : 0;
            for (const auto& counter : run.counters)
                m_counters[run.run_name.function_name + "." + counter.first] = counter.second.value;
        }
    }

    // "ratio: <what> X (goal <= G) within|over" (measured / baseline, real time);
    // a note when either did not run.
    void printRatio(const char* what, const std::string& measured, const std::string& baseline,
                    double goal) const
    {
        const auto m = m_realTime.find(measured);
        const auto b = m_realTime.find(baseline);
        if (m == m_realTime.end() || b == m_realTime.end() || b->second <= 0) {
            std::printf("ratio: %s n/a (%s or %s did not run)\n", what, measured.c_str(), baseline.c_str());
            return;
        }
        const double ratio = m->second / b->second;
        std::printf("ratio: %s %.2f (goal <= %.2f) %s\n", what, ratio, goal,
                    ratio <= goal ? "within" : "over");
    }

    // "ratio: <what> X (goal LOW..HIGH) within|over": a ratio that must stay near 1.
    void printRatioBetween(const char* what, const std::string& measured, const std::string& baseline,
                           double low, double high) const
    {
        const auto m = m_realTime.find(measured);
        const auto b = m_realTime.find(baseline);
        if (m == m_realTime.end() || b == m_realTime.end() || b->second <= 0) {
            std::printf("ratio: %s n/a (%s or %s did not run)\n", what, measured.c_str(), baseline.c_str());
            return;
        }
        const double ratio = m->second / b->second;
        std::printf("ratio: %s %.2f (goal %.2f..%.2f) %s\n", what, ratio, low, high,
                    ratio >= low && ratio <= high ? "within" : "over");
    }

    // "ratio: <what> X (goal <= G) within|over" of (measured - its part) / (baseline - its part): two
    // programs compared without what each pays to start.
    void printRatioOfDifferences(const char* what, const std::string& measured,
                                 const std::string& measuredPart, const std::string& baseline,
                                 const std::string& baselinePart, double goal) const
    {
        const double m = realTime(measured);
        const double mp = realTime(measuredPart);
        const double b = realTime(baseline);
        const double bp = realTime(baselinePart);
        if (m < 0 || mp < 0 || b < 0 || bp < 0 || b - bp <= 0) {
            std::printf("ratio: %s n/a (a run did not finish, or the baseline's part is not below it)\n",
                        what);
            return;
        }
        const double ratio = (m - mp) / (b - bp);
        std::printf("ratio: %s %.2f (goal <= %.2f) %s [%.2f - %.2f ms vs %.2f - %.2f ms]\n", what, ratio,
                    goal, ratio <= goal ? "within" : "over", m * 1e3, mp * 1e3, b * 1e3, bp * 1e3);
    }

    // Real seconds per iteration of a finished run; negative when it did not run.
    double realTime(const std::string& function) const
    {
        const auto found = m_realTime.find(function);
        return found == m_realTime.end() ? -1 : found->second;
    }

    // "<what>: <value>" of a counter a benchmark set.
    void printCounter(const char* what, const std::string& function, const std::string& counter) const
    {
        const double value = counterValue(function, counter);
        if (value < 0)
            std::printf("%s: n/a\n", what);
        else
            std::printf("%s: %.0f\n", what, value);
    }

    // "<what>: <value> (goal <= G) within|over" of a counter a benchmark set.
    void printCounter(const char* what, const std::string& function, const std::string& counter,
                      double goal) const
    {
        const double value = counterValue(function, counter);
        if (value < 0)
            std::printf("%s: n/a\n", what);
        else
            std::printf("%s: %.0f (goal <= %.0f) %s\n", what, value, goal, value <= goal ? "within" : "over");
    }

    // A counter's value; negative when the benchmark did not run or set it.
    double counterValue(const std::string& function, const std::string& counter) const
    {
        const auto found = m_counters.find(function + "." + counter);
        return found == m_counters.end() ? -1 : found->second;
    }

private:
    std::map<std::string, double> m_realTime;
    std::set<std::string> m_medians;
    std::map<std::string, double> m_counters;
};
