// The engine's routing mode, worked out by the routing area on a snapshot
// of the engine's routing fields. Message thread.
#include "engine/AudioEngine.h"
#include "routing/EngineRouting.h"

namespace tarvik
{

RoutingMode AudioEngine::getRoutingMode() const
{
    return tarvik::getRoutingMode (*this);
}

} // namespace tarvik
