// Running a command's jobs: each one caught, on as many worker threads as asked for.
#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "commands.h"

// A plain false and a caught exception both end as false with a non-empty error; exceptions not
// derived from std::exception pass through.
bool runCaught(const std::function<bool(std::string& error)>& job, std::string& error)
{
    try {
        if (job(error))
            return true;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty())
        error = "failed";
    return false;
}

// work must not throw: an exception leaving a worker thread ends the program.
void runOnWorkers(unsigned jobs, size_t count, const std::function<void(size_t index)>& work)
{
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i; (i = next.fetch_add(1)) < count;)
            work(i);
    };
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    // Zero jobs means one thread per core; the calling thread is one of them, hence the loop from
    // 1.
    size_t threads = std::min<size_t>(jobs ? jobs : cores, count);
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back(worker);
    worker();
    for (std::thread& w : workers)
        w.join();
}
