#include "plugins/PluginControlDispatch.h"

#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

std::vector<PluginControl> getPluginControls (juce::AudioProcessor& processor, int timeoutMs)
{
    if (auto* sandboxed = dynamic_cast<sandbox::SandboxedPlugin*> (&processor))
        return sandboxed->getControls (timeoutMs);

    return listControls (processor);
}

bool setPluginControl (juce::AudioProcessor& processor, int index, float value, juce::String& text, int timeoutMs)
{
    if (auto* sandboxed = dynamic_cast<sandbox::SandboxedPlugin*> (&processor))
        return sandboxed->setControl (index, value, text, timeoutMs);

    return setControl (processor, index, value, text);
}

bool setPluginControlTo (juce::AudioProcessor& processor, int index, double target, bool milliseconds, juce::String& text)
{
    if (auto* sandboxed = dynamic_cast<sandbox::SandboxedPlugin*> (&processor))
        return sandboxed->setControlTo (index, target, milliseconds, text);

    return setControlTo (processor, index, target, milliseconds, text);
}

} // namespace tarvik
