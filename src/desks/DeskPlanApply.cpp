#include "desks/DeskPlanApply.h"

#include <map>

namespace tarvik::remote
{

namespace
{
constexpr int verifyTimeoutMs = 250;
constexpr int resendWaitMs = 20;
constexpr int pauseEveryMessages = 16;
constexpr int pauseMs = 2;

juce::String wantedText (const OscArg& value)
{
    return value.type == 's' ? value.text : value.type == 'i' ? juce::String (value.intValue) : value.toString();
}
} // namespace

bool verifyDeskValue (OscLink& link, const juce::String& address, const OscArg& wanted, juce::String& actual)
{
    OscMessage reply;
    if (! link.query (address, reply, verifyTimeoutMs))
    {
        actual = "no answer";
        return false;
    }
    if (wanted.type == 's')
    {
        actual = reply.getString();
        return actual == wanted.text;
    }
    const auto number = reply.getInt (-9999);
    actual = juce::String (number);
    return number == wanted.intValue;
}

bool applyDeskPlan (OscLink& link, const DeskPlan& plan, juce::StringArray& failures,
                    const std::function<void (float)>& progress)
{
    failures.clear();
    const auto n = (int) plan.messages.size();
    const auto total = n > 0 ? 2.0f * (float) n : 1.0f;
    int steps = 0;
    const auto report = [&] (float value) { if (progress) progress (value); };

    for (int i = 0; i < n; ++i)
    {
        const auto& m = plan.messages[(size_t) i];
        link.send (m.address, m.value);
        // Desks drop datagrams that come too fast; a short breath every 16.
        if ((i & (pauseEveryMessages - 1)) == pauseEveryMessages - 1)
            juce::Thread::sleep (pauseMs);
        report ((float) ++steps / total);
    }

    // Each address is read back once, for the last value the plan sent it.
    std::map<juce::String, OscArg> wanted;
    for (const auto& m : plan.messages)
        wanted[m.address] = m.value;

    for (const auto& [address, value] : wanted)
    {
        juce::String actual;
        if (! verifyDeskValue (link, address, value, actual))
        {
            link.send (address, value);
            juce::Thread::sleep (resendWaitMs);
            if (! verifyDeskValue (link, address, value, actual))
                failures.add (address + " (wanted " + wantedText (value) + ", the desk has " + actual + ")");
        }
        report ((float) ++steps / total);
    }

    report (1.0f);
    return failures.isEmpty();
}

} // namespace tarvik::remote
