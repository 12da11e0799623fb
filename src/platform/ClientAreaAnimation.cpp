/*
 * Answers with an empty optional, which differs from a definite false.
 */
#include "platform/ClientAreaAnimation.h"

namespace tarvik::platform
{

std::optional<bool> clientAreaAnimationOff()
{
    return std::nullopt;
}

} // namespace tarvik::platform
