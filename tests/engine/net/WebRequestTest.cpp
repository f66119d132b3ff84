/*
 * Runs WebRequest against a server on the loopback interface and checks results, error texts,
 * limits, headers and threads. SendWebRequest starts a transfer on a worker thread, and
 * Worker::WaitAllIdle brings the test to the point where that transfer has ended and its result
 * can be compared. Paths given to Hold stay unanswered until Release, which gives the tests a
 * transfer that is surely still running. Time-outs follow the harness clock, which the tests move
 * by hand.
 */
#include "support/LoopbackServer.h"
#include "support/SceneHarness.h"

#include "engine/core/Worker.h"
#include "engine/net/WebRequest.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

using engine::WebRequest;
using Result = engine::WebRequest::Result;

namespace {

class WebRequestTest : public ::testing::Test {
protected:
    WebRequestTest() {
        server.http.Get("/hundred", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100, 'x'), "text/plain");
        });
        // The provider is called again and again with the running offset until 64 * 4096 = 262144
        // bytes are out. A chunked answer has no Content-Length, so the client learns the size
        // only from the data as it comes in.
        server.http.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Kind", "stream");
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 64 * 4096) {
                    sink.done();
                    return true;
                }
                // The letter changes with the chunk and wraps after 'z': at offset 27 * 4096 the
                // index is 27 % 26 = 1, a 'b'.
                const std::string chunk(4096, static_cast<char>('a' + offset / 4096 % 26));
                return sink.write(chunk.data(), chunk.size());
            });
        });
        server.http.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/hundred");
        });
    }

    /// Sends and lets the transfer end (the worker finishes it; no frame is needed).
    void Finish(WebRequest& r) {
        r.SendWebRequest();
        // The ASSERT macros need a function returning void and leave only Finish, so the calling
        // test goes on after a failure here.
        ASSERT_TRUE(engine::Worker::WaitAllIdle(h.clock));
        ASSERT_TRUE(r.IsDone());
    }

    // Members end in reverse order, so the server goes before the harness. A request that is local
    // to a test is gone before both.
    testing_support::SceneHarness h;
    testing_support::LoopbackServer server;
};

TEST_F(WebRequestTest, OutcomesAndTheirErrorTexts) {
    // `error` is a fragment of the expected text, and `kept` is compared only for a success.
    struct Case {
        std::string path;
        size_t limit;
        Result result;
        std::string error;
        size_t kept;
    };
    // The limit is inclusive: 100 bytes pass a limit of 100 and fail one of 99. For /stream the
    // third chunk brings the total to 12288, past 10000, so the transfer fails while data is still
    // coming.
    const Case cases[] = {
        {"/hundred", 100, Result::Success, "", 100},
        {"/moved", 1000, Result::Success, "", 100},  // redirects are followed
        {"/hundred", 99, Result::DataProcessingError, "larger than the limit of 99 bytes", 0},
        {"/stream", 10000, Result::DataProcessingError, "larger than the limit of 10000 bytes", 0},
        {"/none", 1000, Result::ProtocolError, "HTTP/1.1 404 Not Found", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.limit));
        WebRequest r(server.Url(c.path));
        r.SetMaxDownloadBytes(c.limit);
        Finish(r);
        EXPECT_EQ(r.result(), c.result) << WebRequest::ResultName(r.result()) << " " << r.Error();
        EXPECT_NE(r.Error().find(c.error), std::string::npos) << r.Error();
        // An empty fragment is found in any text, so a success needs this separate check that
        // there is no error.
        EXPECT_EQ(r.Error().empty(), c.error.empty());
        EXPECT_LE(r.Text().size(), c.limit);  // never more than the limit is kept
        if (c.result == Result::Success) {
            EXPECT_EQ(r.Text().size(), c.kept);
        }
        // Progress ends at 1 for failures too, so a caller waiting for it does not hang.
        EXPECT_FLOAT_EQ(r.DownloadProgress(), 1.0f);
    }
}

TEST_F(WebRequestTest, SendingTwiceOrWithoutEngineOrAbortingEndsCleanly) {
    WebRequest twice(server.Url("/hundred"));
    Finish(twice);
    // The second send is refused with a log entry and leaves the first result as it was.
    twice.SendWebRequest();
    EXPECT_TRUE(h.log.Contains("already sent"));
    EXPECT_EQ(twice.result(), Result::Success);

    // Without the hold the answer could arrive before the checks below, and InProgress would be a
    // matter of luck.
    server.Hold("/held");
    WebRequest held(server.Url("/held"));
    held.SendWebRequest();
    EXPECT_FALSE(held.IsDone());
    EXPECT_EQ(held.result(), Result::InProgress);
    held.Abort();
    // The worker still has to notice the abort, so the result is read after it is idle. Release
    // comes later, which shows that the transfer ended without an answer from the server.
    ASSERT_TRUE(engine::Worker::WaitAllIdle(h.clock));
    EXPECT_EQ(held.result(), Result::ConnectionError);
    EXPECT_EQ(held.Error(), "Request aborted");
    server.Release();
}

