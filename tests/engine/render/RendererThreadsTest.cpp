// The CPU backend's bands: any number of threads draws exactly the pixels of one thread, and
// the worker pool hands every part of a job out once.
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/WorkerPool.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using engine::Renderer;

// A frame of everything the rasteriser does: plain and textured quads, tints, fades, turns,
// clips, a picture replaced mid-frame, a texture changed after it was drawn.
engine::PixelBuffer DrawMix(int threads, int w, int h) {
    auto r = Renderer::CreateHeadless(w, h);
    r->SetThreads(threads);
    engine::PixelBuffer px(37, 23);
    for (size_t i = 0; i < px.rgba.size(); ++i) px.rgba[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    auto tex = engine::Texture::FromPixels(px, "mix");
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-40, static_cast<float>(w) + 40), y(-40, static_cast<float>(h) + 40),
        s(4, 180), a(0, 360), c(0, 1);
    r->Clear({0.2f, 0.3f, 0.4f, 1});
    for (int i = 0; i < 300; ++i) {
        if (i == 100) r->SetClip({30, 40, static_cast<float>(w) / 2, static_cast<float>(h) / 3});
        if (i == 160) r->ClearClip();
        if (i == 200) {
            // A post effect's round trip in the middle of the frame.
            engine::PixelBuffer back = r->ReadPixels();
            for (size_t k = 0; k < back.rgba.size(); k += 4) back.rgba[k] = static_cast<std::uint8_t>(255 - back.rgba[k]);
            r->WritePixels(back);
        }
        if (i == 250) {
            // Drawn already: a draw recorded earlier keeps the pixels it was given.
            engine::PixelBuffer other(5, 5);
            for (auto& b : other.rgba) b = 200;
            tex->SetPixels(other);
        }
        const engine::Rect rect{x(rng), y(rng), s(rng), s(rng)};
        const glm::vec4 tint{c(rng), c(rng), c(rng), i % 3 ? 1.0f : c(rng)};
        if (i % 5 == 0) r->FillRect(rect, tint);
        else r->DrawTexture(*tex, rect, i % 2 ? tint : glm::vec4(1), i % 4 == 1 ? a(rng) : 0.0f);
    }
    return r->ReadPixels();
}

TEST(RendererConcurrency, EveryThreadCountDrawsThePixelsOfOneThread) {
    for (const auto& [w, h] : {std::pair{540, 960}, {301, 77}, {64, 31}}) {
        const engine::PixelBuffer one = DrawMix(1, w, h);
        for (int threads : {2, 3, 0}) {
            const engine::PixelBuffer many = DrawMix(threads, w, h);
            ASSERT_EQ(many.rgba.size(), one.rgba.size());
            EXPECT_TRUE(many.rgba == one.rgba) << w << "x" << h << " on " << threads << " threads";
        }
    }
}

TEST(RendererConcurrency, MagnifiedTexturesShowTheNearestTexelUpToTheirLastOne) {
    // Opaque and clear texels, untinted, shown one to one, twice, four times and half as large
    // (in x; the rows too), in quads that end at the texture's last texel — the row walk reads
    // eight texels at a time when it can, and must stop at the end of the texture's memory.
    engine::PixelBuffer px(37, 23);
    std::mt19937 rng(5);
    for (size_t i = 0; i < px.rgba.size(); i += 4) {
        const auto v = rng();
        for (int c = 0; c < 3; ++c) px.rgba[i + static_cast<size_t>(c)] = static_cast<std::uint8_t>(v >> (8 * c));
        px.rgba[i + 3] = (v >> 24) % 3 ? 255 : 0;
    }
    auto tex = engine::Texture::FromPixels(px, "texels");
    for (int threads : {1, 0})
        for (const auto& [sx, sy] : {std::pair{1, 1}, {2, 3}, {4, 1}, {-2, 2}}) {
            // sx < 0: half as wide as the texture.
            const int w = sx > 0 ? 37 * sx : 37 / 2, h = 23 * sy;
            auto r = Renderer::CreateHeadless(w + 3, h + 2);
            r->SetThreads(threads);
            r->Clear({0.5f, 0.5f, 0.5f, 1});
            r->DrawTexture(*tex, {1, 1, static_cast<float>(w), static_cast<float>(h)});
            const engine::PixelBuffer out = r->ReadPixels();
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int tx = static_cast<int>((x + 0.5) * 37.0 / w), ty = static_cast<int>((y + 0.5) * 23.0 / h);
                    const std::uint8_t* t = px.At(tx, ty);
                    const std::uint8_t* o = out.At(x + 1, y + 1);
                    const std::uint8_t grey = 128;
                    const bool ok = t[3] ? (o[0] == t[0] && o[1] == t[1] && o[2] == t[2])
                                         : (o[0] == grey && o[1] == grey && o[2] == grey);
                    wrong += !ok;
                }
            EXPECT_EQ(wrong, 0) << w << "x" << h << " on " << threads << " threads";
        }
}

