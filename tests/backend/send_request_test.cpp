// Sending and cancelling through the backend's slots: the worker runs the transfer against a
// loopback server and the completion reaches the tab on the UI thread.
#include "backend/app_state.h"
#include "backend/backend.h"
#include "backend/global_models.h"
#include "backend/request_tabs.h"
#include "backend/response_display.h"
#include "backend/tabs_model.h"
#include "models/item_model.h"
#include "models/request_models.h"
#include "base/log.h"
#include "net/worker.h"
#include "support/backend_test_support.h"
#include "support/loopback_server.h"
#include "support/named_pipe.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <memory>

using namespace tarnwick;
using R = RequestListRoles;

namespace {

// The roles of one recorded dataChanged signal.
QList<int> roles_of(const QList<QVariant>& signal) { return signal.at(2).value<QList<int>>(); }

// What a finished or cancelled transfer announces, in this order.
const QList<int> response_roles = {
    role_number(R::Status),       role_number(R::ResponseCode),       role_number(R::ResponseTime),
    role_number(R::ResponseSize), role_number(R::ResponseData),       role_number(R::ResponsePrettyData),
    role_number(R::ResponseHeaders), role_number(R::ResponseHasEscapedUnicode), role_number(R::ShowEscapedUnicode)};

class SendRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = test::enter_config_home("send");
        test::start_sending_backend(b);
    }
    void TearDown() override
    {
        test::stop_sending_backend(b);
        std::filesystem::remove_all(home);
    }

    QVariant role(int row, R r) { return tabs_model()->data(tabs_model()->index(row, 0), static_cast<int>(r)); }
    int status(int row) { return role(row, R::Status).toInt(); }
    // Runs the event loop until the tab's request leaves Running, or a few seconds pass.
    bool wait_done(int row)
    {
        return test::run_events_until([&] { return status(row) != static_cast<int>(RequestStatus::Running); });
    }
    void run_events_for(int ms)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
    }

    test::TestApplication application;
    backend b;
    std::filesystem::path home;
    test::LoopbackServer server;
};

TEST_F(SendRequest, ResponseReachesTheTab)
{
    server.route("/hello", test::CannedReply(201, {{"Content-Type", "application/json"}, {"X-One", "a"}}, R"({"a":[1,2]})"));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/hello")));
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    b.send_request(0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Running));
    b.send_request(0);  // a second send while one runs changes nothing
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_EQ(role(0, R::ResponseCode).toInt(), 201);
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString(R"({"a":[1,2]})"));
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(), QString("{\n  \"a\": [\n    1,\n    2\n  ]\n}"));
    EXPECT_EQ(role(0, R::ResponseSize).toLongLong(), 11);
    EXPECT_GT(role(0, R::ResponseTime).toInt(), 0);
    QAbstractItemModel* headers = state.tabs[0].request->models->response_headers;
    ASSERT_NE(headers, nullptr);
    EXPECT_GE(headers->rowCount(), 2);
    EXPECT_EQ(server.requests().size(), 1u);
    // The status at send, nothing for the refused second send, the nine roles at completion.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(roles_of(changed.at(0)), QList<int>{role_number(R::Status)});
    EXPECT_EQ(roles_of(changed.at(1)), response_roles);
}

TEST_F(SendRequest, ErrorTextOfARefusedConnection)
{
    std::uint16_t closed_port = 0;
    {
        test::LoopbackServer gone;
        closed_port = gone.port();
    }
    b.open_request_tab();
    b.set_request_url(0, QString("http://127.0.0.1:%1/").arg(closed_port));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString("Could not connect to host"));
    EXPECT_EQ(role(0, R::ResponseCode).toInt(), 0);
}

