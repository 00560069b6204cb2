#include "store/workspaces_saver.h"

namespace tarnwick {

void WorkspacesSaver::write_later(std::string path, WorkspacesTextParts parts, std::uint64_t number)
{
    std::unique_lock lock(mutex_);
    waiting_.emplace(Waiting{std::move(path), std::move(parts), number});  // an older waiting text is dropped
    if (!thread_.joinable()) {
        stopping_ = false;
        thread_ = std::thread([this] { run(); });
    }
    changed_.notify_all();
}

void WorkspacesSaver::wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !waiting_ && !busy_; });
}

void WorkspacesSaver::finish()
{
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        changed_.notify_all();
    }
    thread_.join();
    thread_ = std::thread();
}

std::uint64_t WorkspacesSaver::written() const
{
    std::lock_guard lock(mutex_);
    return written_;
}

std::uint64_t WorkspacesSaver::failed() const
{
    std::lock_guard lock(mutex_);
    return failed_;
}

void WorkspacesSaver::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return waiting_ || stopping_; });
        if (!waiting_) return;  // stopping, nothing left to write
        Waiting job = std::move(*waiting_);
        waiting_.reset();
        busy_ = true;
        lock.unlock();
        job.parts.put_together(text_);
        job.parts = {};  // what the records no longer hold is released here, not on the UI thread
        std::string failure;
        const bool ok = write_workspaces_file(job.path, text_, guard_, &failure);
        text_.clear();
        // Told before `wait` can return, so an outcome is never later than the text after it.
        if (outcome_) outcome_(job.number, ok, failure);
        lock.lock();
        busy_ = false;
        ++(ok ? written_ : failed_);
        changed_.notify_all();
    }
}

}  // namespace tarnwick