TEST(RendererClear, AFullScreenPictureReplacesTheClearOnlyWhereItIsOpaque) {
    // A background over the whole screen makes the clear needless — unless a texel of it is
    // not opaque, it is faded, or it leaves part of the screen uncovered.
    engine::PixelBuffer px(9, 16);
    for (size_t i = 0; i < px.rgba.size(); i += 4) {
        px.rgba[i] = 200;
        px.rgba[i + 3] = 255;
    }
    engine::PixelBuffer holed = px;
    holed.At(4, 8)[3] = 0;
    auto opaque = engine::Texture::FromPixels(px, "opaque");
    auto withHole = engine::Texture::FromPixels(holed, "holed");
    struct Case {
        engine::Texture* tex;
        engine::Rect rect;
        float alpha;
        int x, y;            // a pixel to look at
        std::uint8_t red;    // its red: 200 from the picture, 51 from the clear, or between
    };
    const std::vector<Case> cases = {
        {opaque.get(), {0, 0, 18, 32}, 1, 9, 16, 200},
        {opaque.get(), {-5, -5, 30, 40}, 1, 0, 0, 200},
        {withHole.get(), {0, 0, 18, 32}, 1, 9, 16, 51},
        {opaque.get(), {0, 0, 18, 32}, 0.5f, 3, 3, 126},
        {opaque.get(), {0, 0, 18, 30}, 1, 3, 0, 51},
    };
    for (int threads : {1, 0})
        for (int frame = 0; frame < 2; ++frame)  // the second time the texels are known opaque
            for (size_t k = 0; k < cases.size(); ++k) {
                const Case& c = cases[k];
                auto r = Renderer::CreateHeadless(18, 32);
                r->SetThreads(threads);
                // Something else drawn first, so a clear left out would show it.
                r->Clear({0, 1, 0, 1});
                r->FillRect({0, 0, 18, 32}, {1, 1, 1, 1});
                (void)r->ReadPixels();
                r->Clear({0.2f, 0.2f, 0.2f, 1});
                r->DrawTexture(*c.tex, c.rect, {1, 1, 1, c.alpha});
                const engine::PixelBuffer out = r->ReadPixels();
                EXPECT_NEAR(out.At(c.x, c.y)[0], c.red, 1) << "case " << k << " on " << threads << " threads";
                EXPECT_NEAR(out.At(c.x, c.y)[1], c.red == 200 ? 0 : c.red == 51 ? 51 : 26, 1) << "case " << k;
            }
}

// A full-screen background drawn frame after frame is kept as its pixels and copied: every frame
// must still be the one a renderer drawing it for the first time makes, also when the background
// changes its pixels, moves, fades or is covered in turn by another.
TEST(RendererClear, AKeptBackgroundGivesTheSamePixelsAsOneDrawnAnew) {
    const int w = 40, h = 64;
    auto picture = [](int pw, int ph, int seed, std::uint8_t alpha) {
        engine::PixelBuffer px(pw, ph);
        for (size_t i = 0; i < px.rgba.size(); ++i)
            px.rgba[i] = (i % 4 == 3) ? alpha : static_cast<std::uint8_t>((i * 31 + seed * 97) >> 2);
        return px;
    };
    auto background = engine::Texture::FromPixels(picture(20, 32, 1, 255), "background");
    auto other = engine::Texture::FromPixels(picture(40, 64, 2, 255), "other");
    auto sprite = engine::Texture::FromPixels(picture(7, 5, 3, 180), "sprite");
    // Frame by frame: which background, where, how opaque, and whether another covers it.
    struct Frame {
        engine::Texture* back;
        engine::Rect rect;
        float alpha;
        bool otherOnTop;
        bool newPixels;  // the background's texture gets new pixels before this frame
    };
    const engine::Rect screen{0, 0, static_cast<float>(w), static_cast<float>(h)};
    const std::vector<Frame> frames = {
        {background.get(), screen, 1, false, false}, {background.get(), screen, 1, false, false},
        {background.get(), screen, 1, false, false}, {background.get(), screen, 1, false, true},
        {background.get(), screen, 1, false, false}, {background.get(), screen, 1, false, false},
        {background.get(), {3, 0, 40, 64}, 1, false, false}, {background.get(), screen, 0.5f, false, false},
        {background.get(), screen, 1, true, false},  {background.get(), screen, 1, true, false},
        {background.get(), screen, 1, true, false},  {background.get(), screen, 1, false, false},
        {background.get(), screen, 1, false, false},
    };
    auto draw = [&](Renderer& r, const Frame& f, int k) {
        r.Clear({0.1f, 0.7f, 0.2f, 1});
        r.FillRect({5, 5, 10, 10}, {1, 0, 0, 1});  // under the background: never seen when it covers
        r.DrawTexture(*f.back, f.rect, {1, 1, 1, f.alpha});
        if (f.otherOnTop) r.DrawTexture(*other, screen, {1, 1, 1, 1});
        r.DrawTexture(*sprite, {static_cast<float>(2 + 3 * k), static_cast<float>(40 - 2 * k), 14, 10}, {1, 1, 1, 1}, 10.0f * k);
        r.FillRect({0, static_cast<float>(k), static_cast<float>(w), 3}, {0, 0, 1, 0.4f});
    };
    for (int threads : {1, 0}) {
        auto kept = Renderer::CreateHeadless(w, h);
        kept->SetThreads(threads);
        for (size_t k = 0; k < frames.size(); ++k) {
            if (frames[k].newPixels) background->SetPixels(picture(20, 32, 5, 255));
            draw(*kept, frames[k], static_cast<int>(k));
            const engine::PixelBuffer got = kept->ReadPixels();
            auto fresh = Renderer::CreateHeadless(w, h);
            fresh->SetThreads(threads);
            draw(*fresh, frames[k], static_cast<int>(k));
            const engine::PixelBuffer want = fresh->ReadPixels();
            EXPECT_EQ(got.rgba, want.rgba) << "frame " << k << " on " << threads << " threads";
        }
    }
}

