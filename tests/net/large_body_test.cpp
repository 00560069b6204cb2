// Receiving large or hostile bodies: the body buffer, its share of each pass of the worker, the
// size cap, and a server that announces more than memory can hold.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "net/byte_buffer.h"
#include "net/transfer.h"
#include "net_test_util.h"
#include "support/loopback_server.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TW_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TW_UNDER_SANITIZER 1
#endif
#endif

namespace tarnwick {
namespace {

using test::CannedReply;
using test::make_request;

std::string pattern(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 7 + i / 977) & 0xFF);
    return s;
}

TEST(ByteBuffer, GrowsKeepingWhatArrived)
{
    ByteBuffer buffer;
    std::string expected;
    // Pieces of every size, past several moves of the mapping (64 KiB to some MiB).
    for (unsigned k = 0; expected.size() < (std::size_t{12} << 20); ++k) {
        const std::string piece = pattern(1 + (k * 7919) % 300000, k);
        ASSERT_TRUE(buffer.append(piece));
        expected += piece;
    }
    ASSERT_EQ(buffer.size(), expected.size());
    EXPECT_TRUE(buffer.view() == expected);

    // Giving back the front keeps the rest; moving keeps everything.
    buffer.release_front(expected.size() / 2);
    ByteBuffer moved = std::move(buffer);
    EXPECT_TRUE(buffer.empty());
    EXPECT_TRUE(moved.view().substr(expected.size() / 2 + 4096) == std::string_view(expected).substr(expected.size() / 2 + 4096));
    EXPECT_TRUE(moved.append("tail"));
    EXPECT_TRUE(moved.view().ends_with("tail"));
    moved.clear();
    EXPECT_EQ(moved.size(), 0u);
}

TEST(ByteBuffer, NeverMovesOnceLargeWhenItKnowsItsMost)
{
    // Told the most it will hold, a large buffer grows in place; past the most it still grows.
    constexpr std::size_t mib = std::size_t{1} << 20;
    ByteBuffer buffer;
    buffer.expect_at_most(64 * mib);
    const std::string source = pattern(mib, 1);
    std::string expected;
    const char* large_at = nullptr;
    for (unsigned k = 0; expected.size() < 64 * mib + 3 * mib; ++k) {
        const std::string_view piece = std::string_view(source).substr(k % 1000, mib - 1000);
        ASSERT_TRUE(buffer.append(piece));
        expected += piece;
        if (expected.size() <= 16 * mib) {
            large_at = buffer.data();
        } else if (expected.size() <= 64 * mib) {
            ASSERT_EQ(buffer.data(), large_at) << expected.size();
        }
    }
    EXPECT_TRUE(buffer.view() == expected);
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
}

class LargeBody : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("TARNWICK_RESPONSE_LIMIT"); }
    test::LoopbackServer server;
    test::WorkerHarness harness;
};

TEST_F(LargeBody, StopsAtTheCapKeepingWhatArrived)
{
    ::setenv("TARNWICK_RESPONSE_LIMIT", "100000", 1);
    const std::string body = pattern(300000, 3);
    server.route("/big", CannedReply(200, {{"Content-Type", "application/octet-stream"}}, body));
    Completion completion = harness.send(make_request(HttpMethod::Get, server.url("/big")));
    EXPECT_EQ(completion.status, RequestStatus::Error);
    const std::string_view text = completion.body.view();
    ASSERT_GE(text.size(), 100000u);
    EXPECT_TRUE(text.substr(0, 100000) == std::string_view(body).substr(0, 100000));
    EXPECT_EQ(text.substr(100000), "\nResponse too large: stopped after 97 KiB");  // on a line of its own

    // Up to the cap exactly is no error.
    ::setenv("TARNWICK_RESPONSE_LIMIT", "300000", 1);
    completion = harness.send(make_request(HttpMethod::Get, server.url("/big")));
    EXPECT_EQ(completion.status, RequestStatus::Success);
    EXPECT_TRUE(completion.body.view() == body);
}

// How a reply's body is delimited.
enum class Framing { Length, Chunked, Close };

// A reply of `body`, delimited as `framing` says (chunks of a little under 1 MiB).
CannedReply reply_of(const std::string& body, Framing framing)
{
    if (framing == Framing::Length) return CannedReply(200, {{"Content-Type", "application/octet-stream"}}, body);
    std::string raw = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n";
    if (framing == Framing::Close) return CannedReply().raw_then_close(raw + "Connection: close\r\n\r\n" + body);
    raw += "Transfer-Encoding: chunked\r\n\r\n";
    constexpr std::size_t chunk = 1000003;
    for (std::size_t i = 0; i < body.size(); i += chunk) {
        const std::size_t n = std::min(chunk, body.size() - i);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", n);
        raw.append(size).append(body, i, n).append("\r\n");
    }
    return CannedReply().raw_then_close(raw + "0\r\n\r\n");
}

