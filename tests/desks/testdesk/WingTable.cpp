#include "WingTable.h"

namespace tarvik::test
{

using remote::OscArg;

WingModel WingModel::blank (const juce::String& io)
{
    WingModel m;
    m.io = io;
    m.outputs.assign ((size_t) m.linkChannels(), { "OFF", 1 });
    for (int i = 0; i < m.linkChannels(); ++i)
        m.inModes.add ("M");
    return m;
}

TestDeskTable wingTable (const WingModel& model)
{
    TestDeskTable t;
    const auto text = [&t] (const juce::String& a, const juce::String& v) { t[a] = { OscArg::ofText (v) }; };
    const auto number = [&t] (const juce::String& a, int v) { t[a] = { OscArg::ofInt (v) }; };

    number ("/io/altsw", model.altsw);
    if (model.module.isNotEmpty())
        text ("/$syscfg/opt_mod", model.module);

    for (size_t k = 0; k < model.channels.size(); ++k)
    {
        const auto& c = model.channels[k];
        const auto ch = "/ch/" + juce::String ((int) k + 1);
        text (ch + "/$name", c.name);
        text (ch + "/name", c.plainName);
        text (ch + "/in/conn/grp", c.grp);
        number (ch + "/in/conn/in", c.in);
        text (ch + "/in/conn/altgrp", c.altgrp);
        number (ch + "/in/conn/altin", c.altin);
        number (ch + "/in/set/srcauto", c.srcauto);
        number (ch + "/in/set/altsrc", c.altsrc);
        text (ch + "/in/set/$mode", c.mode);
    }

    for (const auto* grp : { "LCL", "AUX", "A", "B", "C", "SC", "CRD", "MOD", "AES" })
        for (int n = 1; n <= 64; ++n)
        {
            const auto key = juce::String (grp) + "/" + juce::String (n);
            const auto it = model.sourceModes.find (key);
            text ("/io/in/" + key + "/mode", it != model.sourceModes.end() ? it->second : juce::String ("M"));
        }

    for (size_t k = 0; k < model.outputs.size(); ++k)
    {
        const auto n = juce::String ((int) k + 1);
        text ("/io/out/" + model.io + "/" + n + "/grp", model.outputs[k].first);
        number ("/io/out/" + model.io + "/" + n + "/in", model.outputs[k].second);
    }
    for (int k = 0; k < model.inModes.size(); ++k)
        text ("/io/in/" + model.io + "/" + juce::String (k + 1) + "/mode", model.inModes[k]);
    return t;
}

void loadWing (TestDesk& desk, const WingModel& model)
{
    desk.loadTable (wingTable (model));
}

} // namespace tarvik::test
