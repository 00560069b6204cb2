// Sending and cancelling: the glue between the request tabs and the transfer worker.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/request_tabs.h"
#include "backend/response_display.h"
#include "base/log.h"
#include "models/item_model.h"
#include "net/response_text.h"
#include "net/transfer.h"
#include "net/variables.h"
#include "net/worker.h"

#include <QMetaObject>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace tarnwick {
namespace {

using R = RequestListRoles;

std::unique_ptr<TransferWorker> worker;

void announce_response(int row)
{
    announce_tab(row, {R::Status, R::ResponseCode, R::ResponseTime, R::ResponseSize, R::ResponseData,
                       R::ResponsePrettyData, R::ResponseHeaders, R::ResponseHasEscapedUnicode,
                       R::ShowEscapedUnicode});
}

void reset_response_headers_model(Request& request)
{
    if (request.models && request.models->response_headers) {
        request.models->response_headers->begin_reset();
        request.models->response_headers->end_reset();
    }
}

void release_off_ui(std::shared_ptr<const ResponseDisplay> display);
void erase_pending_view(std::int64_t request_id);

// Everything of the last response but its decoded text and pretty form: code, time, size,
// escape flags, the undecoded texts, the display, the viewers' places and the headers (with
// their model reset).
void clear_response_results(Request& request)
{
    Response& response = request.response;
    response.status_code = 0;
    response.time.total = 0;
    response.size = 0;
    response.has_escaped_unicode = false;
    response.show_escaped_unicode = false;
    response.raw_data.clear();
    response.raw_pretty_data.clear();
    erase_pending_view(request.id);
    release_off_ui(std::move(response.display));  // leaves response.display empty
    response.headers.clear();
    response.view_positions = {};
    reset_response_headers_model(request);
}

// The request's row among the tabs, or -1 when no request tab holds it any more.
int row_of_request(std::int64_t id)
{
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        const TabItem& tab = state.tabs[row];
        if (tab.kind == TabKind::Request && tab.request && tab.request->id == id) return static_cast<int>(row);
    }
    return -1;
}

// On the UI thread: a finished transfer reaches its tab, unless the tab was closed, or the
// transfer was replaced by a newer send in the meantime. After a cancel, only the bytes that
// had arrived are shown.
void dispatch_request_completion_to_ui(Completion& completion,
                                       const std::shared_ptr<const ResponseDisplay>& display)
{
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        TabItem& tab = state.tabs[row];
        if (tab.kind != TabKind::Request || !tab.request || !completion_is_current(*tab.request, completion)) continue;
        Request& request = *tab.request;
        request.transfer_serial = 0;
        if (request.status != RequestStatus::Running) {
            // Cancelled: the status and results were cleared then; the text keeps what arrived.
            auto received = std::make_shared<ResponseDisplay>();
            received->data = display->data;
            request.response.display = std::move(received);
            announce_tab(static_cast<int>(row), {R::ResponseData, R::ResponsePrettyData});
            return;
        }
        request.status = completion.status;
        request.response = std::move(completion.response);
        request.response.display = display;
        reset_response_headers_model(request);
        announce_response(static_cast<int>(row));
        return;
    }
}

// Work handed from a background thread to the UI thread. The work itself crosses under a
// mutex of our own, so the race checker sees it pass; the queued call that runs it carries
// nothing. Each queued call runs the oldest piece of work.
std::mutex ui_work_mutex;
std::deque<std::function<void()>> ui_work;

bool post_to_ui(QObject* target, std::function<void()> work)
{
    {
        std::lock_guard lock(ui_work_mutex);
        ui_work.push_back(std::move(work));
    }
    const bool queued = QMetaObject::invokeMethod(
        target,
        [] {
            std::function<void()> next;
            {
                std::lock_guard lock(ui_work_mutex);
                if (ui_work.empty()) return;
                next = std::move(ui_work.front());
                ui_work.pop_front();
            }
            next();
        },
        Qt::QueuedConnection);
    return queued;  // when not, the work runs with a later call, or is dropped at shut-down
}

