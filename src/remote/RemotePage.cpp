#include "remote/RemoteJson.h"

#include "RemotePageData.h"

namespace tarvik
{

// resources/remote/index.html, embedded at build time; the file is the page.
const juce::String& getRemotePageHtml()
{
    static const juce::String page = juce::String::fromUTF8 (RemotePageData::index_html, RemotePageData::index_htmlSize);
    return page;
}

} // namespace tarvik
