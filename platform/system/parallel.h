// Work split over Qt's global thread pool with the calling thread taking part. The caller takes back every
// part no pool thread has started and runs it itself, so it only ever waits for parts already running: a
// call from inside the pool (a command's work, a loop inside a loop) ends however few threads the pool has,
// one included, and never waits for work queued behind its own.
#pragma once

#include <functional>

namespace kv::parallel {

// Runs part(i) once for every i in [0, count), in any order, on the calling thread and idle pool threads;
// returns when every part has ended. The first exception of a part stops the parts not yet begun and
// reaches the caller.
void forEach(int count, const std::function<void(int)>& part);

} // namespace kv::parallel