// On a thread of its own (or the worker's, for a small body): prepare the texts for the UI,
// then queue the hand-over.
void prepare_and_hand_over(QObject* target, const std::shared_ptr<Completion>& completion)
{
    std::shared_ptr<const ResponseDisplay> display;
    try {
        display = prepare_response_display(*completion);
    } catch (const std::bad_alloc&) {
        // The texts for display did not fit in memory: the transfer fails with a text instead.
        const std::size_t size = static_cast<std::size_t>(std::max<std::int64_t>(completion->response.size, 0));
        completion->body.clear();
        completion->status = completion->cancelled ? RequestStatus::Initial : RequestStatus::Error;
        completion->response.has_escaped_unicode = false;
        auto failed = std::make_shared<ResponseDisplay>();
        failed->data = QString::fromStdString(transfer_stop_text(TransferStop::OutOfMemory, size));
        display = std::move(failed);
        LOG_ERROR("Failed to prepare response for display:", "out of memory");
    }
    const bool queued = post_to_ui(target, [completion, display] { dispatch_request_completion_to_ui(*completion, display); });
    if (!queued) LOG_ERROR("Failed to dispatch request completion to UI thread");
}

// Bodies up to this size are prepared on the worker itself: a matter of a millisecond or two.
constexpr std::size_t worker_prepared_bytes = std::size_t{256} << 10;

// Threads running a preparation; each sets its flag when done. Started by the worker, joined
// by it once done, and all joined at shut-down after the worker has stopped.
struct Preparation {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
};
std::mutex display_threads_mutex;
std::vector<Preparation> display_threads;

void join_finished(std::vector<Preparation>& threads, bool all)
{
    for (auto it = threads.begin(); it != threads.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

// On the worker thread: a large body is prepared on a thread of its own, so that the worker
// goes back to the other transfers at once.
void on_transfer_completed(Completion&& finished)
{
    QObject* target = backend_object;
    if (target == nullptr) return;  // no backend (yet, or any more): nobody to tell
    auto completion = std::make_shared<Completion>(std::move(finished));
    if (completion->body.size() > worker_prepared_bytes) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        const std::lock_guard lock(display_threads_mutex);
        join_finished(display_threads, false);
        try {
            display_threads.push_back({std::thread([target, completion, done]() mutable {
                                           prepare_and_hand_over(target, completion);
                                           completion.reset();  // the texts go with the hand-over
                                           done->store(true);
                                       }),
                                       done});
            return;
        } catch (const std::system_error&) {
            // No thread to be had: prepared here after all.
        }
    }
    prepare_and_hand_over(target, completion);
}

// Views being prepared in the background, by request id: the display they start from and
// whether the user wants the escaped view when it is ready.
struct PendingView {
    const ResponseDisplay* from = nullptr;
    bool show = true;
    std::uint64_t serial = 0;  // tells this preparation from any later one
};
std::uint64_t last_view_serial = 0;
std::map<std::int64_t, PendingView> pending_views;

// The background preparations of the UI thread (another view, a release); all are joined at
// shut-down.
std::vector<Preparation> preparations;

void join_preparations(bool all) { join_finished(preparations, all); }

// A response replaced by a new send no longer waits for its other view.
void erase_pending_view(std::int64_t request_id) { pending_views.erase(request_id); }

// Frees a display that nothing else holds on a thread of its own when it is large: giving back
// hundreds of megabytes takes the system longer than a frame.
void release_off_ui(std::shared_ptr<const ResponseDisplay> display)
{
    if (!display || display.use_count() > 1) return;
    const qsizetype characters = display->data.size() + display->pretty_data.size() + display->raw_data.size() +
                                 display->raw_pretty_data.size();
    if (characters < (qsizetype{4} << 20) && !display->source) return;
    join_preparations(false);
    auto done = std::make_shared<std::atomic<bool>>(false);
    preparations.push_back({std::thread([display = std::move(display), done]() mutable {
                                display.reset();
                                done->store(true);
                            }),
                            done});
}

// On the UI thread: the other view of a response is ready. It replaces the one held when the
// user still wants it.
void publish_view(std::int64_t request_id, std::uint64_t serial, std::shared_ptr<const ResponseDisplay> ready)
{
    const auto pending = pending_views.find(request_id);
    if (pending == pending_views.end() || pending->second.serial != serial) return;
    const ResponseDisplay* from = pending->second.from;
    const bool show = pending->second.show;
    pending_views.erase(pending);
    if (!ready) return;  // could not be prepared: the view held stays
    const int row = row_of_request(request_id);
    if (row < 0) return;
    Response& response = state.tabs[static_cast<std::size_t>(row)].request->response;
    if (response.display.get() != from) return;  // sent again meanwhile
    if (show != ready->escaped_view) return;     // switched back meanwhile: the view held stays
    release_off_ui(std::exchange(response.display, std::move(ready)));
    response.show_escaped_unicode = show;
    announce_tab(row, {R::ResponseData, R::ResponsePrettyData, R::ShowEscapedUnicode});
}

}  // namespace

