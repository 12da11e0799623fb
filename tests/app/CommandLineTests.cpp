#include "app/CommandLine.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
struct CommandLineCase
{
    const char* commandLine;
    bool demo;
    int inputs, outputs;
    bool shot;
    const char* shotPath;
    int shotSeconds;
};

class CommandLineParsing : public testing::TestWithParam<CommandLineCase> {};

TEST_P (CommandLineParsing, readsTheDemoAndShotSwitchesWithTheirDefaults)
{
    const auto& c = GetParam();
    const auto options = parseCommandLine (c.commandLine);

    EXPECT_EQ (options.demo, c.demo);
    EXPECT_EQ (options.demoInputs, c.inputs);
    EXPECT_EQ (options.demoOutputs, c.outputs);
    EXPECT_EQ (options.shot, c.shot);
    EXPECT_EQ (options.shotPath, juce::String (c.shotPath));
    EXPECT_EQ (options.shotSeconds, c.shotSeconds);
}

constexpr auto inputsDefault = CommandLineOptions::defaultDemoInputs;
constexpr auto outputsDefault = CommandLineOptions::defaultDemoOutputs;
constexpr auto secondsDefault = CommandLineOptions::defaultShotSeconds;

INSTANTIATE_TEST_SUITE_P (Cases, CommandLineParsing, testing::Values (
    CommandLineCase { "", false, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--demo", true, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--demo 200 --outs 1", true, 128, 2, false, "", secondsDefault },
    CommandLineCase { "--demo 0", true, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--demo abc", true, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--demo 16 --outs 8", true, 16, 8, false, "", secondsDefault },
    CommandLineCase { "--demo -4 --outs -9", true, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--outs 300", false, inputsDefault, 128, false, "", secondsDefault },
    CommandLineCase { "--shot out.png", false, inputsDefault, outputsDefault, true, "out.png", secondsDefault },
    CommandLineCase { "--shot out.png 0", false, inputsDefault, outputsDefault, true, "out.png", secondsDefault },
    CommandLineCase { "--shot out.png 500", false, inputsDefault, outputsDefault, true, "out.png", 120 },
    CommandLineCase { "--shot out.png 7 --demo", true, inputsDefault, outputsDefault, true, "out.png", 7 },
    CommandLineCase { "--shot \"/tmp/a shot.png\" 2", false, inputsDefault, outputsDefault, true, "/tmp/a shot.png", 2 },
    CommandLineCase { "--shot", false, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--shot --demo", true, inputsDefault, outputsDefault, false, "", secondsDefault },
    CommandLineCase { "--DEMO --unknown 5 -demo", false, inputsDefault, outputsDefault, false, "", secondsDefault }));

TEST (CommandLine, onlyTheHostsSandboxTokenMakesAChildAndTheFlagSwitchesAreWholeTokens)
{
    EXPECT_TRUE (parseCommandLine ("--tarvik-sandbox:pipe_1234").sandboxChild);
    EXPECT_TRUE (parseCommandLine ("--demo --tarvik-sandbox:pipe_1234 --uuid x").sandboxChild);

    // The word in a file name or any other form is no request to be a child.
    for (const auto* line : { "--demo --shot /tmp/tarvik-sandbox.png 1", "tarvik-sandbox", "tarvik-sandbox:1234",
                              "--x=tarvik-sandbox", "--tarvik-sandbox", "--demo" })
        EXPECT_FALSE (parseCommandLine (line).sandboxChild) << line;

    const auto options = parseCommandLine ("--setup --no-welcome --remote-panel --privacy-screen crash");
    EXPECT_TRUE (options.setup);
    EXPECT_TRUE (options.noWelcome);
    EXPECT_TRUE (options.remotePanel);
    EXPECT_EQ (options.privacyCard, "crash");

    const auto partial = parseCommandLine ("--setupx --no-welcome2 --remote-panelx --privacy-screen");
    EXPECT_FALSE (partial.setup);
    EXPECT_FALSE (partial.noWelcome);
    EXPECT_FALSE (partial.remotePanel);
    EXPECT_TRUE (partial.privacyCard.isEmpty());
}

TEST (CommandLine, aShotWithoutAPathSaysSoAndTakesNoShot)
{
    const auto options = parseCommandLine ("--demo --shot");
    EXPECT_FALSE (options.shot);
    ASSERT_EQ (options.warnings.size(), 1);
    EXPECT_TRUE (options.warnings[0].contains ("--shot"));
    EXPECT_TRUE (parseCommandLine ("--shot a.png").warnings.isEmpty());
}

TEST (CommandLine, tokensKeepQuotedStringsTogether)
{
    const auto tokens = tokeniseCommandLine ("  --shot \"a b.png\"\t3 ");
    ASSERT_EQ (tokens.size(), 3);
    EXPECT_EQ (tokens[1], "\"a b.png\"");
}

} // namespace
} // namespace tarvik
