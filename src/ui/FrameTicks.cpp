#include "ui/FrameTicks.h"

#include "ui/ReduceMotion.h"

#include <algorithm>

namespace orvelui
{
namespace
{
    class DisplayAttachment final : public FrameAttachment
    {
    public:
        DisplayAttachment (juce::Component& component, std::function<void()> onFrame)
            : attachment (&component, std::move (onFrame))
        {
        }

    private:
        juce::VBlankAttachment attachment;
    };

    class DisplayFrameTicks final : public FrameTicks
    {
    public:
        std::unique_ptr<FrameAttachment> attach (juce::Component& component, std::function<void()> onFrame) override
        {
            return std::make_unique<DisplayAttachment> (component, std::move (onFrame));
        }

        double now() override { return nowSeconds(); }
    };

    FrameTicks*& currentTicks()
    {
        static DisplayFrameTicks display;
        static FrameTicks* current = &display;
        return current;
    }
}

FrameTicks& frameTicks()
{
    return *currentTicks();
}

ScopedFrameTicks::ScopedFrameTicks (FrameTicks& replacement)
    : previous (currentTicks())
{
    currentTicks() = &replacement;
}

ScopedFrameTicks::~ScopedFrameTicks()
{
    currentTicks() = previous;
}

struct ManualFrameTicks::Subscription final : FrameAttachment
{
    explicit Subscription (std::shared_ptr<std::function<void()>> callbackToUse)
        : callback (std::move (callbackToUse)) {}

    // Emptied rather than removed, so a frame that deletes an attachment does
    // not disturb the list being walked.
    ~Subscription() override { *callback = nullptr; }

    std::shared_ptr<std::function<void()>> callback;
};

std::unique_ptr<FrameAttachment> ManualFrameTicks::attach (juce::Component&, std::function<void()> onFrame)
{
    auto callback = std::make_shared<std::function<void()>> (std::move (onFrame));
    subscriptions.push_back (callback);
    return std::make_unique<Subscription> (callback);
}

void ManualFrameTicks::advance (double dt)
{
    time += dt;
    const auto live = subscriptions;

    for (const auto& callback : live)
        if (*callback)
            (*callback)();

    subscriptions.erase (std::remove_if (subscriptions.begin(), subscriptions.end(),
                                         [] (const auto& callback) { return ! *callback; }),
                         subscriptions.end());
}

int ManualFrameTicks::attachedCount() const
{
    return (int) std::count_if (subscriptions.begin(), subscriptions.end(),
                                [] (const auto& callback) { return (bool) *callback; });
}

} // namespace orvelui