bool escaped_view_ready(Request& request, bool show)
{
    Response& response = request.response;
    const auto pending = pending_views.find(request.id);
    if (pending != pending_views.end() && pending->second.from == response.display.get()) {
        pending->second.show = show;  // the flag follows once the view is ready
        return false;
    }
    if (!response.display) {  // texts that never went through a transfer (tests): small
        if (show) ensure_raw_pretty_data(response);
        return true;
    }
    if (show ? response.display->escaped_view : response.display->decoded_view) return true;
    // Prepared on a thread of its own; the UI thread goes on at once.
    const std::shared_ptr<const ResponseDisplay> from = response.display;
    const std::uint64_t serial = ++last_view_serial;
    pending_views[request.id] = {from.get(), show, serial};
    QObject* target = backend_object;
    auto done = std::make_shared<std::atomic<bool>>(false);
    join_preparations(false);
    const std::int64_t id = request.id;
    preparations.push_back({std::thread([from = std::shared_ptr<const ResponseDisplay>(from), target, done, id, serial]() mutable {
                                std::shared_ptr<const ResponseDisplay> ready;
                                try {
                                    ready = prepare_other_view(*from);
                                } catch (const std::bad_alloc&) {
                                    LOG_ERROR("Failed to prepare response view:", "out of memory");
                                }
                                if (target != nullptr)
                                    post_to_ui(target, [id, serial, ready] { publish_view(id, serial, ready); });
                                // Let go here, so joining a finished preparation never waits
                                // for texts to be freed.
                                from.reset();
                                ready.reset();
                                done->store(true);
                            }),
                            done});
    return false;
}

void start_worker()
{
    if (!worker) worker = std::make_unique<TransferWorker>(on_transfer_completed);
}

void stop_worker()
{
    join_preparations(true);
    pending_views.clear();
    if (worker) {
        worker->stop();
        worker.reset();
    }
    // Nothing starts a preparation any more: the ones under way finish and are joined.
    std::vector<Preparation> running;
    {
        const std::lock_guard lock(display_threads_mutex);
        running.swap(display_threads);
    }
    join_finished(running, true);
    std::lock_guard lock(ui_work_mutex);
    ui_work.clear();
}

void cancel_transfer(Request& request)
{
    if (request.transfer_serial != 0 && worker) worker->cancel(request.transfer_serial);
    request.transfer_serial = 0;
}

}  // namespace tarnwick

using namespace tarnwick;

void backend::send_request(int request_index)
{
    Request& request = request_of_tab(request_index);
    if (request.status == RequestStatus::Running) return;

    request.status = RequestStatus::Running;
    request.transfer_serial = 0;  // what a cancelled transfer still hands back is not shown now
    Response& response = request.response;
    clear_response_results(request);
    announce_tab(request_index, {R::Status});
    response.pretty_data.clear();
    response.data.clear();

    const Environment* environment = environment_for_substitution(&active_workspace());
    TransferOptions options;
    options.timeout_ms = state.config.timeout_ms;
    options.follow_redirects = state.config.follow_redirects;
    TransferBuild build = build_transfer(request, environment, options);
    if (!build.transfer || !worker) {
        request.status = RequestStatus::Error;
        response.data += build.error;
        announce_response(request_index);
        return;
    }
    request.transfer_serial = worker->start(request.id, std::move(build.transfer));
}

void backend::cancel_request(int request_index)
{
    Request& request = request_of_tab(request_index);
    if (request.status != RequestStatus::Running || request.transfer_serial == 0) return;
    // The serial stays: the bytes that had arrived come back under it and are shown.
    if (worker) worker->cancel(request.transfer_serial);
    request.status = RequestStatus::Initial;
    clear_response_results(request);
    announce_response(request_index);
}