TEST_F(LargeBody, EachPassTakesAShareAndTheBodyArrivesWhole)
{
    // A body arriving as fast as the socket gives it, run pass after pass as the worker runs
    // its transfers: no pass takes much more than its share, whatever delimits the body.
    const std::string body = pattern(6 * body_bytes_per_pass + 12345, 5);
    for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::Close}) {
        SCOPED_TRACE(static_cast<int>(framing));
        server.route("/big", reply_of(body, framing));
        TransferBuild build = build_transfer(make_request(HttpMethod::Get, server.url("/big")), nullptr, {});
        ASSERT_NE(build.transfer, nullptr);
        Transfer& transfer = *build.transfer;
        transfer.pass_share = body_bytes_per_pass;
        CURLM* multi = curl_multi_init();
        ASSERT_EQ(curl_multi_add_handle(multi, transfer.easy), CURLM_OK);
        std::size_t most = 0, before = 0;
        CURLcode result = CURLE_AGAIN;
        while (result == CURLE_AGAIN) {
            int running = 0;
            curl_multi_perform(multi, &running);
            most = std::max(most, transfer.body.size() - before);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued))
                if (message->msg == CURLMSG_DONE) result = message->data.result;
            if (result != CURLE_AGAIN) break;
            // A pass starts with what libcurl held back, if it paused the transfer.
            before = transfer.body.size();
            if (const CURLcode resumed = start_next_pass(transfer); resumed != CURLE_OK) result = resumed;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(multi, transfer.easy);
        curl_multi_cleanup(multi);
        EXPECT_EQ(result, CURLE_OK);
        EXPECT_LE(most, body_bytes_per_pass + CURL_MAX_WRITE_SIZE);
        EXPECT_EQ(transfer.body.size(), body.size());
        EXPECT_TRUE(transfer.body.view() == body);
    }
}

TEST_F(LargeBody, CapReachedAroundAPauseStopsTheTransfer)
{
    // The cap, and the end of the body a little later, may fall in the bytes libcurl held back
    // when the transfer paused: the transfer stops at the cap all the same, keeping exactly what
    // fits, and is no success.
    for (const Framing framing : {Framing::Length, Framing::Chunked}) {
        for (const std::size_t cap : {body_bytes_per_pass + 1, body_bytes_per_pass + 100000, body_bytes_per_pass + 400000,
                                      2 * body_bytes_per_pass + 250000}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(framing)) + " cap " + std::to_string(cap));
            const std::string body = pattern(cap + 50000, 9);
            server.route("/big", reply_of(body, framing));
            ::setenv("TARNWICK_RESPONSE_LIMIT", std::to_string(cap).c_str(), 1);
            Completion completion = harness.send(make_request(HttpMethod::Get, server.url("/big")));
            EXPECT_EQ(completion.status, RequestStatus::Error);
            const std::string_view text = completion.body.view();
            ASSERT_GE(text.size(), cap);
            EXPECT_TRUE(text.substr(0, cap) == std::string_view(body).substr(0, cap));
            EXPECT_EQ(text.substr(cap), "\n" + transfer_stop_text(TransferStop::TooLarge, cap));
        }
    }
}

TEST(TransferStopText, NamesTheSizeReached)
{
    EXPECT_EQ(transfer_stop_text(TransferStop::TooLarge, std::size_t{2048} << 20), "Response too large: stopped after 2048 MiB");
    EXPECT_EQ(transfer_stop_text(TransferStop::OutOfMemory, 3 << 20 | 5), "Out of memory: stopped after 3 MiB");
    EXPECT_EQ(transfer_stop_text(TransferStop::TooLarge, 900), "Response too large: stopped after 900 bytes");
    ::unsetenv("TARNWICK_RESPONSE_LIMIT");
    EXPECT_LE(response_size_cap(), std::size_t{2} << 30);
    EXPECT_GT(response_size_cap(), std::size_t{1} << 20);
}

long address_space_kb()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
    return 0;
}

// In a child process whose address space is limited to what it uses plus `headroom`: one
// transfer from `url`, run with libcurl directly, that times out after `timeout_ms`. Exit status
// 0 when it ended in an error whose text starts with `expected`, 2 for another ending; a crash
// shows as a signal.
int transfer_in_limited_child(const std::string& url, std::size_t headroom, const std::string& expected, long timeout_ms)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const rlim_t limit = static_cast<rlim_t>(address_space_kb()) * 1024 + headroom;
        const rlimit rl{limit, limit};
        ::setrlimit(RLIMIT_AS, &rl);
        TransferOptions options;
        options.timeout_ms = timeout_ms;
        TransferBuild build = build_transfer(make_request(HttpMethod::Get, url), nullptr, options);
        if (!build.transfer) ::_exit(3);
        const CURLcode result = curl_easy_perform(build.transfer->easy);
        const bool stopped = result != CURLE_OK &&
                             transfer_stop_text(build.transfer->stopped, build.transfer->body.size()).starts_with(expected);
        const bool plain_error = result != CURLE_OK && expected.empty() && build.transfer->stopped == TransferStop::None;
        ::_exit(stopped || plain_error ? 0 : 2);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

TEST_F(LargeBody, HugeAnnouncedLengthNeitherAbortsNorReserves)
{
#ifdef TW_UNDER_SANITIZER
    GTEST_SKIP() << "an address-space limit does not mix with the sanitizers' shadow memory";
#endif
    // 4 GiB announced and five bytes sent, the connection kept open: a plain transfer error (the
    // timeout, which is the ending awaited here).
    server.route("/announced", CannedReply(200, {{"Content-Length", "4294967296"}}, "hello"));
    int status = transfer_in_limited_child(server.url("/announced"), std::size_t{512} << 20, "", 1000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // More bytes than the memory left: the transfer stops with its text, the process lives on.
    // Memory runs out long before the timeout, which only ends a transfer gone wrong: on a
    // loaded machine the server may take seconds to send its first byte.
    server.route("/flood", CannedReply(200, {{"Content-Length", "4294967296"}}, std::string(std::size_t{96} << 20, 'x')));
    status = transfer_in_limited_child(server.url("/flood"), std::size_t{48} << 20, "Out of memory: stopped after ", 100000);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
}  // namespace tarnwick
