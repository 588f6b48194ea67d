#pragma once
#include <QString>

#include <chrono>
#include <functional>

// Small helpers shared by the benchmarks.
namespace BenchSupport {

// Best of `runs` timings of f, in milliseconds (the best run is the least disturbed one).
double bestMilliseconds(int runs, const std::function<void()>& f);

// Resident memory of this process now and at its peak, in kilobytes (from /proc/self/status).
long residentKb();
long peakResidentKb();
void resetPeak(); // the peak starts again from the current resident size

void report(const QString& what, double measured, double baseline, double target);

} // namespace BenchSupport
