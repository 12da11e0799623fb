// The remote panel's once-a-second refresh, which keeps its QR code while the
// first address stays, against making the code, and a full paint of the
// 620 x 560 panel with the code scaled onto its card.

#include "remote/RemotePanel.h"
#include "remote/RemoteQr.h"
#include "ui/UiKit.h"

#include <benchmark/benchmark.h>

namespace
{
struct NoHost : tarvik::RemoteServer::Host
{
    juce::String getRemoteState() override { return "{}"; }
    juce::var handleRemoteAction (const juce::var&) override { return {}; }
};

/** A server on a free loopback port whose computer has one address, and a panel on it. */
struct Panel
{
    Panel()
    {
        orvelui::initUiKit();
        tarvik::RemoteServer::Options options;
        options.firstPort = options.lastPort = 0;
        options.listenAddress = "127.0.0.1";
        options.localAddresses = [] { return juce::Array<juce::IPAddress> { juce::IPAddress ("192.168.1.23") }; };
        server = std::make_unique<tarvik::RemoteServer> (host, options);
        server->start();
        panel = std::make_unique<tarvik::RemotePanel> (*server, settings);
    }

    NoHost host;
    juce::PropertySet settings;
    std::unique_ptr<tarvik::RemoteServer> server;
    std::unique_ptr<tarvik::RemotePanel> panel;
};

void remoteQrImage (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (tarvik::makeQrImage ("http://192.168.1.23:8420"));
}
BENCHMARK (remoteQrImage)->Unit (benchmark::kMicrosecond);

void remotePanelRefresh (benchmark::State& state)
{
    Panel p;

    for (auto _ : state)
        p.panel->refresh();
}
BENCHMARK (remotePanelRefresh)->Unit (benchmark::kMicrosecond);

void remotePanelPaint (benchmark::State& state)
{
    Panel p;
    juce::Image image (juce::Image::ARGB, tarvik::RemotePanel::panelWidth, tarvik::RemotePanel::panelHeight, true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        p.panel->paintEntireComponent (g, true);
    }
}
BENCHMARK (remotePanelPaint)->Unit (benchmark::kMillisecond);
} // namespace
