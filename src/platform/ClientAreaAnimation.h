#pragma once

#include <optional>

namespace tarvik::platform
{

/** What the desktop says about interface animation: true when the user
    switched animations off, false when they are on, nothing when the desktop
    has no such setting. Windows keeps one (the client-area animation
    setting); the Linux desktops this program runs on offer no common one, so
    here the answer is always "no opinion". Any thread. */
std::optional<bool> clientAreaAnimationOff();

} // namespace tarvik::platform
