#include "setup/WingPanel.h"

#include "desks/OscLink.h"

namespace tarvik
{

//==============================================================================
void WingPanel::startFind()
{
    if (isJobRunning())
    {
        detail = busyText;
        repaint();
        return;
    }

    const auto ip = ipField.getText().trim();
    setStage (Stage::finding);

    const auto family = deskFamilyText();
    status = ip.isNotEmpty() ? "Looking for the " + family + " at " + ip + "..." : "Looking for a " + family + " on the network...";

    runJob ([ip, discover = network.discover] (const remote::Desk& driver, std::atomic<float>&, const ResultPoster& post)
            {
                auto answered = discover ? discover (driver, findTimeoutMs, ip) : driver.discover (findTimeoutMs, ip);
                post ([answered = std::move (answered)] (WingPanel& panel) { panel.onFindDone (answered); });
            });
}

void WingPanel::onFindDone (std::vector<remote::DeskFound> answered)
{
    found = std::move (answered);

    if (found.size() == 1)
        startRead (found.front());
    else
        setStage (Stage::choosing);
}

void WingPanel::startRead (remote::DeskFound deskToRead)
{
    if (isJobRunning())
    {
        detail = busyText;
        repaint();
        return;
    }

    chosen = std::move (deskToRead);

    const auto key = desk->getKey();
    const auto family = deskFamilyText();
    settings.setValue (key + ".ip", chosen.ip);
    settings.setValue (key + ".serial", chosen.id);
    settings.setValue (key + ".name", family);

    status = "Reading the routing of the " + family + "...";
    setStage (Stage::reading);

    const auto ip = chosen.ip.trim();
    const auto port = network.portOf ? network.portOf (chosen) : desk->getPort();

    runJob ([ip, port] (const remote::Desk& driver, std::atomic<float>& progress, const ResultPoster& post)
            {
                remote::OscLink link (ip, port);
                juce::ValueTree state;
                juce::String error;
                const auto ok = driver.readState (link, state, error, [&progress] (float p) { progress.store (p); });
                post ([ok, state, error] (WingPanel& panel) { panel.onReadDone (ok, state, error); });
            });
}

void WingPanel::onReadDone (bool ok, juce::ValueTree state, const juce::String& error)
{
    if (! ok)
    {
        status = "Couldn't read the " + deskFamilyText();
        detail = error;
        problems.clear();
        setStage (Stage::failed);
        return;
    }

    deskState = state;
    previewMode = PreviewMode::setUp;
    page = Page::network;
    describeChanges();
}

//==============================================================================
// The operations that change the desk or the strips come with their own work;
// until then the preview is empty and the buttons leading there do nothing.
void WingPanel::describeChanges()
{
    setStage (Stage::previewing);
}

void WingPanel::startSetUp() {}
void WingPanel::startSwitch (bool) {}
void WingPanel::startRestore() {}
void WingPanel::matchDeskStrips() {}

void WingPanel::openPage (Page p)
{
    page = p;

    if (chosen.ip.isNotEmpty())
        startRead (chosen);
    else
        startFind();
}

} // namespace tarvik
