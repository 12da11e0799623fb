#include "TelemetryFixture.h"

#include "telemetry/CrashReporter.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvel::telemetry::test
{
namespace
{
// Every item the usage session, the queue, the sender and the crash reporter
// keep in the support folder, as the paths below it.
struct PrivateItem
{
    const char* path;
    int mode;
};

const PrivateItem privateItems[] = {
    { "", 0700 },
    { "privacy.json", 0600 },
    { "telemetry", 0700 },
    { "telemetry/session-orvel-rack.json", 0600 },
    { "telemetry/queue-orvel-rack.jsonl", 0600 },
    { "telemetry/sent-orvel-rack.txt", 0600 },
    { "telemetry/crashes", 0700 },
    { "telemetry/crashes/crash-orvel-rack-200-1.json", 0600 },
    { "telemetry/crashes/approved", 0700 },
    { "telemetry/crashes/approved/crash-orvel-rack-100-1.json", 0600 },
};

int modeOf (const juce::File& item)
{
    struct stat info {};
    return ::lstat (item.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

/** A support folder that does not exist yet, under a umask that leaves new
    files readable by everyone, as on most desktops. */
class PrivateSupportFolder : public TelemetryFixture
{
protected:
    ~PrivateSupportFolder() override { ::umask (previousMask); }

    juce::File support() const { return temp.file ("Orvel Audio"); }

    /** Uses every writer once: the consent answer, the session record, the
        queue, the sent stamp and two crash records, one of them approved. */
    void useEveryFile()
    {
        setConsent (true, true);
        auto& session = Session::getInstance();
        session.start (product, "0.28.0");
        Session::countFeature ("scene_go");
        session.timerCallback();
        Session::reportError ("audio_device_lost");
        ASSERT_TRUE (replaceFileWithText (sentStampFile (product), "1"));

        const char record[] = "{}\n";
        ASSERT_TRUE (CrashReporter::writeFile (record, sizeof (record) - 1, 100));
        approveCrashReports (product);
        ASSERT_TRUE (CrashReporter::writeFile (record, sizeof (record) - 1, 200));
    }

    juce::File fileOf (const PrivateItem& item) const
    {
        // The crash records carry this process's id in their names.
        const auto path = juce::String (item.path).replace ("-1.json", "-" + juce::String (::getpid()) + ".json");
        return path.isEmpty() ? support() : support().getChildFile (path);
    }

    void expectEveryItemPrivate()
    {
        for (const auto& item : privateItems)
        {
            const auto file = fileOf (item);
            ASSERT_TRUE (file.exists()) << item.path;
            EXPECT_EQ (modeOf (file), item.mode) << item.path << " has mode " << std::oct << modeOf (file);
        }
    }

    tarvik::test::ScopedEnvironment ownSupportDir { "ORVEL_AUDIO_SUPPORT_DIR", temp.file ("Orvel Audio").getFullPathName() };
    const mode_t previousMask = ::umask (022);
};

TEST_F (PrivateSupportFolder, everyFileAndFolderIsPrivateFromItsFirstUse)
{
    useEveryFile();
    expectEveryItemPrivate();
}

TEST_F (PrivateSupportFolder, aStartMakesFilesThatAnEarlierVersionLeftOpenPrivate)
{
    useEveryFile();
    Session::getInstance().finish();

    // As an earlier version left them: readable by everyone.
    for (const auto& item : privateItems)
        ::chmod (fileOf (item).getFullPathName().toRawUTF8(), item.mode == 0700 ? 0755 : 0644);

    // The session record was queued by finish; put one back as a crashed run leaves it.
    ASSERT_TRUE (sessionRecordFile (product).replaceWithText ("{}"));
    ::chmod (sessionRecordFile (product).getFullPathName().toRawUTF8(), 0644);

    Session::getInstance().start (product, "0.28.0");
    Session::getInstance().timerCallback();
    expectEveryItemPrivate();
}

TEST_F (PrivateSupportFolder, aLinkInTheSupportFolderIsNotFollowed)
{
    setConsent (true, true);
    const auto outside = temp.file ("outside.txt");
    ASSERT_TRUE (outside.replaceWithText ("someone else's"));
    ::chmod (outside.getFullPathName().toRawUTF8(), 0644);
    ASSERT_TRUE (outside.createSymbolicLink (support().getChildFile ("link.txt"), true));

    Session::getInstance().start (product, "0.28.0");
    EXPECT_EQ (modeOf (outside), 0644);
}
} // namespace
} // namespace orvel::telemetry::test
