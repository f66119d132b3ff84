#pragma once
// Settings of a particle fluid, given once when the solver is made.
#include <glm/vec2.hpp>

namespace engine {

/// Definition of a FluidSolver. Lengths are world units, times seconds. The defaults are the
/// game's water: particles of radius 0.1 that rest 0.2 apart. FluidSolver clamps every value that
/// would break the simulation (zero or negative sizes, a capacity below one) and logs a warning.
struct FluidDef {
    /// Collision radius of one particle against shapes (cup walls, toppings).
    float particleRadius = 0.1f;
    /// Distance between neighbouring particles at rest density (square packing).
    float restSpacing = 0.2f;
    /// Neighbours closer than this push and drag each other.
    float interactionRadius = 0.4f;
    /// Density relaxation passes per step: more keeps a deep column closer to its rest volume.
    int iterations = 2;
    /// Softening of the density correction (larger = softer, steadier).
    float relaxation = 1.0f;
    /// Scale of each density correction (1 = a full Newton step).
    float overRelaxation = 0.6f;
    /// Largest density correction of one particle in one pass, in rest spacings: overlapping
    /// particles separate over a few steps instead of flying apart.
    float maxCorrection = 0.25f;
    /// Share of the difference to its neighbours' mean velocity a particle takes on each step
    /// (0 = none, 1 = moves as one with them). Damps splashes and makes the liquid settle; much
    /// more keeps a poured drink heaped where the stream lands.
    float viscosity = 0.3f;
    /// Velocity lost per second to the surroundings (a little damping lets a poured cup come to
    /// rest quickly; 0 = none). It also caps free flow (about 9.8 units/s falling), so much more
    /// slows the drinking of an upturned cup.
    float damping = 1.0f;
    /// Largest change of a particle's velocity in one step that the density correction may make
    /// (the correction itself still moves it): squeezed or overlapping particles spread without
    /// being launched, so a deep cup comes to rest and a refill falls back instead of bursting.
    float maxCorrectionSpeed = 1.0f;
    /// Rest density as a share of the kernel sum of a square packing at restSpacing. The
    /// particles settle in a tighter, hexagon-like packing and the surface layer lacks
    /// neighbours, so at 1 they stood 12% below their volume; at 0.8, N particles stand at the
    /// height N × restSpacing² fills (measured in the benchmark cup: within 2% for 250 to 1,000).
    float restDensityScale = 0.8f;
    /// Extra velocity lost per second by particles squeezed above the rest density. In a deep
    /// column the relaxation cannot hold the rest density, and the squeezed particles jitter
    /// about (at 1 to 1.5 units/s in a brim-full cup); this quiets them. A stream, a splash and
    /// the free surface stay below the rest density and are not slowed. It takes full effect a
    /// quarter over the rest density.
    float bulkDamping = 4.0f;
    /// Extra viscosity per unit of density over the rest density, on top of `viscosity` (the
    /// sum is kept below 0.9): the squeezed bottom of a deep column moves as one.
    float compressionViscosity = 0.8f;
    /// Distance beyond the particle radius within which a particle's speed towards a shape is
    /// taken away, more the closer it is, all of it at contact. A particle its neighbours nudge
    /// off a wall comes back to rest against it instead of striking it again at the relaxation's
    /// speed. 0 turns it off.
    float contactSkin = 0.1f;
    /// Particles never move faster than this (keeps the neighbour search and collisions sound).
    float maxSpeed = 15.0f;
    /// Tangential damping on contact with a shape (0 = slides freely, 1 = sticks).
    float friction = 0.05f;
    /// Normal bounce on contact with a shape.
    float restitution = 0.0f;
    /// Mass per unit area; one particle weighs density × restSpacing². Toppings are pushed with it.
    float density = 1.0f;
    /// Maximum number of live particles.
    int capacity = 3000;
    glm::vec2 gravity{0.0f, -9.81f};
};

} // namespace engine