TEST(RendererConcurrency, ThePoolRunsEveryPartOnceAndIsReusable) {
    engine::WorkerPool pool(3);
    EXPECT_EQ(pool.Workers(), 3);
    for (int round = 0; round < 50; ++round) {
        // Some jobs announced first (as a frame announces its draws), some twice, some not.
        for (int k = 0; k < round % 3; ++k) pool.Expect();
        const int parts = 1 + round * 7 % 40;
        std::vector<std::atomic<int>> hits(static_cast<size_t>(parts));
        pool.Run(parts, [&](int i) { hits[static_cast<size_t>(i)].fetch_add(1); }, round % 4);
        for (int i = 0; i < parts; ++i) EXPECT_EQ(hits[static_cast<size_t>(i)].load(), 1) << "part " << i;
    }
    pool.Run(0, [](int) { FAIL() << "no parts, no calls"; });
}

TEST(RendererConcurrency, APoolStopsWithItsWorkersAwakeOrAnnounced) {
    // Right after a job the workers wait for the next one awake; the pool must still stop.
    for (int workers : {1, 4}) {
        std::atomic<int> calls{0};
        {
            engine::WorkerPool pool(workers);
            pool.Run(16, [&](int) { calls.fetch_add(1); });
            pool.Expect();
        }
        EXPECT_EQ(calls.load(), 16) << workers << " workers";
    }
    engine::WorkerPool idle(2);
    idle.Expect();  // announced, never run
}

TEST(RendererConcurrency, ThreadsStayWithinTheCores) {
    auto r = Renderer::CreateHeadless(8, 8);
    r->SetThreads(0);
    EXPECT_EQ(r->Threads(), engine::WorkerPool::Shared().Workers() + 1);
    EXPECT_LE(engine::WorkerPool::Shared().Workers(), std::max(0, engine::WorkerPool::Cores() - 1));
    r->SetThreads(1000);
    EXPECT_EQ(r->Threads(), engine::WorkerPool::Shared().Workers() + 1);
    r->SetThreads(1);
    EXPECT_EQ(r->Threads(), 1);
}

TEST(RendererConcurrency, ThePoolIsSizedFromTheCpusItMayRunOn) {
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(engine::WorkerPool::Cores(), CPU_COUNT(&all));
    std::vector<int> allowed;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &all)) allowed.push_back(c);
    // A thread inherits its process's affinity and Cores() reads it: limited to one CPU, then
    // to two (when there are two), as under `taskset -c 0` and `taskset -c 0,1`.
    for (size_t n : {size_t(1), size_t(2)}) {
        if (allowed.size() < n) continue;
        int seen = -1;
        std::thread([&] {
            cpu_set_t some;
            CPU_ZERO(&some);
            for (size_t i = 0; i < n; ++i) CPU_SET(allowed[i], &some);
            if (sched_setaffinity(0, sizeof some, &some) == 0) seen = engine::WorkerPool::Cores();
        }).join();
        EXPECT_EQ(seen, static_cast<int>(n)) << n << " CPU(s)";
    }
    // One CPU: the caller alone; then one worker per further CPU, up to seven.
    for (const auto& [cores, workers] : {std::pair{1, 0}, {2, 1}, {4, 3}, {8, 7}, {15, 7}, {64, 7}, {0, 0}})
        EXPECT_EQ(engine::WorkerPool::SharedWorkers(cores), workers) << cores << " cores";
    EXPECT_EQ(engine::WorkerPool::Shared().Workers(), engine::WorkerPool::SharedWorkers(engine::WorkerPool::Cores()));
}

} // namespace
