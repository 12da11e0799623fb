#include "remote/RemoteJson.h"

#include "remote/RemoteRequest.h"

namespace tarvik
{

juce::String toRemoteJson (const juce::var& value)
{
    return juce::JSON::toString (value, true, 15);
}

juce::String makeErrorJson (const juce::String& message)
{
    auto* object = new juce::DynamicObject();
    juce::var result (object);
    object->setProperty ("ok", false);
    object->setProperty ("message", message);
    return toRemoteJson (result);
}

juce::var parseActionBody (const std::string& body)
{
    if (body.empty() || ! isCleanUtf8 (body.data(), body.size()))
        return {};

    // The framework's parser recurses once per bracket; a body of nothing but
    // "[" would run a pool thread out of stack.
    if (jsonNestingDepth (body, maxActionJsonDepth) > maxActionJsonDepth)
        return {};

    // Its number reader adds digits up in fixed-size integers.
    if (! jsonNumbersFit (body))
        return {};

    juce::var parsed;

    if (juce::JSON::parse (juce::String::fromUTF8 (body.data(), (int) body.size()), parsed).failed())
        return {};

    // An array is an object to var::isObject; only a real object is an action.
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}

} // namespace tarvik