TEST_F(WebRequestTest, TimeOutIsEngineClockTimeFromTheSend) {
    server.Hold("/held");
    WebRequest r(server.Url("/held"));
    r.SetTimeoutMs(5000);
    r.SendWebRequest();
    // The clock stands at 4.9 s, below the limit of 5000 ms, however long the test really takes.
    // The next 0.1 s reaches the limit.
    h.clock.AdvanceSeconds(4.9);
    EXPECT_FALSE(r.IsDone());
    h.clock.AdvanceSeconds(0.1);
    ASSERT_TRUE(engine::Worker::WaitAllIdle(h.clock));  // the transfer sees the limit and ends
    ASSERT_TRUE(r.IsDone());
    EXPECT_EQ(r.result(), Result::ConnectionError);
    EXPECT_EQ(r.Error(), "timed out after 5000 ms");
    server.Release();
}

// A plain TEST without the harness, so there is no engine. The request is done when SendWebRequest
// returns, and no wait is needed.
TEST(WebRequestNoEngineTest, FailsAtOnceAsConnectionError) {
    engine::LogCapture log;
    WebRequest r("http://127.0.0.1:1/");
    r.SendWebRequest();
    EXPECT_TRUE(r.IsDone());
    EXPECT_EQ(r.result(), Result::ConnectionError);
    EXPECT_NE(r.Error().find("no engine"), std::string::npos);
}

TEST_F(WebRequestTest, RequestHeadersReplaceByNameAndRefuseLineBreaks) {
    WebRequest r(server.Url("/hundred"));
    r.SetRequestHeader("Accept", "text/plain");
    // Names match without regard to case, so this replaces the first value and adds no second
    // header.
    r.SetRequestHeader("accept", "application/json");
    // A line break would start a new header line, a colon would end the name early, and an empty
    // name is no header. These three make up the count of 3 below.
    r.SetRequestHeader("X-Bad", "a\nb");
    r.SetRequestHeader("X:Bad", "a");
    r.SetRequestHeader("", "a");
    ASSERT_EQ(r.RequestHeaders().size(), 1u);
    EXPECT_EQ(r.GetRequestHeader("ACCEPT"), "application/json");
    EXPECT_EQ(h.log.Count("header name or value refused", engine::LogLevel::Warning), 3);
}

// The main thread reads a request while its transfer thread writes it; several transfers run
// at once; a request destroyed while its transfer hangs ends without waiting for the server.
TEST(WebRequestConcurrency, MainThreadReadsWhileTransfersRunAndDestroyAborts) {
    // Sets up its own harness and server because the fixture already registers a chunked /stream.
    testing_support::SceneHarness h;
    testing_support::LoopbackServer server;
    // A plain body of 128 KiB arrives in several pieces (the server library's chunked
    // encoder shares a buffer between its threads, so it is kept out of this test).
    server.http.Get("/stream", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Kind", "stream");
        res.set_content(std::string(32 * 4096, 'z'), "text/plain");
    });
    server.Hold("/held");

    std::vector<std::unique_ptr<WebRequest>> requests;
    for (int i = 0; i < 4; ++i) {
        requests.push_back(std::make_unique<WebRequest>(server.Url("/stream")));
        requests.back()->SendWebRequest();
    }
    // Read everything the main thread may read, as a polling caller does, while they run.
    for (int pass = 0; pass < 2000; ++pass) {
        bool all = true;
        for (auto& r : requests) {
            const float p = r->DownloadProgress();
            EXPECT_GE(p, 0.0f);
            EXPECT_LE(p, 1.0f);
            // The text may be read in mid-transfer and is then whatever part has arrived, up to
            // the full 131072 bytes.
            EXPECT_LE(r->Text().size(), 32u * 4096u);
            (void)r->GetResponseHeader("X-Kind");
            (void)r->ResponseCode();
            // IsDone comes last because && skips it once a request is found unfinished, while the
            // reads above must happen for each one.
            all = all && r->IsDone();
        }
        if (all) break;
        std::this_thread::yield();
    }
    // The polling loop may run out of passes before the transfers end, so this wait, not the loop,
    // makes the results final.
    ASSERT_TRUE(engine::Worker::WaitAllIdle(h.clock));
    for (auto& r : requests) {
        ASSERT_TRUE(r->IsDone());
        EXPECT_EQ(r->result(), Result::Success) << r->Error();
        EXPECT_EQ(r->Text(), std::string(32 * 4096, 'z'));
        EXPECT_EQ(r->GetResponseHeader("x-kind"), "stream");
    }

    auto held = std::make_unique<WebRequest>(server.Url("/held"));
    held->SendWebRequest();
    EXPECT_FALSE(held->IsDone());
    held.reset();  // aborts the hanging transfer and joins its thread
    // Released only after the reset has returned: a destructor that waited for the server would
    // hang the test at the line above.
    server.Release();
    EXPECT_TRUE(engine::Worker::WaitAllIdle(h.clock));
}

} // namespace
