/*
 * Implements the measuring helpers the benchmarks share. Timings take the best of several runs on
 * the steady clock. Memory figures come from Linux's /proc/self/status and from glibc's mallinfo2,
 * and the resident peak is reset through /proc/self/clear_refs. Fixture databases are created,
 * given the schema and filled in that order. Prompts the benchmarks do not expect are printed to
 * stderr, and results are printed as one-line ratio reports.
 */
#include "BenchSupport.h"

#include "data/FbConnection.h"
#include "data/SqlScript.h"

#include <QDir>
#include <QFile>

#include <malloc.h>

#include <algorithm>
#include <cstdio>

namespace BenchSupport {

double bestMilliseconds(int runs, const std::function<void()>& f) {
    // Starting at 1e300 lets the first run always replace it; with runs <= 0 the result stays
    // 1e300.
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

namespace {
// Takes the first line that starts with name, drops the name, trims it and converts the first
// space-separated token: "VmRSS:   12345 kB" gives 12345. Returns -1 when the file cannot be
// opened or no line matches.
long statusField(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name)) return line.mid(static_cast<qsizetype>(std::char_traits<char>::length(name))).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

long residentKb() { return statusField("VmRSS:"); }
long peakResidentKb() { return statusField("VmHWM:"); }

long long heapInUseBytes() {
    const struct mallinfo2 info = mallinfo2();
    // uordblks counts bytes in use from the arenas and hblkhd counts bytes in mmapped blocks, so
    // large allocations are included too.
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened, the peak is silently left as it was.
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

QString makeDatabase(const QString& dir, const QString& name, const FixtureGenerator::Sizes& sizes) {
    const QString path = QDir(dir).filePath(name);
    FbConnection::createDatabase(path);
    FbConnection connection({path, TDM::kUser, TDM::kPassword, {}});
    SqlScript::runFile(connection, QString::fromUtf8(REROVO_SCHEMA));
    FixtureGenerator::fill(connection, sizes);
    return path;
}

void NoPrompts::say(const QString& text) {
    std::fprintf(stderr, "unexpected prompt: %s\n", text.toLocal8Bit().constData());
}

void report(const QString& what, double measured, double baseline, double target) {
    // When the ratio is over the target, the report prints OVER instead of OK.
    const double ratio = measured / baseline;
    std::printf("%-58s %9.1f vs %9.1f  ratio %.2f  (target <= %.2f) %s\n", what.toLocal8Bit().constData(), measured,
                baseline, ratio, target, ratio <= target ? "OK" : "OVER");
}

} // namespace BenchSupport
