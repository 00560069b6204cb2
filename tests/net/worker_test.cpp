// The worker's life cycle: cancel, resend, stale completions, shut-down, and a stress run.
#include "net/worker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "net_test_util.h"
#include "support/loopback_server.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using test::CannedReply;
using test::make_request;

// Whether this process holds `path` open.
bool file_is_open(const std::string& path)
{
    // Each entry in /proc/self/fd is a link to what that descriptor has open, so this is
    // Linux-only. The error_code overload keeps a descriptor that closes mid-scan from throwing; a
    // failed read yields an empty path, which never equals `path`.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == path) return true;
    }
    return false;
}

// Waits (bounded) until `path` is no longer open; false if it stays open.
bool wait_until_closed(const std::string& path)
{
    // This polls 500 times with 10 ms sleeps, about five seconds in all, because the body file may
    // be closed a little after the call that asked for it returns.
    for (int i = 0; i < 500; ++i) {
        if (!file_is_open(path)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// Each test gets its own loopback server. "/slow" answers only after 10000 ms, far longer than any
// wait here, so a cancel or stop always meets that transfer still running.
class Worker : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("/slow", CannedReply(200, {}, "late").delayed(10000));
        // The process id in the name keeps test processes run side by side from sharing one body
        // file; TearDown removes it.
        body_path = std::filesystem::temp_directory_path() / ("tarnwick-worker-" + std::to_string(::getpid()) + ".bin");
        // The temporary stream is closed at the end of this statement, so the test itself never
        // holds the file open and file_is_open only sees descriptors the worker opened.
        std::ofstream(body_path, std::ios::binary) << "body bytes";
    }
    void TearDown() override { std::filesystem::remove(body_path); }

    // This builds a POST whose body is read from body_path, so whether that file is open shows
    // whether the transfer still holds its body.
    Request file_request(const std::string& path)
    {
        Request request = make_request(HttpMethod::Post, server.url(path));
        request.body.type = BodyType::File;
        request.body.binary_path = body_path;
        return request;
    }

    test::LoopbackServer server;
    std::string body_path;
};

TEST_F(Worker, CancelThenResend)
{
    test::WorkerHarness harness;
    Request request = file_request("/slow");
    request.transfer_serial = harness.start(request);
    // Once the server has seen the request, the transfer is in flight and has opened its body
    // file.
    ASSERT_TRUE(server.wait_for_requests(1));
    EXPECT_TRUE(file_is_open(body_path));

    harness.worker.cancel(request.transfer_serial);
    const std::uint64_t cancelled = request.transfer_serial;
    EXPECT_TRUE(wait_until_closed(body_path)) << "a cancelled transfer closes its body file";

    // The same Request is sent again to "/echo", which answers at once. The new serial must be
    // larger than the cancelled one, so a serial is never handed out twice.
    request.url.set(server.url("/echo"));
    request.transfer_serial = harness.start(request);
    EXPECT_GT(request.transfer_serial, cancelled);
    const std::optional<Completion> completion = harness.wait(request.transfer_serial);
    ASSERT_TRUE(completion.has_value());
    EXPECT_EQ(completion->status, RequestStatus::Success);
    // completion_is_current matches the completion against the request's current serial.
    EXPECT_TRUE(completion_is_current(request, *completion));
    EXPECT_FALSE(file_is_open(body_path)) << "closed before the completion is handed over";
    // The cancel was taken before the new start: what came for the cancelled one says so.
    for (const test::CompletionSeen& c : harness.completions()) EXPECT_TRUE(c.serial != cancelled || c.cancelled);
}

TEST_F(Worker, StaleCompletionIsRecognised)
{
    test::WorkerHarness harness;
    Request request = make_request(HttpMethod::Get, server.url("/echo"));
    request.transfer_serial = harness.start(request);
    // The completion is on its way to the UI thread when the user cancels and sends again.
    const std::optional<Completion> stale = harness.wait(request.transfer_serial);
    ASSERT_TRUE(stale.has_value());
    harness.worker.cancel(request.transfer_serial);  // already ended: nothing happens
    // A serial of 0 stands for a request with nothing running; the old completion must not count
    // as current then.
    request.transfer_serial = 0;
    EXPECT_FALSE(completion_is_current(request, *stale));
    request.transfer_serial = harness.start(request);
    // After the resend the request carries a new serial, so the stale completion still does not
    // match.
    EXPECT_FALSE(completion_is_current(request, *stale));

    const std::optional<Completion> fresh = harness.wait(request.transfer_serial);
    ASSERT_TRUE(fresh.has_value());
    EXPECT_TRUE(completion_is_current(request, *fresh));
    request.id += 1;  // another request with the same serial number is not it
    EXPECT_FALSE(completion_is_current(request, *fresh));
    // One completion for each start; the cancel of an already ended transfer adds none.
    EXPECT_EQ(harness.completions().size(), 2u);
}

// The harness lives in an optional so the test can destroy it at the end, after the worker has
// already been stopped twice.
TEST_F(Worker, StopWithTransfersRunningFreesThemAll)
{
    std::optional<test::WorkerHarness> harness(std::in_place);
    harness->start(file_request("/slow"));
    harness->start(make_request(HttpMethod::Get, server.url("/slow")));
    Request form = make_request(HttpMethod::Post, server.url("/slow"));
    form.body.type = BodyType::Form;
    // The form's file field also reads body_path, so two of the three transfers hold that file.
    form.body.structured = {test::form_field("f", "", {body_path})};
    harness->start(form);
    ASSERT_TRUE(server.wait_for_requests(3));

    harness->worker.stop();
    // Stopping drops running transfers without any completion, yet must close their files.
    EXPECT_TRUE(harness->completions().empty());
    EXPECT_FALSE(file_is_open(body_path));
    // A transfer handed over after the stop is freed at once and never completes.
    const std::uint64_t serial = harness->start(file_request("/echo"));
    // A start after the stop still returns a nonzero serial.
    EXPECT_NE(serial, 0u);
    EXPECT_FALSE(file_is_open(body_path));
    // A second stop followed by destruction must cope with a worker that is already stopped.
    harness->worker.stop();
    harness.reset();
}

TEST_F(Worker, TransferThatCannotStartFails)
{
    test::LogCapture log;
    test::WorkerHarness harness;
    TransferBuild build = build_transfer(make_request(HttpMethod::Get, server.url("/echo")), nullptr, {});
    ASSERT_NE(build.transfer, nullptr);
    // A handle that already belongs to a multi handle cannot be added to the worker's.
    CURLM* other = curl_multi_init();
    ASSERT_EQ(curl_multi_add_handle(other, build.transfer->easy), CURLM_OK);
    // This calls worker.start directly rather than through the harness, so the easy handle fails
    // when it is added to the worker's multi handle.
    const std::uint64_t serial = harness.worker.start(7, std::move(build.transfer));
    const std::optional<Completion> completion = harness.wait(serial);
    ASSERT_TRUE(completion.has_value()) << "the request must not stay running";
    EXPECT_EQ(completion->status, RequestStatus::Error);
    // The failure is reported as a generic message followed by libcurl's text for
    // CURLE_FAILED_INIT. The status code stays 0 because no response came.
    EXPECT_EQ(completion->body.view(), "An unknown error occurred.\n" + std::string(curl_easy_strerror(CURLE_FAILED_INIT)));
    EXPECT_EQ(completion->response.status_code, 0);
    EXPECT_TRUE(log.contains(logging::Level::Error, "curl_multi_add_handle failed with: ADDED_ALREADY"));
    EXPECT_TRUE(server.requests().empty());
    curl_multi_cleanup(other);
}

TEST_F(Worker, SendCancelStress)
{
    // "/pause" answers after 20 ms, so some transfers are still running when they are cancelled.
    server.route("/pause", CannedReply(200, {}, "paused").delayed(20));
    test::WorkerHarness harness;
    // A fixed seed makes every run draw the same sequence of starts and cancels.
    std::mt19937 random(12345);
    std::set<std::uint64_t> kept, cancelled;
    std::vector<std::uint64_t> all;
    for (int i = 0; i < 200; ++i) {
        const bool slow = random() % 2 == 0;
        const std::uint64_t serial = harness.start(make_request(HttpMethod::Get, server.url(slow ? "/pause" : "/echo")));
        all.push_back(serial);
        kept.insert(serial);
        // choice 0 (one draw in four) cancels the new transfer. choice 1 cancels a random earlier
        // one, possibly this one, one already cancelled or one already finished. 2 and 3 leave it
        // running.
        const unsigned choice = random() % 4;
        if (choice == 0) {  // cancel at once
            harness.worker.cancel(serial);
            kept.erase(serial);
            cancelled.insert(serial);
        } else if (choice == 1) {  // cancel an earlier one, perhaps already finished
            // `all` already holds the new serial, so its size is at least 1 and the modulo is
            // defined.
            const std::uint64_t earlier = all[random() % all.size()];
            harness.worker.cancel(earlier);
            kept.erase(earlier);
            cancelled.insert(earlier);
        }
        // Every sixteenth round pauses briefly so that cancels land both before and after
        // transfers finish.
        if (i % 16 == 0) std::this_thread::sleep_for(1ms);
    }
    // Only kept transfers are waited for; a cancelled one may or may not have completed.
    for (std::uint64_t serial : kept) {
        const std::optional<Completion> completion = harness.wait(serial, 20s);
        ASSERT_TRUE(completion.has_value()) << serial;
        EXPECT_EQ(completion->status, RequestStatus::Success);
    }
    std::set<std::uint64_t> seen;
    for (const test::CompletionSeen& completion : harness.completions()) {
        EXPECT_TRUE(seen.insert(completion.serial).second) << "one completion per transfer";
        EXPECT_TRUE(kept.count(completion.serial) || cancelled.count(completion.serial));
        if (completion.cancelled) {
            EXPECT_TRUE(cancelled.count(completion.serial));
            // A completion marked cancelled keeps the status Initial rather than a result.
            EXPECT_EQ(completion.status, RequestStatus::Initial);
        }
    }
    EXPECT_EQ(std::set<std::uint64_t>(all.begin(), all.end()).size(), all.size()) << "serials are never reused";
}

}  // namespace
}  // namespace tarnwick
