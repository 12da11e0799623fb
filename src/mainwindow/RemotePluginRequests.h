#pragma once

#include "plugins/SandboxedPlugin.h"
#include "remote/RemoteServer.h"

#include <map>
#include <mutex>
#include <vector>

namespace tarvik
{

/** The phone's requests that wait on sandbox children: the control lists of
    a channel sheet and a control set. They run on a pool thread of their own
    (up to 4 requests side by side), each child
    bounded by its own wait and a sheet by one budget, and their answer goes
    to the phone's waiting pool thread as a LaterAnswer: the window never
    waits on a child for the phone. They hold the children's connections,
    never the plug-ins, so a plug-in removed meanwhile only makes its request
    fail.

    A child that missed its wait is quiet for a while: the remote neither
    asks it again nor offers its controls (a child that hangs is then taken
    out by the health sweep, as any hung child is).

    Owned by the phone remote (PhoneRemote); the destructor waits for the requests under way
    (each ends within its wait). The quiet list: any thread; the rest:
    message thread. */
class RemotePluginRequests
{
public:
    /** How long one request waits for a child, how long a sheet waits in
        all, and how long a child that missed its wait is left alone. */
    static constexpr int requestTimeoutMs = 500;
    static constexpr int sheetBudgetMs = 1500;
    static constexpr juce::uint32 quietMs = 10000;

    RemotePluginRequests();
    ~RemotePluginRequests();

    /** True while the plug-in (only its address is used) is left alone. */
    bool isQuiet (const void* plugin);

    /** Makes the plug-in quiet when an empty or failed answer came only when
        its wait of waitMs ran out; a quick refusal is no missed wait. */
    void noteWait (const void* plugin, juce::uint32 startedMs, int waitMs, bool answered);

    /** One insert of a sheet whose controls its child gives: the insert's
        object, to which "controls" is set (an empty list when the child did
        not answer in time or the budget ran out first). */
    struct Insert
    {
        juce::var object;
        const void* plugin = nullptr;
        sandbox::SandboxedPlugin::ControlsFetch fetch;
    };

    /** Asks the children one after another until the deadline, then gives
        the sheet (whose inserts are those objects) to later. */
    void fillControls (juce::var sheet, std::vector<Insert> inserts, juce::uint32 deadline,
                       RemoteServer::LaterAnswer::Ptr later);

    /** Sets a control in a child and gives later the phone's answer: ok with
        the control's new text, or that the control isn't there any more. */
    void setControl (const void* plugin, sandbox::SandboxedPlugin::ControlSet set, int id, float value,
                     RemoteServer::LaterAnswer::Ptr later);

    static constexpr int maxThreads = 4;

private:
    std::mutex quietLock;
    std::map<const void*, juce::uint32> quietUntil;
    juce::ThreadPool pool; // last: its jobs end before the list goes

    JUCE_DECLARE_NON_COPYABLE (RemotePluginRequests)
};

} // namespace tarvik