TEST_F(SendRequest, CancelThenSendAgain)
{
    server.route("/slow", test::CannedReply(200, {}, "late").delayed(1500));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.cancel_request(0);  // not running: nothing happens
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    b.cancel_request(0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(roles_of(changed.at(0)), response_roles);
    b.set_request_url(0, QString::fromStdString(server.url("/fast")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /fast HTTP/1.1\r\n"));
    run_events_for(100);
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /fast"));
}

TEST_F(SendRequest, ClosingATabMidTransferAnnouncesNothing)
{
    server.route("/slow", test::CannedReply(200, {}, "late").delayed(300));
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    b.close_request_tab(0);
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    run_events_for(500);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
}

TEST_F(SendRequest, NoBackendObjectMeansNoCompletionAndNoError)
{
    std::vector<std::string> errors;
    const int sink = logging::add_sink([&](logging::Level level, std::string_view message) {
        if (level >= logging::Level::Error) errors.emplace_back(message);
    });
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/echo")));
    backend_object = nullptr;
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    run_events_for(200);
    stop_worker();  // no completion can be on its way any more
    logging::remove_sink(sink);
    backend_object = &b;
    EXPECT_EQ(errors, std::vector<std::string>{});
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Running));
}

// Cancelling keeps what had arrived on show; the next send starts afresh.
TEST_F(SendRequest, CancelShowsTheBytesReceived)
{
    server.route("/trickle", test::CannedReply(200, {{"Content-Type", "text/plain"}}, "hello world").paused_after(5, 3000));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/trickle")));
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    run_events_for(300);  // "hello" reaches the client
    b.cancel_request(0);
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    run_events_for(100);
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString("hello"));
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(), QString());
    EXPECT_EQ(role(0, R::ResponseCode).toInt(), 0);

    b.set_request_url(0, QString::fromStdString(server.url("/fast")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /fast"));
}

// A body past the cap ends the transfer in an error that says so, after the end of the bytes
// received (never the whole body: at the cap that is more than the text layout takes); the tab
// stays usable.
TEST_F(SendRequest, BodyPastTheCapIsAnErrorKeepingTheBytes)
{
    ::setenv("TARNWICK_RESPONSE_LIMIT", "100000", 1);
    server.route("/big", test::CannedReply(200, {{"Content-Type", "text/plain"}}, std::string(300000, 'a')));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/big")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    ::unsetenv("TARNWICK_RESPONSE_LIMIT");
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
    const QString text = "Response too large: stopped after 97 KiB";
    EXPECT_EQ(role(0, R::ResponseData).toString(),
              QString(u'\u2026') + QString(static_cast<qsizetype>(shown_end_bytes) - text.size(), 'a') + text);

    b.set_request_url(0, QString::fromStdString(server.url("/after")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(0, R::ResponseData).toString().startsWith("GET /after"));
}

// A large body holds one view at a time; the other is prepared in the background: the switch
// returns at once, the flag and texts follow together, and switching back meanwhile wins.
TEST_F(SendRequest, EscapedViewOfALargeBodyIsPreparedInTheBackground)
{
    const std::size_t eager = eager_undecoded_limit;
    eager_undecoded_limit = 0;  // every body counts as large
    const std::string raw = R"({"a":"\u00e9","b":["\u00e9"]})";
    server.route("/json", test::CannedReply(200, {{"Content-Type", "application/json"}}, raw));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/json")));
    b.send_request(0);
    ASSERT_TRUE(wait_done(0));
    EXPECT_TRUE(role(0, R::ResponseHasEscapedUnicode).toBool());
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromUtf8(R"({"a":"é","b":["é"]})"));

    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    b.set_request_show_escaped_unicode(0, true);
    EXPECT_FALSE(role(0, R::ShowEscapedUnicode).toBool()) << "not before the texts are ready";
    for (int i = 0; i < 200 && !role(0, R::ShowEscapedUnicode).toBool(); ++i) run_events_for(10);
    ASSERT_TRUE(role(0, R::ShowEscapedUnicode).toBool());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(roles_of(changed.at(0)), (QList<int>{role_number(R::ResponseData), role_number(R::ResponsePrettyData),
                                                   role_number(R::ShowEscapedUnicode)}));
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromStdString(raw));
    EXPECT_EQ(role(0, R::ResponsePrettyData).toString(),
              QString("{\n  \"a\": \"\\u00e9\",\n  \"b\": [\n    \"\\u00e9\"\n  ]\n}"));

    // Back: the decoded view is prepared again the same way.
    b.set_request_show_escaped_unicode(0, false);
    EXPECT_TRUE(role(0, R::ShowEscapedUnicode).toBool());
    for (int i = 0; i < 200 && role(0, R::ShowEscapedUnicode).toBool(); ++i) run_events_for(10);
    EXPECT_FALSE(role(0, R::ShowEscapedUnicode).toBool());
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromUtf8(R"({"a":"é","b":["é"]})"));

    // A switch back before the texts are ready leaves the decoded view on, and nothing changes.
    changed.clear();
    b.set_request_show_escaped_unicode(0, true);
    b.set_request_show_escaped_unicode(0, false);
    run_events_for(200);
    EXPECT_FALSE(role(0, R::ShowEscapedUnicode).toBool());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(role(0, R::ResponseData).toString(), QString::fromUtf8(R"({"a":"é","b":["é"]})"));
    eager_undecoded_limit = eager;
}

