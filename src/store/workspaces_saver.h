// Writes collections.json on a thread of its own, so the UI thread does not wait for the
// disk, nor for putting a large text together. Each save is still a whole, durable replacement
// (backup, temporary file, fsync, rename; see write_workspaces_file); the saver writes the
// newest text it was given, in the order given, and a text handed over while another is being
// written replaces any older one still waiting. Failures are logged as Errors by the writing
// itself, and each outcome goes to the handler given, if any.
#pragma once

#include "store/workspaces_json.h"
#include "store/workspaces_store.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tarnwick {

class WorkspacesSaver {
public:
    // `guard` is used by the writing thread only while a text is being written; the caller
    // touches it only after `wait`.
    // Told on the writing thread, after each text, the number the text was handed over with,
    // whether it was written, and when not the line for the user saying why.
    using Outcome = std::function<void(std::uint64_t number, bool written, const std::string& failure)>;

    explicit WorkspacesSaver(WorkspacesFileGuard& guard, Outcome outcome = {})
        : guard_(guard), outcome_(std::move(outcome))
    {
    }
    ~WorkspacesSaver() { finish(); }
    WorkspacesSaver(const WorkspacesSaver&) = delete;
    WorkspacesSaver& operator=(const WorkspacesSaver&) = delete;

    // Hands over the whole text of the file at `path`, in parts that the thread puts together;
    // starts the thread on first use. `number` is given back with the outcome.
    void write_later(std::string path, WorkspacesTextParts parts, std::uint64_t number = 0);
    // Returns once every text handed over has been written (or has failed).
    void wait();
    // Writes what is waiting, then stops and joins the thread. The saver may be used again.
    void finish();

    // Texts written and failures since the start (for the tests and the benchmark).
    std::uint64_t written() const;
    std::uint64_t failed() const;

private:
    void run();

    struct Waiting {
        std::string path;
        WorkspacesTextParts parts;
        std::uint64_t number = 0;
    };

    WorkspacesFileGuard& guard_;
    const Outcome outcome_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Waiting> waiting_;
    std::string text_;  // used by the thread only: the text being written, its memory kept
    bool busy_ = false;
    bool stopping_ = false;
    std::uint64_t written_ = 0;
    std::uint64_t failed_ = 0;
    std::thread thread_;
};

}  // namespace tarnwick
