#pragma once
// The liquid of a running game: one particle fluid shared by every LiquidSpawner, stepped with
// the physics, hit by ray casts, entering triggers and drawn as metaballs.
#include "engine/core/System.h"
#include "engine/liquid/Box2DFluidCoupling.h"
#include "engine/liquid/FluidSolver.h"
#include "engine/liquid/MetaballRasterizer.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/render/PixelBuffer.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Camera;
class Collider2D;
class CircleCollider2D;
class GameObject;
class LiquidParticle;
class PhysicsWorld;
class Renderer;
class RenderSystem;
class Texture;

/// Settings of the liquid as a whole.
struct LiquidWorldDef {
    FluidDef fluid{};                  ///< fluid.capacity is the particle cap (3,000 by default)
    int layer = 4;                     ///< layer of every particle ("Water")
    int sortingOrder = 0;              ///< drawn among the sprites at this sorting order
    int renderDivisor = 1;             ///< the metaball picture is screen size / this (1..8)
    /// The picture's look (MetaballRasterizer): a falling stream drawn as one jet, and colours
    /// averaged over this distance so that stirred particles show their mix.
    float motionStretch = 0.03f;
    float colourBlend = 0.2f;
};

/// An engine System (register it with Engine::AddSystem; it must outlive no Engine it is
/// registered with). Its FixedStep runs after the PhysicsWorld's: it takes the physics gravity,
/// collides the particles with every fixture on layers that collide with the liquid's layer
/// (static walls hold them, dynamic bodies such as toppings are pushed and push back), writes
/// the particles' transforms, and reports particles entering trigger colliders through
/// PhysicsWorld::NotifyTriggerEnter. It registers a ray-cast provider (particles are circles on
/// the liquid's layer) and, when a RenderSystem exists, a world drawable for the metaballs.
///
/// Owns the fluid and the pool of particle objects' bookkeeping; the objects themselves belong to
/// the scene. Without a PhysicsWorld the liquid still runs (gravity from the fluid settings, no
/// walls). Main thread only.
class LiquidWorld : public System {
public:
    explicit LiquidWorld(const LiquidWorldDef& def = {});
    ~LiquidWorld() override;
    LiquidWorld(const LiquidWorld&) = delete;
    LiquidWorld& operator=(const LiquidWorld&) = delete;

    /// The LiquidWorld registered with the current Engine, or nullptr.
    static LiquidWorld* Get();

    const LiquidWorldDef& Def() const { return def_; }
    FluidSolver& Solver() { return solver_; }
    const FluidSolver& Solver() const { return solver_; }
    int Capacity() const { return solver_.Capacity(); }
    int ActiveCount() const { return solver_.LiveCount(); }

    /// A particle object for a spawner: a free pooled one (inactive), a new one while below the
    /// cap, or else the oldest active particle, taken out of the fluid first. Returned inactive,
    /// with its colours and lightness set; activate it to start it. nullptr only without a running scene.
    LiquidParticle* Acquire(const glm::vec4& fill, const glm::vec4& stroke, glm::vec2 velocity,
                            float lightness = 0.0f);
    /// Every particle object of the pool, active or not (destroyed ones are dropped).
    const std::vector<LiquidParticle*>& Particles() const { return particles_; }

    /// Ray against the active particles (circles of the particle radius) on the mask's layers.
    RaycastHit2D Raycast(const RaycastQuery2D& q) const;

    /// Draws the metaballs of the active particles into `out`, seen through the world box
    /// (viewMin, viewSize). Used by the drawable and by tests. `bounds` as in
    /// MetaballRasterizer::Rasterize.
    void RasterizeInto(PixelBuffer& out, glm::vec2 viewMin, glm::vec2 viewSize, MetaballBounds* bounds = nullptr);
    MetaballRasterizer& Rasterizer() { return rasterizer_; }

    // System hooks.
    void FixedStep(Engine& engine, float dt) override;
    void Render(Engine& engine) override;
    int Order() const override { return 10; }

    // Called by LiquidParticle.
    void Activate(LiquidParticle& p);
    void Deactivate(LiquidParticle& p);
    void Forget(LiquidParticle& p);
    void ColorChanged(LiquidParticle& p);

private:
    struct Slot {
        LiquidParticle* particle = nullptr;
        Collider2D* collider = nullptr;
        glm::vec4 fill{1.0f};
        glm::vec4 stroke{1.0f};
        float lightness = 0.0f;
    };
    struct Inside {
        Collider2D* trigger;
        int id;
        bool operator<(const Inside& o) const { return trigger != o.trigger ? trigger < o.trigger : id < o.id; }
        bool operator==(const Inside& o) const { return trigger == o.trigger && id == o.id; }
    };
    void Attach(PhysicsWorld* physics);
    void AttachRenderer(RenderSystem* rs);
    void DetectTriggers(PhysicsWorld& physics);
    void SyncTransforms();
    void Draw(Renderer& r, const Camera& cam);
    void Prepare(int w, int h);
    /// True when a particle of the fluid is closer to `at` than kCrowdedSpacing rest spacings.
    bool Crowded(glm::vec2 at) const;
    void Admit(LiquidParticle& p, glm::vec3 pos);
    void AdmitWaiting();
    /// Lets lighter colours rise: see LiquidParticle::Lightness.
    void SortLayers();

    /// A particle activated closer than this many rest spacings to another waits for room.
    static constexpr float kCrowdedSpacing = 0.85f;
    /// Speed along the gravity a waiting particle joins the fluid with, units per second.
    static constexpr float kPourOutSpeed = 8.0f;
    /// Waiting particles let in at once in a step where none had room.
    static constexpr size_t kStalledAdmits = 4;

    LiquidWorldDef def_;
    FluidSolver solver_;
    std::vector<Slot> slots_;                  // by solver id
    std::vector<LiquidParticle*> particles_;   // the pool
    std::vector<LiquidParticle*> waiting_;     // activated onto a crowded spot, in activation order
    int lightCount_ = 0;                       // particles in the fluid with a lightness above 0
    unsigned sortStep_ = 0;
    std::vector<int> byHeight_;                // SortLayers' scratch, capacity reserved
    struct Near {
        int cell;
        glm::vec2 position;
    };
    std::vector<Near> near_;                   // AdmitWaiting's scratch
    std::vector<int> cellStart_;
    std::vector<glm::vec2> admitted_;
    long long serial_ = 0;

    PhysicsWorld* physics_ = nullptr;
    int providerId_ = 0;
    std::unique_ptr<Box2DFluidCoupling> coupling_;
    b2World* coupledWorld_ = nullptr;
    std::vector<Inside> inside_, insideNext_;

    RenderSystem* render_ = nullptr;
    int drawableId_ = -1;
    MetaballRasterizer rasterizer_;
    PixelBuffer picture_;
    PixelBuffer spare_;   // the texture's buffer while it is made, before the first pour
    std::shared_ptr<Texture> texture_;
    // Where picture_ and the texture's pixels hold liquid; swapped with the buffers.
    MetaballBounds pictureBounds_, textureBounds_;
    int idleFrames_ = 0;   // frames drawn with no liquid, counted up to the first (skipped)
    std::vector<MetaballParticle> drawList_;
};

} // namespace engine
