// Writing the session tree and the session file. Message thread; the audio
// thread keeps running, so float and flag fields are taken as they are at
// that moment, and a chain lock is held only to count or fetch one slot.
#include "engine/AudioEngine.h"
#include "engine/session/SessionFile.h"
#include "engine/session/SessionIds.h"
#include "platform/PlainXml.h"
#include "plugins/SandboxedPlugin.h"

namespace tarvik
{

namespace ids = sessionids;

namespace
{
/** Values are stored as their types (the file holds their text): floats
    widened to double. */
juce::var asDouble (const std::atomic<float>& value) { return (double) value.load(); }

// The place in the list is the index of the send, so every send is written, whatever its level.
// Two decimals are kept: levels of -60, -6.5 and 0 give "-60.00,-6.50,0.00".
juce::String sendsText (const EngineChannel& channel)
{
    juce::StringArray texts;

    for (const auto& send : channel.sends)
        texts.add (juce::String (send.load(), 2));

    return texts.joinIntoString (",");
}

// Decimal codes in the order of the slot, the form keysFrom splits again at the commas: 3 and 12
// give "3,12".
juce::String keysText (const std::vector<int>& keys)
{
    juce::StringArray texts;

    for (auto code : keys)
        texts.add (juce::String (code));

    return texts.joinIntoString (",");
}
} // namespace

namespace
{
// One flag per thread, so a CachedSandboxStates scope on one thread leaves the captures of another
// as they are.
thread_local bool cachedSandboxStates = false;
} // namespace

// Remembers the value found, so scopes can nest: an inner scope finds true and puts true back, and
// only the end of the outermost one restores false.
session::CachedSandboxStates::CachedSandboxStates() noexcept : previous (cachedSandboxStates)
{
    cachedSandboxStates = true;
}

session::CachedSandboxStates::~CachedSandboxStates()
{
    cachedSandboxStates = previous;
}

bool session::CachedSandboxStates::isOn() noexcept
{
    return cachedSandboxStates;
}

juce::MemoryBlock session::slotState (PluginSlot& slot)
{
    // The state is captured outside the lock; an offline slot gives back
    // the bytes it was stored with.
    juce::MemoryBlock bytes;

    // A processor is required as well, so a slot without one takes the last branch and gives its
    // stored bytes.
    if (slot.sandboxed != nullptr && slot.processor != nullptr && CachedSandboxStates::isOn())
    {
        bytes = slot.sandboxed->getCachedState();

        // Without this, a child that has sent no state yet would be saved with empty settings,
        // losing those the session was loaded with.
        if (bytes.isEmpty())
            bytes = slot.state;
    }
    else if (slot.processor != nullptr)
    {
        slot.deliverPendingControls();
        slot.processor->getStateInformation (bytes);
    }
    else
    {
        bytes = slot.state;
    }

    return bytes;
}

// Looks exactly two levels down, at the children of the root's children, where
// PluginChain::writeTo puts the Inserts. Uids in states that match no Insert are ignored.
void session::putStates (juce::ValueTree& root, const std::map<juce::String, juce::MemoryBlock>& states)
{
    for (auto owner : root)
    {
        // The loop variables are copies, but a juce::ValueTree is a handle to a shared node, so
        // setProperty below changes the caller's tree.
        for (auto insert : owner)
        {
            if (! insert.hasType (ids::Insert))
                continue;

            if (const auto found = states.find (insert[ids::uid].toString()); found != states.end())
                insert.setProperty (ids::state, found->second.toBase64Encoding(), nullptr);
        }
    }
}

juce::ValueTree session::slotDescription (const PluginSlot& slot)
{
    // A copy is handed out because a tree node can have only one parent: the caller appends the
    // result to an Insert, and the slot's own element must stay free for the next save.
    if (slot.processor == nullptr && slot.savedDescription.isValid())
        return slot.savedDescription.createCopy();

    if (auto xml = slot.description.createXml())
        return juce::ValueTree::fromXml (*xml);

    return {};
}

// Adds to an element the caller has already made: fxOff as an attribute, then one Insert per slot
// in chain order, which is the order restoreInserts appends them in.
void PluginChain::writeTo (juce::ValueTree& owner)
{
    owner.setProperty (ids::fxOff, fxOff.load(), nullptr);

    for (int i = 0; i < getNumSlots(); ++i)
    {
        auto* slot = getSlot (i);

        // The count and the slot are fetched in separate calls, so an index may no longer have a
        // slot by the time it is asked for.
        if (slot == nullptr)
            continue;

        juce::ValueTree insert (ids::Insert);
        insert.setProperty (ids::bypassed, slot->bypassed.load(), nullptr);
        insert.setProperty (ids::uid, slot->uid, nullptr);

        // Left out when empty: the reader takes a missing attribute as no keys and leaves the side
        // chain off.
        if (! slot->keys.empty())
            insert.setProperty (ids::keys, keysText (slot->keys), nullptr);

        // Written even for an empty state, whose text is "0."; decodeState accepts it, as 0 bytes
        // need no characters. Three bytes give "3." and four characters, which just passes its
        // check: (4 * 6 + 7) / 8 is 3.
        insert.setProperty (ids::state, session::slotState (*slot).toBase64Encoding(), nullptr);

        if (auto description = session::slotDescription (*slot); description.isValid())
            insert.appendChild (description, nullptr);

        owner.appendChild (insert, nullptr);
    }
}

// Serves the main bus and the numbered ones alike; the index is not known here, so
// createSessionTree sets it first. EngineBus::readFrom takes back the plain values only, while the
// fxOff and Inserts added by the chain are read by restoreInserts.
void EngineBus::writeTo (juce::ValueTree& owner)
{
    owner.setProperty (ids::name, name, nullptr);
    owner.setProperty (ids::stereo, stereo.load(), nullptr);
    owner.setProperty (ids::preFader, preFader.load(), nullptr);
    owner.setProperty (ids::faderDb, asDouble (faderDb), nullptr);
    owner.setProperty (ids::mute, mute.load(), nullptr);
    owner.setProperty (ids::outLeft, outLeft.load(), nullptr);
    owner.setProperty (ids::outRight, outRight.load(), nullptr);
    owner.setProperty (ids::group, group.load(), nullptr);
    owner.setProperty (ids::input, input.load(), nullptr);
    chain.writeTo (owner);
}

// An index that is no channel gives an invalid tree. Without inserts no plug-in is asked for its
// state, and fxOff is missing too, since the chain writes it.
juce::ValueTree EngineChannel::toTree (AudioEngine& engine, int index, bool withInserts)
{
    if (! isChannelTarget (index))
        return {};

    auto& channel = *engine.channels.getUnchecked (index);
    juce::ValueTree tree (ids::Channel);
    tree.setProperty (ids::index, index, nullptr);
    tree.setProperty (ids::name, channel.name, nullptr);
    // Hex digits without a prefix, as getHexValue32 reads them back: 0xff336699 is stored as
    // "ff336699".
    tree.setProperty (ids::colour, juce::String::toHexString (channel.colour), nullptr);
    tree.setProperty (ids::trimDb, asDouble (channel.trimDb), nullptr);
    tree.setProperty (ids::faderDb, asDouble (channel.faderDb), nullptr);
    tree.setProperty (ids::pan, asDouble (channel.pan), nullptr);
    tree.setProperty (ids::mute, channel.mute.load(), nullptr);
    tree.setProperty (ids::solo, channel.solo.load(), nullptr);
    tree.setProperty (ids::toMain, channel.toMain.load(), nullptr);
    tree.setProperty (ids::directOut, channel.directOut.load(), nullptr);
    tree.setProperty (ids::directOutPre, channel.directOutPre.load(), nullptr);
    tree.setProperty (ids::outWidth, channel.outWidth.load(), nullptr);
    tree.setProperty (ids::deskChannel, channel.deskChannel.load(), nullptr);
    tree.setProperty (ids::group, channel.group.load(), nullptr);
    tree.setProperty (ids::focus, channel.focus, nullptr);
    tree.setProperty (ids::stereo, channel.stereo.load(), nullptr);
    tree.setProperty (ids::recallSafe, channel.recallSafe.load(), nullptr);
    tree.setProperty (ids::armed, channel.armed.load(), nullptr);
    tree.setProperty (ids::input, channel.input.load(), nullptr);
    tree.setProperty (ids::noInput, channel.noInput.load(), nullptr);
    tree.setProperty (ids::sends, sendsText (channel), nullptr);

    if (withInserts)
        channel.chain.writeTo (tree);

    return tree;
}

juce::ValueTree EngineSession::createSessionTree()
{
    juce::ValueTree root (ids::TarvikSession);
    root.setProperty (ids::version, session::formatVersion, nullptr);
    // The requested count: 0 stays automatic, whatever the interface gives now.
    root.setProperty (ids::channelCount, engine.mixer().channelCount.load(), nullptr);
    root.setProperty (ids::focusOn, engine.focusOn.load(), nullptr);
    root.setProperty (ids::focusLeadDb, (double) engine.focusLeadDb.load(), nullptr);
    root.setProperty (ids::focusVoicesDb, (double) engine.focusVoicesDb.load(), nullptr);

    juce::ValueTree mainTree (ids::Main);
    engine.mixer().main.writeTo (mainTree);
    root.appendChild (mainTree, nullptr);

    for (auto bus : engine.mixer().getActiveBuses())
    {
        juce::ValueTree busTree (ids::Bus);
        // Only active buses get an element, so the position among the siblings does not tell which
        // bus it is; with buses 0 and 3 active, the second Bus element carries index 3.
        busTree.setProperty (ids::index, bus, nullptr);
        engine.mixer().buses.getUnchecked (bus)->writeTo (busTree);
        root.appendChild (busTree, nullptr);
    }

    // Runs over all channels rather than the requested count, so those beyond it keep their
    // settings and plug-ins in the file.
    for (int i = 0; i < engine::numChannels; ++i)
        root.appendChild (EngineChannel::toTree (engine, i, true), nullptr);

    root.appendChild (engine.sceneManager->writeTo(), nullptr);
    root.appendChild (engine.userKeys.writeTo(), nullptr);
    return root;
}

bool writeSessionFile (const juce::ValueTree& tree, const juce::File& file)
{
    const auto xml = tree.createXml();

    if (xml == nullptr)
        return false;

    // The result is not checked here: if the folder cannot be made, the write below fails and
    // returns false.
    file.getParentDirectory().createDirectory();

    // JUCE writes a temporary file beside the target and moves it over the
    // target only once it is complete and flushed.
    return xml->writeTo (file, juce::XmlElement::TextFormat());
}

juce::ValueTree readSessionFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    // A session may come from anywhere (a stick, a mail, a damaged disk):
    // JUCE's parser would recurse once per nesting level and hold every
    // element, so the text is checked against generous bounds first.
    static constexpr platform::XmlLimits sessionLimits { juce::int64 (512) << 20, 64, 4000000 };

    if (const auto xml = platform::parseXmlFile (file, sessionLimits))
        return juce::ValueTree::fromXml (*xml);

    return {};
}

} // namespace tarvik
