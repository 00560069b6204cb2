// The one worker thread that runs every transfer. It alone drives the libcurl multi handle:
// the UI thread hands it transfers to start and to cancel through a locked queue and wakes it
// with curl_multi_wakeup. Finished transfers come back through a completion handler.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "net/byte_buffer.h"
#include "store/records.h"
#include "transfer.h"

namespace tarnwick {

// What a finished or cancelled transfer hands back.
struct Completion {
    std::uint64_t serial = 0;      // the number start() returned for this transfer
    std::int64_t request_id = 0;   // the id given to start()
    RequestStatus status = RequestStatus::Error;  // Success or Error; Initial when cancelled
    CURLcode result = CURLE_OK;    // libcurl's result of the transfer
    bool cancelled = false;        // cancel() stopped it; `body` holds what had arrived
    // The body as received; after an Error followed by the error text. Kept out of `response`
    // so a large body is never copied: the completion handler prepares the texts from it.
    ByteBuffer body;
    // status_code (Success only), time.total (µs), size and headers (of the last response only).
    Response response;
};

// A send's lifetime, as the caller keeps it:
//   send:       serial = worker.start(request.id, std::move(build.transfer));
//               request.transfer_serial = serial; request.status = Running;
//   cancel:     worker.cancel(request.transfer_serial); request.transfer_serial = 0; ...
//   completion: (on the UI thread) find the request by completion.request_id and apply the
//               completion only when completion_is_current(request, completion), then set
//               transfer_serial to 0. A cancelled transfer's completion (what had arrived)
//               carries the same serial: the caller keeps transfer_serial at cancel and
//               takes it only while the request is no longer running. Serial numbers start at 1 and are never reused, so a
//               completion that was already on its way when the request was cancelled or sent
//               again carries a serial the request no longer holds, and is dropped.
// The rule above: whether a completion belongs to the transfer the request is running now.
inline bool completion_is_current(const Request& request, const Completion& completion)
{
    return request.id == completion.request_id && request.transfer_serial != 0 &&
           request.transfer_serial == completion.serial;
}

class TransferWorker {
public:
    // Called on the worker thread for every transfer that ends by itself, cannot be started at
    // all (an Error) or is cancelled, but not for those still running at stop(). Every other
    // transfer waits while it runs: work that grows with the body (preparing it for display)
    // belongs on a thread of its own, which hands the result to the UI thread.
    using CompletionHandler = std::function<void(Completion&&)>;

    // start(), cancel() and stop() are meant for one thread (the UI thread).
    // Starts the worker thread.
    explicit TransferWorker(CompletionHandler on_completion);
    // Stops it (see stop()).
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Hands a built transfer to the worker and returns its serial number (from 1, never reused).
    // Never blocks on the network. After stop() the transfer is freed at once and no completion
    // ever comes for it.
    std::uint64_t start(std::int64_t request_id, std::unique_ptr<Transfer> transfer);

    // Stops the transfer with this serial and frees it (closing its body file), unless it has
    // already ended. Its completion, marked cancelled, then hands over the bytes received.
    void cancel(std::uint64_t serial);

    // Stops the worker: a flag and a wake-up, then a join. Transfers still running are removed
    // and freed. When it returns, the completion handler is not running and is never called
    // again. Safe to call more than once.
    void stop();

private:
    struct StartCommand {
        std::uint64_t serial;
        std::int64_t request_id;
        std::unique_ptr<Transfer> transfer;
    };
    struct CancelCommand {
        std::uint64_t serial;
    };
    using Command = std::variant<StartCommand, CancelCommand>;

    void run();

    CompletionHandler on_completion_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;  // guards the fields below
    std::vector<Command> commands_;
    std::uint64_t last_serial_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarnwick
