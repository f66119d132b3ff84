/*
 * Checks Debug's time and notice formatting with fixed hours, minutes and seconds, so the results
 * don't depend on the real clock. The last test sends real calls through a scene harness and reads
 * them back from the platform log.
 */
#include "support/SceneHarness.h"

#include "framework/core/Debug.h"

#include <gtest/gtest.h>

using ZOLT::Debug;

namespace {

TEST(DebugTest, TimeFormats) {
    struct Case { const char* fmt; int h, m, s; const char* want; };
    // Hour 15 turns into 3 PM and hour 0 into 12 AM, while a space placed after "h:" is copied
    // through unchanged.
    for (const Case& c : {Case{"h:mm:ss tt", 15, 7, 9, "3:07:09 PM"}, Case{"h: mm:ss tt", 15, 7, 9, "3: 07:09 PM"},
                          Case{"h:mm:ss tt", 0, 0, 0, "12:00:00 AM"}, Case{"h:mm:ss tt", 12, 30, 5, "12:30:05 PM"},
                          Case{"h:mm:ss tt", 9, 59, 59, "9:59:59 AM"}})
        EXPECT_EQ(Debug::FormatTime(c.fmt, c.h, c.m, c.s), c.want) << c.fmt << " " << c.h;
}

TEST(DebugTest, NoticeLinesPerOperation) {
    using K = Debug::Kind;
    EXPECT_EQ(Debug::NoticeLine(K::Log, "hi", false, 15, 7, 9), "[3:07:09 PM] hi");
    EXPECT_EQ(Debug::NoticeLine(K::Log, "hi", true, 15, 7, 9), "[3:07:09 PM] hi");
    EXPECT_EQ(Debug::NoticeLine(K::Error, "hi", false, 15, 7, 9), "<color=red>[3:07:09 PM] hi</color>");
    // For an error the flag selects the spaced time and a space before the closing tag; a warning
    // has that shape even with false.
    EXPECT_EQ(Debug::NoticeLine(K::Error, "hi", true, 15, 7, 9), "<color=red>[3: 07:09 PM] hi </color>");
    EXPECT_EQ(Debug::NoticeLine(K::Warning, "hi", false, 15, 7, 9), "<color=yellow>[3: 07:09 PM] hi </color>");
}

TEST(DebugTest, MessagesOfAnyTypeReachThePlatformLogWithTheSuffix) {
    testing_support::SceneHarness h;
    Debug::Log(42);
    Debug::LogWarning(true);
    // The suffix is static and would leak into later tests, so it is set back below.
    Debug::_hr = "!";
    Debug::LogError(std::string("bad"));
    Debug::_hr = "";
    EXPECT_EQ(h.log.Count("42", engine::LogLevel::Info), 1);
    EXPECT_EQ(h.log.Count("True", engine::LogLevel::Warning), 1);
    EXPECT_EQ(h.log.Count("bad!", engine::LogLevel::Error), 1);
}

} // namespace
