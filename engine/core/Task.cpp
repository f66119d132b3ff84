#include "engine/core/Task.h"

#include "engine/core/Engine.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"

#include <typeinfo>

namespace engine::detail {

void LogTaskException(std::exception_ptr e) {
    Guard([&] { std::rethrow_exception(e); },
          [](const Thrown& t) {
              return t.error ? "Asynchronous operation ended by an error: " + t.Text()
                             : std::string("Asynchronous operation ended by an unknown error");
          });
}

void ScheduleDelay(std::coroutine_handle<> h, long long deadlineMs) {
    Engine* e = Engine::Get();
    if (!e) {
        Log::Error("Delay awaited with no engine running; the operation is dropped");
        return;
    }
    e->ScheduleDelay(h, deadlineMs);
}

void AbandonAwaiter(std::shared_ptr<TaskStateBase> s) {
    // Walk up the chain of awaiting operations: each can never resume. A detached one is freed
    // (its own promise then abandons whoever awaits it); a held one reads as done, its holder frees
    // it, and the one awaiting it is abandoned in turn.
    while (s && s->frameAlive && !s->done) {
        s->done = true;
        s->continuation = {};
        if (s->detached) {
            s->self.destroy();
            return;
        }
        s = std::exchange(s->awaiter, {});
    }
}

long long NowMs() {
    Engine* e = Engine::Get();
    return e ? e->AsyncNowMs() : 0;
}

} // namespace engine::detail
