#pragma once

#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvik::test
{

/** What zbarimg (Debian's zbar-tools) reads from the picture as a QR code:
    the text of the one code it finds, empty when it finds none or cannot run. */
inline juce::String decodeQr (const juce::Image& picture)
{
    ScopedTempFolder folder;
    const auto file = folder.file ("code.png");

    {
        juce::FileOutputStream out (file);
        juce::PNGImageFormat png;

        if (! out.openedOk() || ! png.writeImageToStream (picture, out))
            return {};
    }

    // Only its output: it complains on stderr where there is no system bus.
    juce::ChildProcess zbar;

    if (! zbar.start (juce::StringArray { "zbarimg", "--quiet", "--raw", "-Sdisable", "-Sqrcode.enable", file.getFullPathName() }, juce::ChildProcess::wantStdOut))
        return {};

    const auto output = zbar.readAllProcessOutput();
    zbar.waitForProcessToFinish (10000);
    return output.trimCharactersAtEnd ("\r\n");
}

} // namespace tarvik::test
