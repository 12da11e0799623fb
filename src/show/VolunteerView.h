#pragma once

#include "views/PlaceholderView.h"

#include <functional>

namespace tarvik
{

/** The locked volunteer view: GO, Back, the channel mutes and the desk
    switch, over the mixer while volunteer mode is locked. Owned by the main
    component; message thread only. */
class VolunteerView final : public PlaceholderView
{
public:
    VolunteerView();

    std::function<void()> onGo, onBack, onEngineer;
    std::function<void (int channel, bool muted)> onMute;
    std::function<void (bool through)> onDesk;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolunteerView)
};

} // namespace tarvik
