/*
 * Checks how the settings object is filled, from the packaged asset through Load and from given
 * text through FromJson. A member with an unusable value costs only that member, while text that
 * is no JSON object fails the whole call and leaves the target as it was.
 */
#include "framework/core/ZOLT_Data.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

using ZOLT::ZOLT_Data;

namespace {

TEST(ZOLT_DataTest, PackagedAssetLoadsWithItsPlaceholders) {
    engine::LogCapture log;
    ZOLT_Data d;
    ASSERT_TRUE(ZOLT_Data::Load(d));
    EXPECT_EQ(d.Google_Event_Paid_AD, "paid_ad_impression_value");
    EXPECT_EQ(d.AppLovin_NativeAdIDs.size(), 4u);
    EXPECT_FALSE(d.CHEAT_BUILD);
    EXPECT_NE(d.Report.find("Tilt & Sip"), std::string::npos);
    EXPECT_EQ(log.Count("", engine::LogLevel::Warning), 0);
}

TEST(ZOLT_DataTest, MembersOfTheWrongTypeKeepTheirDefaultsAndNameTheMemberNotItsValue) {
    engine::LogCapture log;
    ZOLT_Data d;
    // The four warnings belong to the SDK key, AdjustMode, CHEAT_BUILD and the ad list. A single
    // number in the list discards all of it, so "a" is lost too. The unknown AdjustMode2 is passed
    // over silently.
    ASSERT_TRUE(ZOLT_Data::FromJson(R"({"AppLovin_SDK_Key": 12345, "AdjustMode": "Live", "CHEAT_BUILD": "yes",
        "AppLovin_NativeAdIDs": ["a", 2], "Adjust_token": "tok-secret", "AdjustMode2": 1, "Report": "r"})", d));
    EXPECT_EQ(d.AppLovin_SDK_Key, "");
    EXPECT_EQ(d.AdjustMode, ZOLT::ADJUST_MODE::Sandbox);
    EXPECT_FALSE(d.CHEAT_BUILD);
    EXPECT_TRUE(d.AppLovin_NativeAdIDs.empty());
    EXPECT_EQ(d.Adjust_token, "tok-secret");
    EXPECT_EQ(d.Report, "r");
    EXPECT_EQ(log.Count("ZOLT_Data member", engine::LogLevel::Warning), 4);
    EXPECT_FALSE(log.Contains("12345"));
    EXPECT_FALSE(log.Contains("tok-secret"));

    ZOLT_Data untouched;
    // A value set beforehand shows that a failed call does not reset the object.
    untouched.Report = "kept";
    EXPECT_FALSE(ZOLT_Data::FromJson("[1, 2]", untouched));
    EXPECT_FALSE(ZOLT_Data::FromJson("{broken", untouched));
    EXPECT_EQ(untouched.Report, "kept");
    EXPECT_EQ(log.Count("ZOLT_Data is not a JSON object", engine::LogLevel::Error), 2);
}

} // namespace
