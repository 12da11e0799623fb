/*
 * Checks how trees of values are turned into sandbox messages and back, and above all how the
 * reader treats damaged input. A sample tree with many kinds of value is written, checked for form
 * and read back, then cut at each length and lengthened. Other messages are built by hand to claim
 * more than they hold, or filled with random bytes. A refused message reads as an invalid tree.
 * The last test covers plug-in states and descriptions.
 */
#include "plugins/SandboxMessages.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
using namespace sandbox;

juce::ValueTree everyKindOfValue()
{
    juce::ValueTree tree (ids::reply);
    tree.setProperty (ids::id, 7, nullptr);
    tree.setProperty (ids::ok, true, nullptr);
    tree.setProperty (ids::rate, 44100.5, nullptr);
    tree.setProperty (ids::text, juce::String (juce::CharPointer_UTF8 ("Gr\xc3\xbc\xc3\x9f" "e")), nullptr);
    // Too large for 32 bits, so writing it as a plain int would lose it.
    tree.setProperty (ids::latency, (juce::int64) 1 << 40, nullptr);
    tree.setProperty (ids::data, juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    tree.setProperty (ids::value, juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    juce::ValueTree child ("c");
    child.setProperty ("name", "Threshold", nullptr);
    child.appendChild (juce::ValueTree ("inner"), nullptr);
    tree.appendChild (child, nullptr);
    return tree;
}

/** The bytes of a tree "t" with no properties and the given child count, then nothing. */
juce::MemoryBlock treeClaimingChildren (int children)
{
    juce::MemoryOutputStream out;
    out.writeString ("t");
    out.writeCompressedInt (0);
    // Only the claim is written, so a count above zero is more than the bytes can back.
    out.writeCompressedInt (children);
    return out.getMemoryBlock();
}

TEST (SandboxMessages, everyKindOfValueRoundTrips)
{
    const auto tree = everyKindOfValue();
    const auto message = writeMessage (tree);

    EXPECT_TRUE (isWellFormedMessage (message));
    EXPECT_TRUE (readMessage (message).isEquivalentTo (tree));
}

TEST (SandboxMessages, everyCutOfAMessageAndTrailingBytesReadAsNoTree)
{
    const auto message = writeMessage (everyKindOfValue());

    for (size_t length = 0; length < message.getSize(); ++length)
        EXPECT_FALSE (readMessage (juce::MemoryBlock (message.getData(), length)).isValid()) << length;

    auto longer = message;
    longer.append ("x", 1);
    EXPECT_FALSE (readMessage (longer).isValid());
}

TEST (SandboxMessages, countsBeyondTheBytesAndDeepNestingAreRefusedBeforeJuceReadsThem)
{
    EXPECT_FALSE (isWellFormedMessage (treeClaimingChildren (std::numeric_limits<int>::max())));
    EXPECT_FALSE (isWellFormedMessage (treeClaimingChildren (-1)));

    juce::MemoryOutputStream binary;
    binary.writeString ("t");
    // One property is announced, and the size it claims is far beyond the two bytes that follow
    // it.
    binary.writeCompressedInt (1);
    binary.writeString ("data");
    binary.writeCompressedInt (std::numeric_limits<int>::max()); // a 2 GB binary value
    binary.writeByte (8);
    binary.writeCompressedInt (0);
    EXPECT_FALSE (isWellFormedMessage (binary.getMemoryBlock()));

    juce::ValueTree deep ("level");
    auto innermost = deep;

    // innermost is a handle to a shared node, so moving it down leaves the tree under deep whole;
    // 100 rounds give 101 levels.
    for (int i = 0; i < 100; ++i)
    {
        juce::ValueTree next ("level");
        innermost.appendChild (next, nullptr);
        innermost = next;
    }

    EXPECT_FALSE (readMessage (writeMessage (deep)).isValid());
}

TEST (SandboxMessages, randomBytesNeverCrashTheReader)
{
    // The fixed seed gives the same blocks on each run, so a failure can be repeated.
    juce::Random random (42);

    for (int round = 0; round < 2000; ++round)
    {
        juce::MemoryBlock block ((size_t) random.nextInt (200));

        for (size_t i = 0; i < block.getSize(); ++i)
            block[i] = (char) random.nextInt (256);

        // Half of the rounds start like a real message, so the walk goes deeper.
        if (round % 2 == 0 && block.getSize() > 8)
            std::memcpy (block.getData(), "reply\0", 6);

        // The result does not matter here; the test passes if each call returns.
        readMessage (block);
    }
}

TEST (SandboxMessages, stateAndDescriptionsTravelAsTheirTexts)
{
    juce::MemoryBlock state, back;
    // A state without bytes must decode as a success with nothing in it, unlike the malformed text
    // below, which is refused.
    EXPECT_TRUE (decodeState (encodeState (state), back));
    EXPECT_EQ (back.getSize(), 0u);
    EXPECT_FALSE (decodeState ("not JUCE's form", back));

    juce::PluginDescription description, read;
    description.name = "OrvelTestStereoGain";
    description.pluginFormatName = "VST3";
    description.fileOrIdentifier = "/plugins/OrvelTestStereoGain.vst3";
    ASSERT_TRUE (treeToDescription (descriptionToTree (description), read));
    EXPECT_EQ (read.name, description.name);
    EXPECT_EQ (read.fileOrIdentifier, description.fileOrIdentifier);
    EXPECT_FALSE (treeToDescription (juce::ValueTree ("NOTAPLUGIN"), read));
    EXPECT_FALSE (treeToDescription ({}, read));
}

} // namespace
} // namespace tarvik
