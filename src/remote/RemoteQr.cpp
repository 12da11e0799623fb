#include "remote/RemoteQr.h"

#include <qrcodegen/qrcodegen.hpp>

namespace tarvik
{

juce::Image makeQrImage (const juce::String& text)
{
    using qrcodegen::QrCode;

    // The library reports a text too long for version 40 by throwing; the
    // panel then shows no code.
    std::unique_ptr<QrCode> code;

    try
    {
        code = std::make_unique<QrCode> (QrCode::encodeText (text.toRawUTF8(), QrCode::Ecc::MEDIUM));
    }
    catch (const qrcodegen::data_too_long&)
    {
        return {};
    }

    const auto modules = code->getSize();
    const auto side = qrModulePixels * modules + 2 * qrQuietPixels;
    juce::Image image (juce::Image::RGB, side, side, false);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);

    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x)
            if (code->getModule (x, y))
                g.fillRect (qrQuietPixels + qrModulePixels * x, qrQuietPixels + qrModulePixels * y,
                            qrModulePixels, qrModulePixels);

    return image;
}

} // namespace tarvik
