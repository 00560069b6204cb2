// A named pipe for the tests of code that must never wait on one: a call that does open it for
// reading (and so waits for a writer) is let go after a generous delay by a writer that comes
// and goes at once, so the test fails instead of hanging.
#pragma once

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tarnwick::test {

class NamedPipe {
public:
    explicit NamedPipe(std::string path) : path_(std::move(path)) { made_ = ::mkfifo(path_.c_str(), 0600) == 0; }
    ~NamedPipe() { ::unlink(path_.c_str()); }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool made() const { return made_; }

    // Runs `call`; true when it returned without a writer having to let it go.
    template <class Call>
    bool returns_without_writer(Call&& call)
    {
        std::mutex mutex;
        std::condition_variable done_changed;
        bool done = false;
        bool let_go = false;
        std::thread rescuer([&] {
            std::unique_lock lock(mutex);
            if (done_changed.wait_for(lock, std::chrono::seconds(20), [&] { return done; })) return;
            let_go = true;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) ::close(fd);
        });
        call();
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        done_changed.notify_one();
        rescuer.join();
        return !let_go;
    }

private:
    std::string path_;
    bool made_ = false;
};

}  // namespace tarnwick::test
