#include "remote/RemoteJson.h"

namespace tarvik
{

// A small stand-in page, served until the phone remote's own page is built
// into the program; the API behind it is complete.
const juce::String& getRemotePageHtml()
{
    static const juce::String page = juce::String::fromUTF8 (
        "<!DOCTYPE html>\n"
        "<html lang=\"en\">\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1, user-scalable=no\">\n"
        "<title>Orvel Rack Remote</title>\n"
        "</head>\n"
        "<body>\n"
        "<h1>Orvel Rack Remote</h1>\n"
        "<p>Orvel Rack is running.</p>\n"
        "</body>\n"
        "</html>\n");
    return page;
}

} // namespace tarvik
