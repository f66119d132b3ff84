/*
 * Sends real HTTP requests to a loopback server and checks what RequestBase reports and what the
 * server received. Send returns a task that moves forward with the frames; when it ends, either
 * the done or the fail callback has run, and failures are logged before that. The fixture shares
 * one recording handler between several routes, counts both callbacks and runs frames until the
 * task is done. The timeout test moves the clock by hand, since its transfer never finishes by
 * itself.
 */
#include "support/ClosedPort.h"
#include "support/LoopbackServer.h"
#include "support/SceneHarness.h"

#include "framework/core/RequestBase.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>

using ZOLT::RequestBase;
using Type = RequestBase::RequestType;

namespace {

/// What the server saw of the last request.
struct Seen {
    // The handlers run on server threads while the test reads these fields on its own, so both
    // sides take the lock.
    std::mutex mutex;
    std::string method, body, contentType, accept, client;
    int count = 0;
    void Record(const httplib::Request& req) {
        std::lock_guard lock(mutex);
        method = req.method;
        body = req.body;
        contentType = req.get_header_value("Content-Type");
        accept = req.get_header_value("Accept");
        client = req.get_header_value("X-Client");
        ++count;
    }
};

class RequestBaseTest : public ::testing::Test {
protected:
    RequestBaseTest() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            seen.Record(req);
            res.set_header("x-access-token", "tok-42");
            res.set_header("X-Extra", "yes");
            res.set_content(R"({"id":7})", "application/json");
        };
        // The same path with a different method reaches the same handler, so the recorded method
        // tells which one was really sent.
        server.http.Get("/user", record);
        server.http.Post("/items", record);
        server.http.Put("/items", record);
        server.http.Delete("/items", record);
        server.http.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.http.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    }

    /// Runs frames until the operation has ended; each frame first lets the transfer finish.
    void RunUntilDone(const engine::Task<RequestBase>& task) {
        // The limit of 100 frames turns a request that never ends into a failed test instead of a
        // hang.
        for (int i = 0; i < 100 && !task.Done(); ++i) h.Frame();
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_TRUE(task.Done());
    }

    int ErrorLines() const {
        int n = 0;
        for (const auto& line : h.log.Lines()) n += line.level == engine::LogLevel::Error;
        return n;
    }

    testing_support::SceneHarness h;
    testing_support::LoopbackServer server;
    Seen seen;
    int done = 0, failed = 0;
    RequestBase::Action onDone = [this](RequestBase&) { ++done; };
    RequestBase::Action onFail = [this](RequestBase&) { ++failed; };
};

TEST_F(RequestBaseTest, OkAnswerCallsOnDoneOnceAndExposesBodyCodeAndHeaders) {
    RequestBase r(server.Url("/user"));
    std::string bodyInCallback;
    // A Content-Type set by the caller gives way to the JSON one.
    auto task = r.setHeader("X-Client", "test").setHeader("Content-Type", "text/plain").Send(
        [&](RequestBase& q) {
            ++done;
            bodyInCallback = q.response();
        },
        onFail);
    RunUntilDone(task);

    EXPECT_EQ(done, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(bodyInCallback, R"({"id":7})");
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.response(), R"({"id":7})");
    EXPECT_EQ(r.responseCode(), 200);
    EXPECT_EQ(r.access_token(), "tok-42");
    // The server sent "X-Extra", so names are matched without regard to case. A missing header
    // gives an empty string, as the check of X-Absent shows.
    EXPECT_EQ(r.getResHeader("x-extra"), "yes");
    EXPECT_EQ(r.getResHeader("Content-Type"), "application/json");
    EXPECT_EQ(r.getResHeader("X-Absent"), "");
    EXPECT_FLOAT_EQ(r.progress(), 1.0f);
    EXPECT_EQ(task.Result().response(), r.response());  // the yielded handle is the same request
    {
        std::lock_guard lock(seen.mutex);
        // The request went out exactly once, with no repeat.
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.contentType, "application/json");
        EXPECT_EQ(seen.accept, "application/json");
        EXPECT_EQ(seen.client, "test");
    }
    EXPECT_EQ(ErrorLines(), 0) << h.log.Text();
}