// While a large body is prepared for display, the worker goes on with the other transfers: a
// preparation held up here does not hold up another tab's response.
TEST_F(SendRequest, PreparingALargeBodyHoldsUpNoOtherTransfer)
{
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool held = false, released = false;
    held = released = false;
    before_display_preparation = [](const Completion& completion) {
        if (completion.body.size() < (std::size_t{1} << 20)) return;
        std::unique_lock lock(mutex);
        held = true;
        changed.notify_all();
        changed.wait(lock, [] { return released; });
    };
    const auto release = [] {
        const std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    };
    server.route("/large", test::CannedReply(200, {{"Content-Type", "text/plain"}}, std::string(std::size_t{2} << 20, 'x')));
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/large")));
    b.set_request_url(1, QString::fromStdString(server.url("/small")));
    b.send_request(0);
    {
        std::unique_lock lock(mutex);
        EXPECT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [] { return held; }));
    }
    b.send_request(1);
    const bool small_done = wait_done(1);
    const bool large_waiting = status(0) == static_cast<int>(RequestStatus::Running);
    release();
    EXPECT_TRUE(small_done);
    EXPECT_TRUE(large_waiting);
    EXPECT_TRUE(role(1, R::ResponseData).toString().startsWith("GET /small"));
    ASSERT_TRUE(wait_done(0));
    EXPECT_EQ(role(0, R::ResponseData).toString().size(), qsizetype{2} << 20);
    before_display_preparation = nullptr;
}

// A body file that is missing, or that is no regular file (a named pipe would hold the UI
// thread until a writer came), ends the send in Error at once.
TEST_F(SendRequest, UnreadableBodyFileIsAnErrorAtOnce)
{
    test::NamedPipe pipe((home / "pipe.bin").string());
    ASSERT_TRUE(pipe.made());
    for (const std::filesystem::path& path : {home / "no-such-file.bin", home / "pipe.bin"}) {
        SCOPED_TRACE(path.string());
        b.close_all_request_tabs();
        b.open_request_tab();
        b.set_request_url(0, QString::fromStdString(server.url("/upload")));
        b.set_request_body_type(0, static_cast<int>(BodyType::File));
        b.set_request_body_file(0, QString::fromStdString(path.string()));
        EXPECT_TRUE(pipe.returns_without_writer([&] { b.send_request(0); }));
        EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Error));
        EXPECT_FALSE(role(0, R::ResponseData).toString().isEmpty());
        run_events_for(50);
        EXPECT_TRUE(server.requests().empty());
    }
}

}  // namespace

namespace {

// Shut-down while a transfer runs: the worker stops and frees it before the tabs go, and no
// completion arrives afterwards.
TEST_F(SendRequest, QuittingMidTransferIsClean)
{
    server.route("/slow", test::CannedReply(200, {}, "late").delayed(2000));
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.send_request(0);
    ASSERT_TRUE(server.wait_for_requests(1));
    stop_worker();
    QSignalSpy changed(tabs_model(), &QAbstractItemModel::dataChanged);
    run_events_for(50);
    EXPECT_EQ(changed.count(), 0);
    b.close_all_request_tabs();
}

}  // namespace

namespace {

// Sends and cancels in quick succession on two tabs while completions arrive: every tab ends
// in a settled state and the last send's response is the one shown.
TEST_F(SendRequest, SendCancelStress)
{
    server.route("/slow", test::CannedReply(200, {}, "slow").delayed(5));
    b.open_request_tab();
    b.open_request_tab();
    b.set_request_url(0, QString::fromStdString(server.url("/slow")));
    b.set_request_url(1, QString::fromStdString(server.url("/fast")));
    for (int i = 0; i < 200; ++i) {
        b.send_request(i % 2);
        if (i % 3 == 0) b.cancel_request(i % 2);
        QCoreApplication::processEvents();
    }
    b.cancel_request(0);
    b.send_request(1);
    ASSERT_TRUE(wait_done(1));
    EXPECT_EQ(status(0), static_cast<int>(RequestStatus::Initial));
    EXPECT_EQ(status(1), static_cast<int>(RequestStatus::Success));
    EXPECT_TRUE(role(1, R::ResponseData).toString().startsWith("GET /fast"));
}

}  // namespace
