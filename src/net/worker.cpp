#include "worker.h"

#include <iterator>
#include <map>

#include "base/check.h"
#include "base/log.h"
#include "curl_codes.h"

namespace tarnwick {
namespace {

// An idle worker sleeps this long in the poll unless woken; with transfers running, libcurl
// shortens the wait to its own timers.
constexpr int idle_poll_ms = 1000;

struct Running {
    std::int64_t request_id = 0;
    std::unique_ptr<Transfer> transfer;
};

// The error text follows what arrived, on a line of its own; when even that cannot be stored,
// it stands alone.
void append_error_text(ByteBuffer& body, std::string_view text)
{
    const std::string_view arrived = body.view();
    const bool at_line_start = arrived.empty() || arrived.back() == '\n';
    if ((at_line_start || body.append("\n")) && body.append(text)) return;
    body.clear();
    (void)body.append(text);
}

// The completion of a finished transfer; its response buffers are moved into it.
Completion finish(std::uint64_t serial, std::int64_t request_id, Transfer& transfer, CURLcode result)
{
    Completion completion;
    completion.serial = serial;
    completion.request_id = request_id;
    completion.result = result;
    Response& response = completion.response;

    curl_off_t total_us = 0;
    curl_off_t size = 0;
    TW_REQUIRE(curl_easy_getinfo(transfer.easy, CURLINFO_TOTAL_TIME_T, &total_us) == CURLE_OK);
    TW_REQUIRE(curl_easy_getinfo(transfer.easy, CURLINFO_SIZE_DOWNLOAD_T, &size) == CURLE_OK);
    response.time.total = total_us + transfer.redirected_time_us;
    response.size = size;
    completion.body = std::move(transfer.body);
    response.headers = std::move(transfer.headers);

    if (result == CURLE_OK) {
        long code = 0;
        TW_REQUIRE(curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK);
        completion.status = RequestStatus::Success;
        response.status_code = static_cast<std::uint16_t>(code);
    } else {
        completion.status = RequestStatus::Error;
        if (transfer.stopped != TransferStop::None) {
            // Stopped by the write or header callback: say why, not libcurl's write error.
            const std::string text = transfer_stop_text(transfer.stopped, completion.body.size());
            LOG_WARN("Response stopped:", text);
            append_error_text(completion.body, text);
            return completion;
        }
        if (result == CURLE_UNSUPPORTED_PROTOCOL) {
            append_error_text(completion.body, unsupported_protocol_text(transfer));
            return completion;
        }
        const std::string description = curl_error_description(result, transfer.error_buffer);
        long proxy_code = 0;
        if (curl_easy_getinfo(transfer.easy, CURLINFO_HTTP_CONNECTCODE, &proxy_code) != CURLE_OK) proxy_code = 0;
        if (!has_own_error_text(result, proxy_code))
            LOG_ERROR("Request finished with unhandled non OK result. Result:", curl_code_name(result), "-", description);
        append_error_text(completion.body, transfer_error_text(result, description, proxy_code));
    }
    return completion;
}

// The completion of a cancelled transfer: what had arrived, nothing else.
Completion cancelled(std::uint64_t serial, std::int64_t request_id, Transfer& transfer)
{
    Completion completion;
    completion.serial = serial;
    completion.request_id = request_id;
    completion.status = RequestStatus::Initial;
    completion.cancelled = true;
    completion.body = std::move(transfer.body);
    return completion;
}

}  // namespace

TransferWorker::TransferWorker(CompletionHandler on_completion) : on_completion_(std::move(on_completion))
{
    TW_REQUIRE(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK);
    multi_ = curl_multi_init();
    TW_REQUIRE(multi_ != nullptr);
    thread_ = std::thread([this] { run(); });
}

TransferWorker::~TransferWorker()
{
    stop();
    curl_multi_cleanup(multi_);
    curl_global_cleanup();
}

std::uint64_t TransferWorker::start(std::int64_t request_id, std::unique_ptr<Transfer> transfer)
{
    TW_REQUIRE(transfer != nullptr && transfer->easy != nullptr);
    std::uint64_t serial = 0;
    {
        std::lock_guard lock(mutex_);
        serial = ++last_serial_;
        if (stopping_) return serial;  // the transfer is freed here; nothing runs
        commands_.emplace_back(StartCommand{serial, request_id, std::move(transfer)});
        curl_multi_wakeup(multi_);
    }
    return serial;
}

void TransferWorker::cancel(std::uint64_t serial)
{
    if (serial == 0) return;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        commands_.emplace_back(CancelCommand{serial});
        curl_multi_wakeup(multi_);
    }
}

