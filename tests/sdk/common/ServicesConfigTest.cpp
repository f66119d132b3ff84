#include "sdk/common/ServicesConfig.h"

#include "engine/resources/Resources.h"
#include "sdk/StandInTestBase.h"

#include <gtest/gtest.h>

namespace {

class ServicesConfigTest : public StandInTestBase {};

TEST_F(ServicesConfigTest, PackagedFilesComeFromTheOneAssetsFolder) {
    EXPECT_EQ(sdk::ServicesConfig::AssetsDir(), engine::Resources::Root());
    engine::Resources::SetRoot(dir);
    EXPECT_EQ(sdk::ServicesConfig::AssetsDir(), dir) << "a root set for the resources holds for the services too";
    engine::Resources::SetRoot("");
}

} // namespace
