#pragma once
#include "base/UserPrompts.h"
#include "data/TDM.h"
#include "support/SteppingClock.h"
#include "FixtureGenerator.h"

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
long long heapInUseBytes(); // bytes handed out by malloc and not freed (what a data structure really holds)

// A new database in `dir` made from the schema and filled by the fixture generator; its path.
QString makeDatabase(const QString& dir, const QString& name, const FixtureGenerator::Sizes& sizes);

// Benchmarks ask the user nothing: any prompt is a fault worth seeing.
struct NoPrompts final : UserPrompts {
    void showMessage(const QString& text) override { say(text); }
    void messageBox(const QString& text, const QString&, Icon) override { say(text); }
    bool askYesNo(const QString& text, const QString&, Icon, bool) override { say(text); return false; }
    std::optional<QString> inputBox(const QString&, const QString& prompt, const QString&) override { say(prompt); return {}; }
    bool pickRecord(RecordSet&, int, const QString& caption) override { say(caption); return false; }
    void showError(const QString& text) override { say(text); }
    static void say(const QString& text);
};

// A data module on a given database with a fixed clock and no prompts.
struct DataModule {
    explicit DataModule(const QString& path) {
        dm = std::make_unique<TDM>(TDM::Context::forDatabase(path, clock, prompts));
    }
    SteppingClock clock;
    NoPrompts prompts;
    std::unique_ptr<TDM> dm;
};

void report(const QString& what, double measured, double baseline, double target);

} // namespace BenchSupport
