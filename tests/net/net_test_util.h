// Helpers shared by the net tests: requests in one line, a worker whose completions can be
// awaited, and a log capture.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "net/transfer.h"
#include "net/worker.h"
#include "store/records.h"
#include "support/log_capture.h"

namespace tarnwick::test {

inline Request make_request(HttpMethod method, const std::string& url)
{
    Request request;
    request.id = 7;
    request.method = method;
    request.url.set(url);
    return request;
}

inline RequestHeader header_row(const std::string& key, const std::string& value, bool disabled = false)
{
    RequestHeader row;
    row.key.set(key);
    row.value.set(value);
    row.disabled = disabled;
    return row;
}

inline QueryParam query_row(const std::string& key, const std::string& value, bool disabled = false)
{
    QueryParam row;
    row.key.set(key);
    row.value.set(value);
    row.disabled = disabled;
    return row;
}

// A form field: a text field, or a file field when `files` are given.
inline FormField form_field(const std::string& key, const std::string& value, std::vector<std::string> files = {})
{
    FormField field;
    field.key.set(key);
    field.value.set(value);
    field.is_file = !files.empty();
    field.file_paths = std::move(files);
    return field;
}

inline EnvironmentVariableField variable(const std::string& name, const std::string& value, bool enabled = true)
{
    EnvironmentVariableField field;
    field.variable.set(name);
    field.value.set(value);
    field.enabled = enabled;
    return field;
}

// What is recorded of every completion, besides the completion itself.
struct CompletionSeen {
    std::uint64_t serial = 0;
    RequestStatus status = RequestStatus::Error;
    bool cancelled = false;
};

// A worker whose completions are kept, to be awaited (and taken) by serial number.
class WorkerHarness {
public:
    WorkerHarness()
        : worker([this](Completion&& completion) {
              std::lock_guard lock(mutex_);
              seen_.push_back({completion.serial, completion.status, completion.cancelled});
              completions_.push_back(std::move(completion));
              arrived_.notify_all();
          })
    {
    }

    std::uint64_t start(const Request& request, const TransferOptions& options = {}, const Environment* environment = nullptr)
    {
        TransferBuild build = build_transfer(request, environment, options);
        EXPECT_NE(build.transfer, nullptr) << build.error;
        if (!build.transfer) return 0;
        return worker.start(request.id, std::move(build.transfer));
    }

    // Takes the completion of `serial`, waiting up to `timeout` for it.
    std::optional<Completion> wait(std::uint64_t serial, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(mutex_);
        std::optional<Completion> found;
        arrived_.wait_for(lock, timeout, [&] {
            for (auto it = completions_.begin(); it != completions_.end(); ++it)
                if (it->serial == serial) {
                    found = std::move(*it);
                    completions_.erase(it);
                    return true;
                }
            return false;
        });
        return found;
    }

    Completion send(const Request& request, const TransferOptions& options = {}, const Environment* environment = nullptr)
    {
        const std::uint64_t serial = start(request, options, environment);
        std::optional<Completion> completion = wait(serial);
        EXPECT_TRUE(completion.has_value()) << "no completion";
        return completion ? std::move(*completion) : Completion{};
    }

    // Every completion handed over so far, in order.
    std::vector<CompletionSeen> completions()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<Completion> completions_;
    std::vector<CompletionSeen> seen_;

public:
    TransferWorker worker;  // last: stopped before the fields above go away
};

}  // namespace tarnwick::test
