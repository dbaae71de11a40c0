// Long picture commands and their Cancel on a 24-megapixel picture: each operation's time with no Cancel
// in force and with one in force that never comes (the cost of the checks between rows and of the cancel
// point in its pipeline), and the time from the Cancel to the operation's end (the window is free then:
// the command drops what was made and returns). Run it under `taskset -c 0` for the one-core figures.
#include "platform/imaging/imaging.h"
#include "platform/imaging/imaging_ops.h"
#include "platform/system/cancel.h"
#include "platform/system/errors.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace ops = kv::ops;

namespace {

struct Op {
    const char* name;
    std::function<kv::ImagingPage(const kv::ImagingPage&)> run;
};

double timed(const std::function<void()>& f) {
    QElapsedTimer clock;
    clock.start();
    f();
    return clock.nsecsElapsed() / 1e6;
}

// The operation started under a Cancel that comes after `after` ms: the ms from the Cancel to its end, and
// whether it ended by the Cancel.
double cancelled(const Op& op, const kv::ImagingPage& page, double after, bool& stopped) {
    kv::cancel::Flag flag;
    std::atomic<bool> ended{false};
    QElapsedTimer sinceCancel;
    double tail = 0;
    stopped = false;
    std::thread work([&] {
        const kv::cancel::Scope scope(&flag);
        try {
            op.run(page);
        } catch (const kv::KvError& e) {
            stopped = e.number() == kv::ERR_DIALOG_CANCEL;
        }
        ended = true;
    });
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(qint64(after * 1000));
    while (!ended && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sinceCancel.start();
    flag.request();
    work.join();
    tail = sinceCancel.nsecsElapsed() / 1e6;
    return tail;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int runs = bench::runsOption(args, 3);
    const kv::ImagingPage page{bench::photoImage(6000, 4000), 24};
    const std::vector<Op> list = {
        {"Median 64", [](const kv::ImagingPage& p) { return ops::median(p, 64); }},
        {"Average 64", [](const kv::ImagingPage& p) { return ops::average(p, 64); }},
        {"Sharpen +500", [](const kv::ImagingPage& p) { return ops::sharpen(p, 500); }},
        {"Mosaic 32", [](const kv::ImagingPage& p) { return ops::mosaic(p, 32); }},
        {"Hue +90", [](const kv::ImagingPage& p) { return ops::hue(p, 90); }},
        {"Rotate 30", [](const kv::ImagingPage& p) { return ops::transformPage(p, ops::GeometryOp::rotate(3000, true, 0)); }},
        {"Resample to 150 %", [](const kv::ImagingPage& p) { return ops::transformPage(p, ops::GeometryOp::resize(9000, 6000, true)); }},
    };
    std::printf("%d runs on 6000 x 4000; medians (ms). The Cancel comes at a third of the operation's time.\n\n", runs);
    std::printf("| operation | no Cancel in force | Cancel in force, never pressed | checks' cost | Cancel to end | ended by it |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Op& op : list) {
        std::vector<double> plain, checked, tail;
        int stoppedRuns = 0;
        for (int r = 0; r < runs; ++r) {
            plain.push_back(timed([&] { op.run(page); }));
            kv::cancel::Flag never;
            checked.push_back(timed([&] {
                const kv::cancel::Scope scope(&never);
                op.run(page);
            }));
            bool stopped = false;
            tail.push_back(cancelled(op, page, bench::median(plain) / 3, stopped));
            stoppedRuns += stopped;
        }
        const double a = bench::median(plain), b = bench::median(checked), c = bench::median(tail);
        std::printf("| %s | %.1f | %.1f | %+.1f %% | %.1f | %d of %d |\n", op.name, a, b, (b / a - 1) * 100, c,
                    stoppedRuns, runs);
        const std::string job = std::string("cancel: ") + op.name + " on 24 MP";
        bench::row(job, "program, Cancel to end", c, 0);
        bench::row(job, "program, whole run with the checks", b, 0);
        bench::row(job, "program, whole run without a Cancel in force", a, 0);
    }
    return 0;
}
