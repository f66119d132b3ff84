// The rear-camera background: hidden without a camera, toggled on and off with one.
#include "support/SceneHarness.h"

#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/RawImage.h"
#include "game/play/CameraRenderer.h"

#include <gtest/gtest.h>

namespace {

// A camera picture that keeps its play state and fixed sizes: 640 x 480 turned by 90 degrees, with
// no texture behind it.
struct FakePicture : game::DeviceCameraTexture {
    bool playing = false;
    int plays = 0;
    void Play() override { playing = true, ++plays; }
    void Stop() override { playing = false; }
    bool isPlaying() const override { return playing; }
    int width() const override { return 640; }
    int height() const override { return 480; }
    int videoRotationAngle() const override { return 90; }
    std::shared_ptr<engine::Texture> texture() const override { return nullptr; }
};

// Records the names opened, in order, and keeps the latest picture so a test can watch whether it
// plays.
struct FakeCameras : game::DeviceCamera::Backend {
    std::vector<game::DeviceCameraInfo> list;
    std::vector<std::string> opened;
    std::shared_ptr<FakePicture> last;
    std::vector<game::DeviceCameraInfo> Devices() override { return list; }
    std::shared_ptr<game::DeviceCameraTexture> Open(const std::string& name, int, int) override {
        opened.push_back(name);
        return last = std::make_shared<FakePicture>();
    }
};

class CameraRendererTest : public ::testing::Test {
protected:
    // The backend is static, so it is taken out again; the test without a camera relies on none
    // being set.
    ~CameraRendererTest() override { game::DeviceCamera::SetBackend(nullptr); }
    game::CameraRenderer* Make() {
        auto* g = h.Create("CameraBackground");
        auto* c = g->AddComponent<game::CameraRenderer>();
        c->BackGround = g->AddComponent<engine::RawImage>();
        c->fit = g->AddComponent<engine::AspectRatioFitter>();
        return c;
    }
    testing_support::SceneHarness h;
};

TEST_F(CameraRendererTest, WithoutACameraItHidesItselfAndOnlyClearsThePicture) {
    auto* c = Make();
    h.RunFrames(2);
    EXPECT_FALSE(c->_camAvaiable);
    EXPECT_FALSE(c->gameObject().ActiveSelf());
    // Even with no camera a trigger brings the object back, but its picture is fully transparent.
    c->TriggerCam();
    EXPECT_TRUE(c->gameObject().ActiveSelf());
    EXPECT_EQ(c->BackGround->color, glm::vec4(0.0f));
}

TEST_F(CameraRendererTest, TheLastRearCameraIsUsedAndTriggerTogglesTheView) {
    auto cams = std::make_shared<FakeCameras>();
    // The flag marks a front camera: the two entries with false are opened, "front" is passed
    // over.
    cams->list = {{"back", false}, {"front", true}, {"wide", false}};
    game::DeviceCamera::SetBackend(cams);
    auto* c = Make();
    h.RunFrames(2);
    // Both rear cameras are opened in list order, and the later one, "wide", stays in use.
    EXPECT_EQ(cams->opened, (std::vector<std::string>{"back", "wide"}));
    ASSERT_TRUE(c->_camAvaiable);
    EXPECT_EQ(c->_backCam, cams->last);
    EXPECT_TRUE(cams->last->playing);
    EXPECT_NEAR(c->fit->aspectRatio(), 640.0f / 480.0f, 1e-5);
    EXPECT_EQ(c->BackGround->transform().LocalScale(), glm::vec3(-1, -1, 1));
    // The view is put into its hidden state by hand, so the first trigger has something to turn
    // on.
    c->BackGround->color = glm::vec4(0.0f);
    c->TriggerCam();   // on
    EXPECT_EQ(c->BackGround->color, glm::vec4(1.0f));
    EXPECT_TRUE(cams->last->playing);
    c->TriggerCam();   // and off again
    EXPECT_EQ(c->BackGround->color, glm::vec4(0.0f));
    // Hiding the view also stops the camera, so it does not keep running behind a transparent
    // picture.
    EXPECT_FALSE(cams->last->playing);
    c->TriggerCam();
    c->TurnOffCam();
    EXPECT_EQ(c->BackGround->color.a, 0.0f);
    EXPECT_FALSE(cams->last->playing);
}

} // namespace
