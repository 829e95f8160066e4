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
        printRatioBetween(what, measured, baseline, 0, goal);
    }

    // The same for a ratio that must stay between LOW and HIGH: "(goal LOW..HIGH)".
    void printRatioBetween(const char* what, const std::string& measured, const std::string& baseline,
                           double low, double high) const
    {
        const double m = realTime(measured);
        const double b = realTime(baseline);
        if (m < 0 || b <= 0) {
            std::printf("ratio: %s n/a (%s or %s did not run)\n", what, measured.c_str(), baseline.c_str());
            return;
        }
        printVerdict(what, m / b, low, high, std::string());
    }

    // The same for two counters of one run: "[M ms vs B ms, NOTE]".
    void printCounterRatio(const char* what, const std::string& function, const std::string& measured,
                           const std::string& baseline, double goal, const std::string& note) const
    {
        // A difference of two processes may come out below zero: what it measures is below the noise.
        const double m = counterValue(function, measured);
        const double b = counterValue(function, baseline);
        if (!hasCounter(function, measured) || b <= 0) {
            std::printf("ratio: %s n/a (%s did not run, or its baseline is not above zero)\n", what,
                        function.c_str());
            return;
        }
        char figures[128];
        std::snprintf(figures, sizeof figures, " [%.3f ms vs %.3f ms, %s]", m, b, note.c_str());
        printVerdict(what, m / b, 0, goal, figures);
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

    bool hasCounter(const std::string& function, const std::string& counter) const
    {
        return m_counters.count(function + "." + counter) > 0;
    }

    // A counter's value; negative when the benchmark did not run or set it.
    double counterValue(const std::string& function, const std::string& counter) const
    {
        const auto found = m_counters.find(function + "." + counter);
        return found == m_counters.end() ? -1 : found->second;
    }

private:
    static void printVerdict(const char* what, double ratio, double low, double high,
                             const std::string& figures)
    {
        const bool within = ratio >= low && ratio <= high;
        if (low > 0)
            std::printf("ratio: %s %.2f (goal %.2f..%.2f) %s%s\n", what, ratio, low, high,
                        within ? "within" : "over", figures.c_str());
        else
            std::printf("ratio: %s %.2f (goal <= %.2f) %s%s\n", what, ratio, high, within ? "within" : "over",
                        figures.c_str());
    }

    std::map<std::string, double> m_realTime;
    std::map<std::string, double> m_counters;
};