void TransferWorker::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (!thread_.joinable()) return;
    curl_multi_wakeup(multi_);
    thread_.join();
}

void TransferWorker::run()
{
    std::map<std::uint64_t, Running> running;
    std::vector<Command> commands;
    const auto drop = [&](std::map<std::uint64_t, Running>::iterator it) {
        curl_multi_remove_handle(multi_, it->second.transfer->easy);
        running.erase(it);  // frees the handle, its lists and body file
    };
    const auto complete = [&](std::map<std::uint64_t, Running>::iterator it, CURLcode result) {
        Completion completion = finish(it->first, it->second.request_id, *it->second.transfer, result);
        // Freed (header list, form, body file) before the completion is handed over.
        drop(it);
        on_completion_(std::move(completion));
    };

    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            commands.swap(commands_);
        }
        for (Command& command : commands) {
            if (auto* start = std::get_if<StartCommand>(&command)) {
                CURL* easy = start->transfer->easy;
                start->transfer->pass_share = body_bytes_per_pass;
                curl_easy_setopt(easy, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<std::uintptr_t>(start->serial)));
                const CURLMcode added = curl_multi_add_handle(multi_, easy);
                if (added != CURLM_OK) {
                    // The transfer never starts; it fails like any other, so the request does
                    // not wait for it for ever.
                    LOG_ERROR("curl_multi_add_handle failed with:", curl_multi_code_name(added));
                    Completion completion =
                        finish(start->serial, start->request_id, *start->transfer, CURLE_FAILED_INIT);
                    start->transfer.reset();
                    on_completion_(std::move(completion));
                    continue;
                }
                running.emplace(start->serial, Running{start->request_id, std::move(start->transfer)});
            } else if (auto it = running.find(std::get<CancelCommand>(command).serial); it != running.end()) {
                Completion completion = cancelled(it->first, it->second.request_id, *it->second.transfer);
                drop(it);
                on_completion_(std::move(completion));
            }
        }
        commands.clear();

        int still_running = 0;
        const CURLMcode performed = curl_multi_perform(multi_, &still_running);
        if (performed != CURLM_OK) LOG_ERROR("curl_multi_perform failed with:", curl_multi_code_name(performed));

        // Finished transfers are read right after the perform, so a fast response is handed
        // over before the worker goes to sleep in the poll.
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            void* private_data = nullptr;
            curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &private_data);
            const auto serial = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(private_data));
            CURLcode result = message->data.result;
            // Out of the multi handle; `message` is invalid from here on.
            curl_multi_remove_handle(multi_, message->easy_handle);
            const auto it = running.find(serial);
            if (it == running.end()) continue;  // never happens: every added handle is in the map
            Transfer& transfer = *it->second.transfer;
            if (end_response(transfer, result) == ResponseEnd::Redirected) {
                const CURLMcode added = curl_multi_add_handle(multi_, transfer.easy);
                if (added == CURLM_OK) continue;
                LOG_ERROR("curl_multi_add_handle failed with:", curl_multi_code_name(added));
                result = CURLE_FAILED_INIT;
            }
            complete(it, result);
        }

        // Transfers that took their share of this pass go on in the next one; resumed here, so
        // the poll below does not wait for them.
        for (auto it = running.begin(); it != running.end();) {
            const auto next = std::next(it);
            if (const CURLcode result = start_next_pass(*it->second.transfer); result != CURLE_OK) complete(it, result);
            it = next;
        }

        const CURLMcode polled = curl_multi_poll(multi_, nullptr, 0, idle_poll_ms, nullptr);
        if (polled != CURLM_OK) LOG_ERROR("curl_multi_wait failed with:", curl_multi_code_name(polled));
    }

    while (!running.empty()) drop(running.begin());
    std::lock_guard lock(mutex_);
    commands_.clear();  // transfers handed over while stopping are freed unstarted
}

}  // namespace tarnwick
