// The autosave's writer thread: what it writes is what writeSessionFile
// writes for the same tree, only the latest write goes out, and states read
// for a write land in that write's tree and never over a later one.
#include "engine/SessionTestSupport.h"
#include "engine/session/AutosaveWriter.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
namespace ids = sessionids;

class AutosaveWriterTest : public test::SessionFixture
{
protected:
    AutosaveWriterTest()
    {
        slot = insert (0, known (0.5));
        engine.channels[0]->name = "Pulpit";
    }

    /** The session as the engine has it now, with channel 1 named so. */
    juce::ValueTree sessionNamed (const juce::String& name)
    {
        engine.channels[0]->name = name;
        return engine.session().createSessionTree();
    }

    /** Channel 1 as the file holds it. */
    juce::ValueTree writtenChannel() const
    {
        for (auto child : readSessionFile (target))
            if (child.hasType (ids::Channel) && (int) child[ids::index] == 0)
                return child;

        return {};
    }

    juce::String writtenName() const { return writtenChannel()[ids::name].toString(); }
    juce::String writtenState() const { return writtenChannel().getChildWithName (ids::Insert)[ids::state].toString(); }

    test::ScopedTempFolder folder;
    juce::File target = folder.get().getChildFile ("appdata/Autosave.orvelrack");
    PluginSlot* slot = nullptr;
};

TEST_F (AutosaveWriterTest, writesTheBytesOfTheSessionFileOfTheSameTree)
{
    const auto tree = sessionNamed ("Choir");
    const auto reference = folder.get().getChildFile ("Reference.orvelrack");
    ASSERT_TRUE (writeSessionFile (tree, reference));

    AutosaveWriter writer;
    writer.write (tree.createCopy(), target);
    ASSERT_TRUE (writer.waitUntilWritten());

    juce::MemoryBlock written, expected;
    ASSERT_TRUE (target.loadFileAsData (written));
    ASSERT_TRUE (reference.loadFileAsData (expected));
    EXPECT_EQ (written, expected);
    EXPECT_TRUE (folder.get().getChildFile ("appdata").findChildFiles (juce::File::findFiles, false).size() == 1)
        << "no temporary file is left beside it";
}

TEST_F (AutosaveWriterTest, statesFollowTheirWriteAndNeverLandOverALaterOne)
{
    const juce::MemoryBlock read ("read later", 10);
    AutosaveWriter writer;

    // States for the write still waiting go out with it, once.
    const auto first = writer.write (sessionNamed ("First"), target);
    writer.writeStates (first, { { slot->uid, read } });
    ASSERT_TRUE (writer.waitUntilWritten());
    EXPECT_EQ (writtenName(), "First");
    EXPECT_EQ (writtenState(), read.toBase64Encoding());

    // States for a write that went out write it again with them.
    const auto second = writer.write (sessionNamed ("Second"), target);
    ASSERT_TRUE (writer.waitUntilWritten());
    const auto before = writer.getNumWritten();
    EXPECT_NE (writtenState(), read.toBase64Encoding());
    writer.writeStates (second, { { slot->uid, read } });
    ASSERT_TRUE (writer.waitUntilWritten());
    EXPECT_EQ (writer.getNumWritten(), before + 1);
    EXPECT_EQ (writtenName(), "Second");
    EXPECT_EQ (writtenState(), read.toBase64Encoding());

    // States of an earlier write that come after a later one change nothing.
    writer.write (sessionNamed ("Third"), target);
    ASSERT_TRUE (writer.waitUntilWritten());
    const auto third = writer.getNumWritten();
    writer.writeStates (second, { { slot->uid, juce::MemoryBlock ("stale", 5) } });
    ASSERT_TRUE (writer.waitUntilWritten());
    EXPECT_EQ (writer.getNumWritten(), third);
    EXPECT_EQ (writtenName(), "Third");
    EXPECT_NE (writtenState(), read.toBase64Encoding());
}

TEST_F (AutosaveWriterTest, theLatestWriteGivenIsTheFileOnceItGoesAndAFailureIsTold)
{
    {
        AutosaveWriter writer;

        for (int i = 0; i < 20; ++i)
            writer.write (sessionNamed ("Write " + juce::String (i)), target);
    } // its end writes what it was given last

    EXPECT_EQ (writtenName(), "Write 19");
    EXPECT_LE (folder.get().getChildFile ("appdata").findChildFiles (juce::File::findFiles, false).size(), 1);

    // A folder where the file should be: the write fails and the folder stays.
    ASSERT_TRUE (target.deleteFile());
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("keep").replaceWithText ("x"));
    AutosaveWriter writer;
    writer.write (sessionNamed ("Blocked"), target);
    EXPECT_FALSE (writer.waitUntilWritten());
    EXPECT_TRUE (target.getChildFile ("keep").existsAsFile());
}

} // namespace
} // namespace tarvik