TEST_F(RequestBaseTest, EmptyOkBodyIsStillSuccess) {
    RequestBase r(server.Url("/empty"));
    RunUntilDone(r.Send(onDone, onFail));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(r.response(), "");
    EXPECT_EQ(r.responseCode(), 200);
}

TEST_F(RequestBaseTest, FailuresWriteTheFailureLineThenCallOnFail) {
    // Supplies an address where nothing listens, so connecting is refused at once and no outside
    // network is needed.
    testing_support::ClosedPort closed;
    ASSERT_NE(closed.port, 0);
    struct Case {
        std::string url, kind, error;
    };
    // An HTTP error status counts as a protocol error, while a refused connection and an
    // unsupported scheme both count as connection errors.
    const Case cases[] = {
        {server.Url("/missing"), "ProtocolError", "HTTP/1.1 404 Not Found"},
        {closed.Url("/user"), "ConnectionError", "Couldn't connect to server"},
        {"ftp://127.0.0.1/user", "ConnectionError", "ftp"},  // only http and https are spoken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The count below expects one line per case, so lines of earlier cases must go first.
        h.log.Clear();
        done = failed = 0;
        RequestBase r(c.url);
        bool doneInFail = false;
        RunUntilDone(r.Send(onDone, [&](RequestBase& q) {
            ++failed;
            doneInFail = q.isDone();
        }));
        EXPECT_EQ(done, 0);
        EXPECT_EQ(failed, 1);
        EXPECT_TRUE(doneInFail);
        // The failure line holds the URL, the kind of failure and then the request's own error
        // text, which is checked separately because it varies.
        const std::string head = "send request--> " + c.url + "---- FAIL!!! \n " + c.kind + "\n ";
        EXPECT_EQ(h.log.Count(head, engine::LogLevel::Error), 1) << h.log.Text();
        EXPECT_TRUE(h.log.Contains(head + r.request->Error()));
        EXPECT_NE(r.request->Error().find(c.error), std::string::npos) << r.request->Error();
    }
}

TEST_F(RequestBaseTest, NoAnswerWithin240SecondsFailsAsInProgress) {
    server.Hold("/slow");
    RequestBase r(server.Url("/slow"));
    // Starts as true so that the false expected later can only have been set by the callback.
    bool doneInFail = true;
    auto task = r.Send(onDone, [&](RequestBase& q) {
        ++failed;
        doneInFail = q.isDone();
    });
    // The transfer hangs, so the frames here run without waiting for workers.
    h.clock.AdvanceSeconds(239.9);
    h.engine.Frame();
    EXPECT_FALSE(task.Done());
    EXPECT_EQ(failed, 0);
    h.clock.AdvanceSeconds(0.2);
    h.engine.Frame();
    ASSERT_TRUE(task.Done());
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 1);
    // Unlike the other failures, the transfer itself is still running when the callback is called,
    // which is also why the logged kind is InProgress.
    EXPECT_FALSE(doneInFail);
    EXPECT_EQ(h.log.Count("send request--> " + server.Url("/slow") + "---- FAIL!!! \n InProgress\n ",
                          engine::LogLevel::Error),
              1)
        << h.log.Text();

    // The transfer was not cancelled: once the server answers, the request shows the outcome.
    server.Release();
    // Waits for the worker to finish the released transfer, so that the late answer can be read
    // from the request.
    h.SettleWorkers();
    EXPECT_TRUE(r.isDone());
    EXPECT_EQ(r.responseCode(), 503);
    EXPECT_EQ(done + failed, 1);  // no callback runs a second time
}

