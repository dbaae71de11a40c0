// What the benchmarks share: the table row bench/run-all collects, medians, peak memory, the test pictures
// and the corpus of photos, timed child processes and folder sizes. Each is defined once, here and in
// benchsupport.cpp.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <map>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

// ------------------------------------------------------------------------------------------ the table

// One row of bench/run-all's table: the program's figure first, then each contender's, under one job.
// A job's ms may be any time the job names (a 95th percentile, a gap); peakMb 0 leaves memory empty.
void row(const std::string& job, const std::string& who, double ms, double peakMb);

// ------------------------------------------------------------------------------------------ figures

double median(std::vector<double> v);               // 0 when there is nothing
double percentile(std::vector<double> v, double p); // nearest rank, p in 0..1; 0 when there is nothing

// Several runs of one contender: times and peak memory.
struct Series {
    std::vector<double> ms;
    long peakKb = 0; // the highest of the runs
    void add(double runMs, long runPeakKb);
    bool empty() const { return ms.empty(); }
    double time() const { return median(ms); }
    double peakMb() const { return peakKb / 1024.0; }
};

// This process's own memory from /proc/self/status ("VmHWM:", "VmRSS:"), in kilobytes. Unlike getrusage,
// the high-water mark starts anew with the program a child runs, so a child's figure is its own.
long statusKb(const char* key);
inline long peakKb() { return statusKb("VmHWM:"); }
inline long currentKb() { return statusKb("VmRSS:"); }

double cpuMs(const rusage& u);
double cpuMsSelf(); // user and system time of this process so far, all threads

// Options: "--runs N" or a bare number as the first argument give the runs; "--NAME N" an integer.
int runsOption(const QStringList& args, int fallback);
int intOption(const QStringList& args, const QString& name, int fallback);
QString textOption(const QStringList& args, const QString& name, const QString& fallback);
bool flag(const QStringList& args, const QString& name);

// ------------------------------------------------------------------------------------------ pictures

// A photograph-like picture: smooth gradients, edges and fine noise, so a JPEG of it has realistic detail.
QImage photoImage(int w, int h);
// The same picture written as a quality-90 JPEG; the benchmark ends when it cannot be written.
void makePhoto(const QString& path, int w, int h);
// The benchmarks' 24-megapixel photo (6000 x 4000) written into a folder, with a line saying so; its path.
QString make24mpPhoto(const QString& folder);

// The corpus: 500 different photo-like 4000 x 3000 JPEGs (sky, soft shapes with hard edges, sensor noise;
// quality 90), the same bytes every time, made once and kept (a stamp file marks a complete one).
constexpr int CORPUS_COUNT = 500;
constexpr int CORPUS_W = 4000, CORPUS_H = 3000;
QImage corpusPhoto(int index);
bool corpusReady(const QString& dir);
// Makes the corpus unless it is there; false when it cannot be written.
bool ensureCorpus(const QString& dir, int threads = 0);
// The options of a benchmark over the corpus: --runs N (or a bare number first), --count N files,
// --threads N (default all cores), --corpus DIR (default the build folder's).
struct CorpusOptions {
    CorpusOptions(const QStringList& args, int defaultCount, int defaultRuns);
    bool ensureCorpus() const { return bench::ensureCorpus(corpus); }
    int runs;
    int count;
    int threads;
    QString corpus;
};
// The first `count` files of a folder matching `pattern` in name order (all when count < 0).
QStringList filesIn(const QString& dir, const QString& pattern = QStringLiteral("*.jpg"), int count = -1);
// Reads every file once so that every contender reads from the page cache.
void warmUp(const QStringList& files);
qint64 folderBytes(const QString& dir); // files directly in the folder, links not followed

// ------------------------------------------------------------------------------------------ processes

// A finished child process: its wall time, its peak resident size (the largest of its process tree, from
// wait4) and cpu time, what it printed, and whether it exited with 0.
struct Run {
    double ms = 0;
    double cpuMs = 0;
    long peakKb = 0;
    QByteArray out;
    bool ok = false;
    // The fields of the first line it printed, as numbers (a stage child prints "ms peak-kb ...").
    double field(int i) const;
};

using Env = std::map<std::string, std::string>;

// Runs a command (found on PATH) with fork and exec, not posix_spawn: a vfork child would hand this
// process's peak memory on to the program it starts. Its standard output is kept, its errors are shown
// when `quietErrors` is false.
Run run(const QStringList& command, const Env& extra = {}, bool quietErrors = true);
// Runs commands with at most `parallel` at once; the time is from the first start to the last end, the
// peak the largest of them, the cpu time their sum.
Run runPool(const std::vector<QStringList>& commands, int parallel, const Env& extra = {});
// This program again with these arguments; the child's own first two fields are its time and peak memory.
Run runSelf(const QStringList& args);
// A stage child's answer: "ms peak-kb" and any further figures.
void printStage(double ms, const std::vector<double>& more = {});
// The first of the names found on PATH, "" when none is.
QString findTool(const QStringList& names);

} // namespace bench
