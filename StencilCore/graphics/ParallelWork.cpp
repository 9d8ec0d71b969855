#include "StencilCore/graphics/ParallelWork.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace stencil::ParallelWork {

namespace {

constexpr int kMaxThreads = 64;

std::atomic<int> configuredThreads{0};  // 0: the usable CPUs

// Set while this thread runs pieces of some parallel work, so nested calls run serially.
thread_local bool insideParallelWork = false;

// The lowest ThreadLimit alive on this thread (kMaxThreads when there is none).
thread_local int threadLimit = kMaxThreads;

// Threads a call of this thread may use: the set or usable-CPU count, under this thread's limit.
int threadsForThisThread() { return std::min(threadCount(), threadLimit); }

// One forEach call. Pieces are handed out through `next`; the caller waits until `finished` reaches count.
struct Job {
    size_t count = 0;
    const std::function<void(size_t)>* body = nullptr;
    std::atomic<size_t> next{0};
    std::atomic<size_t> finished{0};
    std::mutex lock;
    std::condition_variable allDone;
    std::exception_ptr error;

    // Runs pieces until none are left. `body` is only touched for a claimed piece, and the caller cannot
    // return before every claimed piece has finished, so a late helper never sees a dangling body.
    void run() {
        const bool outer = insideParallelWork;
        insideParallelWork = true;
        for (;;) {
            const size_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) break;
            try {
                (*body)(i);
            } catch (...) {
                std::lock_guard guard(lock);
                if (!error) error = std::current_exception();
            }
            if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == count) {
                std::lock_guard guard(lock);
                allDone.notify_all();
            }
        }
        insideParallelWork = outer;
    }
};

// Worker threads started on first use and kept until the process ends. The queue holds one ticket per
// helper a job asked for; a ticket of a job that is already done is a no-op.
class Pool {
public:
    static Pool& shared() {
        static Pool pool;
        return pool;
    }

    // Adds `helpers` tickets for the job and sees that at least that many workers come. Only one missing
    // worker is started here; each new worker starts the next one still missing, so the caller gets to
    // its own pieces after one thread start instead of after all of them (a start is a costly system call
    // on a virtual machine).
    void submit(const std::shared_ptr<Job>& job, int helpers) {
        {
            std::lock_guard guard(lock_);
            wanted_ = std::max(wanted_, helpers);
            if (int(workers_.size()) < helpers) workers_.emplace_back([this] { workerLoop(); });
            for (int i = 0; i < helpers; ++i) tickets_.push_back(job);
        }
        if (helpers == 1) wake_.notify_one();
        else wake_.notify_all();
    }

    ~Pool() {
        {
            std::lock_guard guard(lock_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : workers_) t.join();
    }

private:
    void startAnotherIfWanted() {
        std::lock_guard guard(lock_);
        if (stopping_ || int(workers_.size()) >= wanted_) return;
        try {
            workers_.emplace_back([this] { workerLoop(); });
        } catch (...) {
            // No more threads to be had: the workers there are take the tickets.
        }
    }

    void workerLoop() {
        startAnotherIfWanted();
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock guard(lock_);
                wake_.wait(guard, [this] { return stopping_ || !tickets_.empty(); });
                if (tickets_.empty()) return;  // stopping
                job = std::move(tickets_.front());
                tickets_.pop_front();
            }
            job->run();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Job>> tickets_;
    std::vector<std::thread> workers_;
    int wanted_ = 0;  // the most helpers a job asked for
    bool stopping_ = false;
};

// Tasks of the whole system that are runnable now, the calling thread included (the fourth field of
// /proc/loadavg, "running/total"), or -1 where that cannot be read.
int runnableTasksNow() {
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    const char* end = text + n;
    const char* p = text;
    for (int field = 0; field < 3 && p != end; ++field) {  // skip the three load averages
        while (p != end && *p != ' ') ++p;
        while (p != end && *p == ' ') ++p;
    }
    int running = -1;
    const auto [last, error] = std::from_chars(p, end, running);
    if (error != std::errc() || last == end || *last != '/') return -1;
    return running;
}

// The CPUs the cgroup v2 quotas of this process allow (its own cgroup's cpu.max and those above it; the
// lowest counts), or 0 for no limit. Read once: a quota rarely changes while a program runs.
int cgroupQuotaCpus() {
    static const int cpus = [] {
        std::ifstream self("/proc/self/cgroup");
        std::string line, path;
        while (std::getline(self, line))
            if (line.rfind("0::", 0) == 0) path = line.substr(3);
        if (path.empty() || path.find("..") != std::string::npos) return 0;
        int lowest = 0;
        for (;;) {
            std::ifstream limit("/sys/fs/cgroup" + (path == "/" ? std::string() : path) + "/cpu.max");
            std::string text;
            if (limit && std::getline(limit, text)) {
                const int n = cpusOfQuota(text);
                if (n > 0 && (lowest == 0 || n < lowest)) lowest = n;
            }
            if (path == "/" || path.empty()) break;
            const size_t slash = path.rfind('/');
            path = slash == 0 || slash == std::string::npos ? std::string("/") : path.substr(0, slash);
        }
        return lowest;
    }();
    return cpus;
}

// The default thread count less the CPUs that other runnable tasks take. `usable` is this process's share
// of the `hardware` threads; the system's runnable tasks are counted against all of them. Sampled at most
// every 50 ms: a reading costs three system calls, and a separation makes hundreds of parallel calls.
int defaultThreadsNow(int usable) {
    const int hardware = std::max(int(std::thread::hardware_concurrency()), usable);
    using Clock = std::chrono::steady_clock;
    static std::atomic<int64_t> sampledAt{0};
    static std::atomic<int> threads{0};
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    const int last = threads.load(std::memory_order_relaxed);
    if (last > 0 && now - sampledAt.load(std::memory_order_relaxed) < 50) return last;
    const int running = runnableTasksNow();
    const int n = running < 0 ? usable : threadsBesideLoad(usable, hardware, running - 1);
    threads.store(n, std::memory_order_relaxed);
    sampledAt.store(now, std::memory_order_relaxed);
    return n;
}

}  // namespace