TEST_F(RequestBaseTest, ThreeArgumentFormPicksMethodAndBody) {
    struct Case {
        std::string postData;
        Type type;
        std::string method;
    };
    // An empty body is sent as POST whatever type was given; with a body, the type decides the
    // method. So "" with DELETE goes out as POST, and "{}" with DELETE as DELETE.
    const Case cases[] = {
        {"", Type::PUT, "POST"},
        {"", Type::GET, "POST"},
        {"", Type::DELETE, "POST"},
        {"{\"name\":\"caf\xC3\xA9\"}", Type::PUT, "PUT"},
        {"{\"a\":1}", Type::POST, "POST"},
        {"{}", Type::DELETE, "DELETE"},
    };
    for (const Case& c : cases) {
        // The inner parentheses build a std::string first, so the sum also works if the type name
        // is a plain char pointer.
        SCOPED_TRACE(RequestBase::RequestTypeName(c.type) + (" " + c.postData));
        done = failed = 0;
        RequestBase r(server.Url("/items"), c.postData, c.type);
        RunUntilDone(r.Send(onDone, onFail));
        EXPECT_EQ(done, 1) << h.log.Text();
        // Taken after the request has ended and released at the end of each round. Held during a
        // send, it would block the handler in Record.
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.method, c.method);
        // The first PUT body contains a two-byte UTF-8 character, which must arrive without being
        // converted or escaped.
        EXPECT_EQ(seen.body, c.postData);  // byte for byte
        EXPECT_EQ(seen.contentType, "application/json");
        EXPECT_EQ(seen.accept, "application/json");
    }
}

TEST_F(RequestBaseTest, ThrowingCallbacksAreLoggedWithTheirFullTextAndSwallowed) {
    struct Case {
        std::string path;
        std::function<void()> thrower;
        std::string line;
    };
    const std::string ok = server.Url("/user"), missing = server.Url("/missing");
    // The path picks the callback that throws: /user succeeds and runs the done one, /missing
    // answers 404 and runs the fail one. Standard exceptions are logged with type and text; a
    // thrown int has neither, so it becomes "unknown error".
    const Case cases[] = {
        {"/user", [] { throw std::runtime_error("boom"); },
         "request--> " + ok + "---- invoke done error: \n std::runtime_error: boom"},
        {"/missing", [] { throw std::out_of_range("no slot"); },
         "request--> " + missing + "---- invoke fail error: \n std::out_of_range: no slot"},
        {"/user", [] { throw 7; }, "request--> " + ok + "---- invoke done error: \n unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        h.log.Clear();
        RequestBase r(server.Url(c.path));
        // One wrapper serves as both callbacks, since the route already decides which of them is
        // called.
        auto thrower = [&](RequestBase&) { c.thrower(); };
        auto task = r.Send(thrower, thrower);
        RunUntilDone(task);
        EXPECT_EQ(h.log.Count(c.line, engine::LogLevel::Error), 1) << h.log.Text();
        EXPECT_TRUE(task.Result().isDone());  // the operation itself ended normally
        // An exception that escaped the callback would have ended the task with this line.
        EXPECT_FALSE(h.log.Contains("Asynchronous operation ended by an error"));
    }
}

TEST_F(RequestBaseTest, EmptyHandleAndMissingCallbacks) {
    // A default-made handle has no request behind it; its getters return neutral values and
    // setHeader still returns the same object for chaining.
    RequestBase empty;
    EXPECT_FALSE(empty.isDone());
    EXPECT_EQ(empty.response(), "");
    EXPECT_EQ(empty.responseCode(), 0);
    EXPECT_EQ(&empty.setHeader("A", "b"), &empty);
    // Sending without a request takes the normal failure path, with a log line and the fail
    // callback, instead of crashing.
    RunUntilDone(empty.Send(onDone, onFail));
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(h.log.Contains("---- FAIL!!! \n ConnectionError\n no request to send"));

    // Without callbacks both outcomes just end.
    RequestBase ok(server.Url("/user")), missing(server.Url("/missing"));
    RunUntilDone(ok.Send());
    RunUntilDone(missing.Send());
    EXPECT_EQ(ok.responseCode(), 200);
    EXPECT_EQ(missing.responseCode(), 404);
}

TEST_F(RequestBaseTest, HeaderWithLineBreakIsRefused) {
    RequestBase r(server.Url("/user"));
    // Written out as it is, the line break would start a second header named X-Injected. The whole
    // header is dropped, not cut at the break, so the server sees no X-Client at all.
    r.setHeader("X-Client", "a\r\nX-Injected: 1");
    RunUntilDone(r.Send(onDone, onFail));
    // Refusing a header does not stop the request; it is sent without it and succeeds.
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(h.log.Contains("header name or value refused"));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.client, "");
}

} // namespace
