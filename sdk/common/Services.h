#pragma once
// One call to drop every stand-in, so the next use creates fresh ones from the services file.

namespace sdk {

/// Resets every stand-in of this layer (remote configuration, analytics, attribution, social,
/// review, permissions, network). Their worker threads are joined first. The ad stand-ins have
/// their own reset.
void ResetAllServices();

} // namespace sdk
