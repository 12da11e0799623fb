#include "X32Table.h"

namespace tarvik::test
{

using remote::OscArg;

X32Model::X32Model()
{
    for (int n = 0; n < 32; ++n)
        sources[(size_t) n] = n + 1;
}

TestDeskTable x32Table (const X32Model& model)
{
    static const char* const blocks[] = { "1-8", "9-16", "17-24", "25-32" };
    static const char* const channels[] = { "01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11",
                                            "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22",
                                            "23", "24", "25", "26", "27", "28", "29", "30", "31", "32" };
    TestDeskTable t;
    const auto number = [&t] (const juce::String& a, int v) { t[a] = { OscArg::ofInt (v) }; };

    number ("/config/routing/routswitch", model.routswitch);

    for (int i = 0; i < 4; ++i)
    {
        number (juce::String ("/config/routing/IN/") + blocks[i], model.in[(size_t) i]);
        number (juce::String ("/config/routing/PLAY/") + blocks[i], model.play[(size_t) i]);
        number (juce::String ("/config/routing/CARD/") + blocks[i], model.card[(size_t) i]);
    }

    for (int i = 0; i < 16; ++i)
        number ("/config/chlink/" + juce::String (2 * i + 1) + "-" + juce::String (2 * i + 2), model.links[(size_t) i] ? 1 : 0);

    for (int n = 0; n < 32; ++n)
    {
        t[juce::String ("/ch/") + channels[n] + "/config/name"] = { OscArg::ofText (model.names[(size_t) n]) };
        number (juce::String ("/ch/") + channels[n] + "/config/source", model.sources[(size_t) n]);
    }

    if (model.ufifc >= 0)
        number ("/-prefs/card/UFifc", model.ufifc);

    if (model.cardAnswers)
    {
        number ("/-prefs/card/UFmode", model.ufmode);
        number ("/-prefs/card/USBmode", model.usbmode);
    }

    return t;
}

void loadX32 (TestDesk& desk, const X32Model& model)
{
    desk.loadTable (x32Table (model));
}

} // namespace tarvik::test