int threadsBesideLoad(int wanted, int hardware, int otherRunnable) {
    const int idle = hardware - std::max(otherRunnable, 0);
    return std::max(1, std::min(wanted, idle));
}

int cpusOfQuota(std::string_view cpuMax) {
    const auto number = [](std::string_view text, int64_t& value) {
        const auto [last, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        return error == std::errc() && last == text.data() + text.size();
    };
    while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' ')) cpuMax.remove_suffix(1);
    const size_t space = cpuMax.find(' ');
    if (space == std::string_view::npos) return 0;
    int64_t quota = 0, period = 0;
    if (!number(cpuMax.substr(0, space), quota) || !number(cpuMax.substr(space + 1), period)) return 0;  // "max": none
    if (quota <= 0 || period <= 0) return 0;
    return int(std::min<int64_t>((quota + period - 1) / period, 1 << 20));
}

int usableCpuCount() {
    const int hardware = std::max(int(std::thread::hardware_concurrency()), 1);
    int usable = hardware;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) usable = std::min(usable, std::max(CPU_COUNT(&set), 1));
    if (const int quota = cgroupQuotaCpus(); quota > 0) usable = std::min(usable, quota);
    return usable;
}

int threadCount() {
    const int configured = configuredThreads.load(std::memory_order_relaxed);
    if (configured > 0) return configured;
    return std::clamp(usableCpuCount(), 1, kMaxThreads);
}

void setThreadCount(int count) {
    configuredThreads.store(count <= 0 ? 0 : std::min(count, kMaxThreads), std::memory_order_relaxed);
}

ThreadLimit::ThreadLimit(int threads) : previous_(threadLimit) {
    threadLimit = std::min(previous_, std::clamp(threads, 1, kMaxThreads));
}

ThreadLimit::~ThreadLimit() { threadLimit = previous_; }

int threadsForWork(size_t work, size_t workPerThread) {
    const size_t per = std::max<size_t>(workPerThread, 1);
    const size_t wanted = work / per + (work % per >= (per + 1) / 2 ? 1 : 0);  // to the nearest, halves up
    return int(std::clamp<size_t>(wanted, 1, size_t(threadCount())));
}

void forEach(size_t count, const std::function<void(size_t)>& body) {
    if (count == 0) return;
    size_t threads = std::min<size_t>(size_t(threadsForThisThread()), count);
    if (threads > 1 && !insideParallelWork && configuredThreads.load(std::memory_order_relaxed) <= 0)
        threads = std::min<size_t>(threads, size_t(defaultThreadsNow(threadCount())));
    if (threads <= 1 || insideParallelWork) {
        for (size_t i = 0; i < count; ++i) body(i);
        return;
    }
    auto job = std::make_shared<Job>();
    job->count = count;
    job->body = &body;
    try {
        Pool::shared().submit(job, int(threads) - 1);
    } catch (...) {
        // No threads to be had: do the work here.
        job->run();
    }
    job->run();
    {
        std::unique_lock guard(job->lock);
        job->allDone.wait(guard, [&] { return job->finished.load(std::memory_order_acquire) == count; });
    }
    if (job->error) std::rethrow_exception(job->error);
}

void forEachCostliestFirst(size_t count, const std::function<size_t(size_t)>& cost,
                           const std::function<void(size_t)>& body) {
    std::vector<std::pair<size_t, size_t>> order(count);  // (cost, index)
    for (size_t i = 0; i < count; ++i) order[i] = {cost(i), i};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    forEach(count, [&](size_t k) { body(order[k].second); });
}

void forEachRange(size_t count, size_t grain, const std::function<void(size_t begin, size_t end)>& body) {
    if (count == 0) return;
    const size_t threads = size_t(threadsForThisThread());
    const size_t minSize = std::max<size_t>(grain, 1);
    size_t pieces = std::min(threads * 4, (count + minSize - 1) / minSize);
    if (threads <= 1 || insideParallelWork || pieces <= 1) {
        body(0, count);
        return;
    }
    const size_t size = (count + pieces - 1) / pieces;
    pieces = (count + size - 1) / size;
    forEach(pieces, [&](size_t piece) { body(piece * size, std::min(count, (piece + 1) * size)); });
}

}  // namespace stencil::ParallelWork
