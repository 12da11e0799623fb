#include "ui/FrameClock.h"

namespace orvelui
{

FrameClock::FrameClock (juce::Component& componentToAnimate, Step stepToRun)
    : component (&componentToAnimate),
      step (std::move (stepToRun)),
      lifeToken (std::make_shared<FrameClock*> (this))
{
    component->addComponentListener (this);
}

FrameClock::~FrameClock()
{
    attachment.reset();

    if (component != nullptr)
        component->removeComponentListener (this);
}

void FrameClock::start()
{
    if (attachment != nullptr)
    {
        stopping = false;
        return;
    }

    if (component == nullptr)
        return;

    previousFrame = frameTicks().now();
    stopping = false;
    attachment = frameTicks().attach (*component, [this] { onFrame(); });
}

void FrameClock::stop()
{
    attachment.reset();
    stopping = false;
}

void FrameClock::onFrame()
{
    const auto now = frameTicks().now();
    const auto seconds = now - previousFrame;
    previousFrame = now;

    if (step (seconds) || stopping)
        return;

    // The attachment is removed one message later, never from inside its own
    // callback; a clock deleted by then leaves the message harmless.
    stopping = true;
    juce::MessageManager::callAsync ([weak = std::weak_ptr<FrameClock*> (lifeToken)]
    {
        if (const auto token = weak.lock())
            if (auto* clock = *token; clock->stopping)
                clock->stop();
    });
}

void FrameClock::componentBeingDeleted (juce::Component& deleted)
{
    attachment.reset();
    stopping = false;
    deleted.removeComponentListener (this);
    component = nullptr;
}

} // namespace orvelui
