/*
 * Sends a message first to the platform log and then, while the notice panel is active, to the
 * panel as a timestamped rich-text line. Write does both steps; NoticeLine picks the markup for
 * the kind and FormatTime renders the clock. The panel is reached directly on the main thread and
 * through a MainThreadQueue job from any other.
 */
#include "framework/core/Debug.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/core/MainThreadQueue.h"
#include "framework/core/NotiManager.h"

#include <ctime>

namespace ZOLT {

// A single m, s or t is copied as it stands, while every h is replaced. For example, "h:mm:ss tt"
// with 0, 5, 9 gives "12:05:09 AM".
std::string Debug::FormatTime(std::string_view format, int hour24, int minute, int second) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        auto next = [&](char want) { return i + 1 < format.size() && format[i + 1] == want; };
        if (c == 'h') {
            // Midnight and noon both leave 0 here and are shown as 12; 13 becomes 1.
            int h = hour24 % 12;
            if (h == 0) h = 12;
            out += std::to_string(h);
        } else if (c == 'm' && next('m')) {
            out += fmt::format("{:02}", minute);
            ++i;
        } else if (c == 's' && next('s')) {
            out += fmt::format("{:02}", second);
            ++i;
        } else if (c == 't' && next('t')) {
            out += hour24 < 12 ? "AM" : "PM";
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

// Only errors look at withContext. The patterns differ on purpose of output: "h: mm" puts a space
// after the hour's colon.
std::string Debug::NoticeLine(Kind kind, const std::string& text, bool withContext, int h, int m, int s) {
    switch (kind) {
    case Kind::Log: return fmt::format("[{}] {}", FormatTime("h:mm:ss tt", h, m, s), text);
    case Kind::Error:
        if (withContext) return fmt::format("<color=red>[{}] {} </color>", FormatTime("h: mm:ss tt", h, m, s), text);
        return fmt::format("<color=red>[{}] {}</color>", FormatTime("h:mm:ss tt", h, m, s), text);
    case Kind::Warning: return fmt::format("<color=yellow>[{}] {} </color>", FormatTime("h: mm:ss tt", h, m, s), text);
    }
    return text;
}

void Debug::Write(Kind kind, const std::string& message, const engine::GameObject* context, bool withContext,
                  Where where) {
    std::string text = message;
    text += _hr;
    switch (kind) {
    case Kind::Log: engine::Log::Info(text, context, where); break;
    case Kind::Error: engine::Log::Error(text, context, where); break;
    case Kind::Warning: engine::Log::Warning(text, context, where); break;
    }
    // The platform log has its line by now, so an inactive panel costs only the mirrored copy.
    if (!NotiManager::Active()) return;
    // Stamped on the main thread with the running engine's wall time (on the virtual clock: its
    // epoch plus the time it has run).
    auto line = [kind, text, withContext] {
        const engine::Engine* running = engine::Engine::Get();
        const std::time_t now = std::chrono::system_clock::to_time_t(
            running ? running->clock().Wall() : std::chrono::system_clock::now());
        std::tm local{};
        localtime_r(&now, &local);
        return NoticeLine(kind, text, withContext, local.tm_hour, local.tm_min, local.tm_sec);
    };
    // The time is read when line() runs, so a queued message shows the moment its job ran, not the
    // moment it was logged.
    if (NotiManager::OnMainThread()) {
        if (NotiManager* panel = NotiManager::Instant()) panel->Log(line());
    } else {
        // The panel's label is touched on the main thread only.
        MainThreadQueue::AddJob([line] {
            // The panel is looked up again because it may have gone while the job was queued.
            if (NotiManager* panel = NotiManager::Instant()) panel->Log(line());
        });
    }
}

} // namespace ZOLT
