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

#include "response_text.h"
#include "store/records.h"
#include "transfer.h"

namespace tarnwick {

// What a finished transfer hands back.
struct Completion {
    std::uint64_t serial = 0;      // the number start() returned for this transfer
    std::int64_t request_id = 0;   // the id given to start()
    RequestStatus status = RequestStatus::Error;  // Success or Error
    CURLcode result = CURLE_OK;    // libcurl's result of the transfer
    // status_code (Success only), time.total (µs), size, headers (of the last response only),
    // data (the body; on Error followed by the error text) and, after a successful transfer,
    // whatever the response processing step filled in.
    Response response;
};

// A send's lifetime, as the caller keeps it:
//   send:       serial = worker.start(request.id, std::move(build.transfer));
//               request.transfer_serial = serial; request.status = Running;
//   cancel:     worker.cancel(request.transfer_serial); request.transfer_serial = 0; ...
//   completion: (on the UI thread) find the request by completion.request_id and apply the
//               completion only when completion_is_current(request, completion), then set
//               transfer_serial to 0. Serial numbers start at 1 and are never reused, so a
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
    // Called on the worker thread for every transfer that ends by itself or cannot be started
    // at all (an Error), but not for cancelled ones nor for those still running at stop(). It
    // should only hand the completion over to the UI thread (a queued call) and return.
    using CompletionHandler = std::function<void(Completion&&)>;
    // Called on the worker thread on the response of every successful transfer, before the
    // completion handler: classification, escaped-Unicode decoding and pretty-printing
    // (process_response_body). May be empty, which leaves the body as received.
    using ResponseProcessor = std::function<void(Response&)>;

    // start(), cancel() and stop() are meant for one thread (the UI thread).
    // Starts the worker thread.
    TransferWorker(CompletionHandler on_completion, ResponseProcessor process_response = process_response_body);
    // Stops it (see stop()).
    ~TransferWorker();
    TransferWorker(const TransferWorker&) = delete;
    TransferWorker& operator=(const TransferWorker&) = delete;

    // Hands a built transfer to the worker and returns its serial number (from 1, never reused).
    // Never blocks on the network. After stop() the transfer is freed at once and no completion
    // ever comes for it.
    std::uint64_t start(std::int64_t request_id, std::unique_ptr<Transfer> transfer);

    // Stops the transfer with this serial and frees it (closing its body file), unless it has
    // already ended. No completion is handed over for it after the worker has taken the cancel;
    // one that was handed over just before is recognised by its serial (see above).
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
    ResponseProcessor process_response_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;  // guards the fields below
    std::vector<Command> commands_;
    std::uint64_t last_serial_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tarnwick
