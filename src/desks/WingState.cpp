#include "desks/WingState.h"
#include "desks/DeskFound.h"
#include "desks/WingIds.h"

namespace tarvik::remote
{

namespace
{
juce::String& threadWingIo()
{
    thread_local juce::String io ("USB");
    return io;
}

const juce::StringArray& inputGroups()
{
    static const juce::StringArray groups { "LCL", "AUX", "A", "B", "C", "SC", "CRD", "MOD", "AES" };
    return groups;
}
} // namespace

int wingSourceNumber (int n)
{
    return juce::jlimit (1, wingMaxSourceNumber, n);
}

juce::String WingSource::describe() const
{
    return grp == "OFF" ? juce::String ("Off") : grp + " " + juce::String (in);
}

WingSource WingSource::fromTree (const juce::ValueTree& node)
{
    WingSource s;
    s.grp = node.getProperty (wingids::grp, "OFF").toString();
    s.in = wingSourceNumber ((int) node.getProperty (wingids::in, 1));
    return s;
}

juce::ValueTree WingSource::toTree (const juce::Identifier& type) const
{
    juce::ValueTree node (type);
    node.setProperty (wingids::grp, grp, nullptr);
    node.setProperty (wingids::in, in, nullptr);
    return node;
}

bool WingChannel::isSetUp() const
{
    return alt.grp == wingIo() && srcauto == 1 && isWingDeskInput (main.grp);
}

juce::String WingState::inModeOf (int n) const
{
    return n >= 1 && n <= inModes.size() ? inModes[n - 1] : juce::String ("M");
}

const juce::String& wingIo()
{
    return threadWingIo();
}

ScopedWingIo::ScopedWingIo (const juce::String& io) : previous (threadWingIo())
{
    threadWingIo() = io.isEmpty() ? juce::String ("USB") : io;
}

ScopedWingIo::~ScopedWingIo()
{
    threadWingIo() = previous;
}

juce::String wingChannelPath (int n, const char* suffix)
{
    return "/ch/" + juce::String (n) + suffix;
}

juce::String wingOutPath (int n, const char* suffix)
{
    return "/io/out/" + wingIo() + "/" + juce::String (n) + suffix;
}

juce::String wingInPath (int n, const char* suffix)
{
    return "/io/in/" + wingIo() + "/" + juce::String (n) + suffix;
}

bool isWingDeskInput (const juce::String& grp)
{
    return isWingSourceGroup (grp) && grp != wingIo();
}

bool isWingSourceGroup (const juce::String& grp)
{
    return inputGroups().contains (grp);
}

juce::String wingLinkWord()
{
    return wingIo() == "MOD" ? "card" : "USB";
}

juce::String wingPairLabel (int n, bool stereo)
{
    return stereo ? juce::String (n) + "/" + juce::String (n + 1) : juce::String (n);
}

juce::String wingChannelLabel (int n, const WingChannel& channel)
{
    return channel.name.isEmpty() ? juce::String (n) : juce::String (n) + "  " + channel.name;
}

juce::ValueTree wingStateToTree (const WingState& state)
{
    using namespace wingids;
    juce::ValueTree root (WingRouting);
    root.setProperty (altsw, state.altsw, nullptr);
    root.setProperty (io, state.io, nullptr);

    for (size_t k = 0; k < state.channels.size(); ++k)
    {
        const auto& c = state.channels[k];
        juce::ValueTree ch (Ch);
        ch.setProperty (n, (int) k + 1, nullptr);
        ch.setProperty (name, c.name, nullptr);
        ch.setProperty (srcauto, c.srcauto, nullptr);
        ch.setProperty (altsrc, c.altsrc, nullptr);
        ch.setProperty (stereo, c.stereo, nullptr);
        ch.setProperty (sourceStereo, c.sourceStereo, nullptr);
        ch.appendChild (c.main.toTree (Main), nullptr);
        ch.appendChild (c.alt.toTree (Alt), nullptr);
        root.appendChild (ch, nullptr);
    }

    for (size_t k = 0; k < state.outputs.size(); ++k)
    {
        auto usb = state.outputs[k].toTree (Usb);
        usb.setProperty (n, (int) k + 1, nullptr);
        if ((int) k < state.inModes.size())
            usb.setProperty (inMode, state.inModes[(int) k], nullptr);
        root.appendChild (usb, nullptr);
    }
    return root;
}

WingState wingStateFromTree (const juce::ValueTree& tree)
{
    using namespace wingids;
    WingState state;
    if (! tree.isValid())
        return state;

    state.altsw = juce::jlimit (0, 1, (int) tree.getProperty (altsw, 0));
    state.io = tree.getProperty (io, "USB").toString();

    for (const auto& child : tree)
    {
        if (child.hasType (Ch))
        {
            WingChannel c;
            // The settings file can be edited by hand: a name is cleaned like one from the desk.
            c.name = cleanDeskText (child.getProperty (name).toString());
            c.srcauto = juce::jlimit (0, 1, (int) child.getProperty (srcauto, 0));
            c.altsrc = juce::jlimit (0, 1, (int) child.getProperty (altsrc, 0));
            c.stereo = (bool) child.getProperty (stereo, false);
            c.sourceStereo = (bool) child.getProperty (sourceStereo, c.stereo);
            c.main = WingSource::fromTree (child.getChildWithName (Main));
            c.alt = WingSource::fromTree (child.getChildWithName (Alt));
            state.channels.push_back (c);
        }
        else if (child.hasType (Usb))
        {
            state.outputs.push_back (WingSource::fromTree (child));
            state.inModes.add (child.getProperty (inMode, "M").toString());
        }
    }
    return state;
}

} // namespace tarvik::remote
