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

// Everything of the last response but its decoded text and pretty form: code, time, size,
// escape flags, the undecoded texts, the display and the headers (with their model reset).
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
    response.display.reset();
    response.headers.clear();
    reset_response_headers_model(request);
}

// On the UI thread: a finished transfer reaches its tab, unless the tab was closed, or the
// transfer was cancelled or replaced by a newer send in the meantime.
void dispatch_request_completion_to_ui(Completion& completion)
{
    for (std::size_t row = 0; row < state.tabs.size(); ++row) {
        TabItem& tab = state.tabs[row];
        if (tab.kind != TabKind::Request || !tab.request || !completion_is_current(*tab.request, completion)) continue;
        Request& request = *tab.request;
        request.transfer_serial = 0;
        request.status = completion.status;
        request.response = std::move(completion.response);
        reset_response_headers_model(request);
        announce_response(static_cast<int>(row));
        return;
    }
}

// On the worker thread: prepare the texts for the UI, then queue the hand-over.
void on_transfer_completed(Completion&& finished)
{
    QObject* target = backend_object;
    if (target == nullptr) return;  // no backend (yet, or any more): nobody to tell
    auto completion = std::make_shared<Completion>(std::move(finished));
    prepare_response_display(completion->response);
    const bool queued = QMetaObject::invokeMethod(
        target, [completion]() { dispatch_request_completion_to_ui(*completion); }, Qt::QueuedConnection);
    if (!queued) LOG_ERROR("Failed to dispatch request completion to UI thread");
}

void release(std::string& text) { std::string().swap(text); }

}  // namespace

void prepare_response_display(Response& response)
{
    auto display = std::make_shared<ResponseDisplay>();
    // One text at a time, each released as soon as it is converted, to keep the peak low.
    display->pretty_data = to_qstring_to_nul(response.pretty_data);
    release(response.pretty_data);
    display->data = to_qstring_to_nul(response.data);
    release(response.data);
    response.display = std::move(display);
}

void prepare_undecoded_display(Response& response)
{
    ensure_raw_pretty_data(response);
    if (!response.display || (!response.display->raw_data.isEmpty() || response.raw_data.empty())) return;
    auto display = std::make_shared<ResponseDisplay>(*response.display);
    display->raw_data = to_qstring_to_nul(response.raw_data);
    display->raw_pretty_data = to_qstring_to_nul(response.raw_pretty_data);
    response.display = std::move(display);
}

void start_worker()
{
    if (!worker) worker = std::make_unique<TransferWorker>(on_transfer_completed);
}

void stop_worker()
{
    if (!worker) return;
    worker->stop();
    worker.reset();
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
    cancel_transfer(request);
    request.status = RequestStatus::Initial;
    clear_response_results(request);  // the texts shown keep what they hold
    announce_response(request_index);
}
