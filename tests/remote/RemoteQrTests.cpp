// The remote's QR code: read back by a real decoder, its size and quiet zone,
// and the error-correction level it carries.
#include "remote/RemoteQr.h"

#include "QrDecode.h"

#include <gtest/gtest.h>

namespace tarvik
{
namespace
{
// Whether module (x, y) of a code drawn by makeQrImage is dark: the middle
// pixel of its 8 by 8 square.
bool isDark (const juce::Image& image, int x, int y)
{
    const auto pixel = image.getPixelAt (qrQuietPixels + qrModulePixels * x + qrModulePixels / 2,
                                         qrQuietPixels + qrModulePixels * y + qrModulePixels / 2);
    return pixel.getBrightness() < 0.5f;
}

// The level the code's format information gives: its top two bits (modules
// (0, 8) and (1, 8) of the first copy) under the mask 0x5412 give
// 1 Low, 0 Medium, 3 Quartile, 2 High.
int formatLevel (const juce::Image& image)
{
    const auto bit14 = isDark (image, 0, 8) ? 1 : 0;
    const auto bit13 = isDark (image, 1, 8) ? 1 : 0;
    return ((bit14 ^ 1) << 1) | bit13;
}

constexpr int lowLevel = 1;

TEST (RemoteQr, aRealDecoderReadsBackEachAddressExactly)
{
    for (const auto* address : { "http://192.168.1.23:8420", "http://10.0.0.5:8429", "http://172.16.254.254:8421" })
    {
        const auto image = makeQrImage (address);
        ASSERT_TRUE (image.isValid()) << address;
        EXPECT_EQ (test::decodeQr (image), address) << "zbarimg (zbar-tools) must read it";
    }
}

TEST (RemoteQr, theImageIsEightPixelsAModuleInsideAWhiteQuietZoneAtMediumOrHigher)
{
    struct Case { const char* text; int modules; };

    // A short address fits version 2 (25 modules); the long text needs a
    // larger version, and the image grows by 8 pixels a module.
    for (const auto& c : { Case { "http://192.168.1.23:8420", 25 },
                           Case { "http://192.168.100.200:8429/with/a/much/longer/path/than/any/address/needs", 0 } })
    {
        const auto image = makeQrImage (c.text);
        ASSERT_TRUE (image.isValid()) << c.text;
        EXPECT_EQ (image.getFormat(), juce::Image::RGB) << c.text;
        EXPECT_EQ (image.getWidth(), image.getHeight()) << c.text;

        const auto modules = (image.getWidth() - 2 * qrQuietPixels) / qrModulePixels;
        EXPECT_EQ (image.getWidth(), qrModulePixels * modules + 2 * qrQuietPixels) << c.text;
        EXPECT_EQ ((modules - 17) % 4, 0) << "a QR size is 17 + 4 v modules: " << c.text;

        if (c.modules > 0)
            EXPECT_EQ (modules, c.modules) << c.text;
        else
            EXPECT_GT (modules, 25) << c.text;

        // The quiet zone: white all round, the corners included.
        const auto last = image.getWidth() - 1;

        for (const auto& corner : { juce::Point<int> { 0, 0 }, { last, 0 }, { 0, last }, { last, last } })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y), juce::Colours::white) << c.text;

        for (int i = 0; i < image.getWidth(); ++i)
            for (const auto& p : { juce::Point<int> { i, qrQuietPixels - 1 }, { qrQuietPixels - 1, i },
                                   { i, last - qrQuietPixels + 1 }, { last - qrQuietPixels + 1, i } })
                ASSERT_EQ (image.getPixelAt (p.x, p.y), juce::Colours::white) << c.text << " at " << p.toString();

        // The finder's corner module is black from exactly 16 px in.
        EXPECT_EQ (image.getPixelAt (qrQuietPixels, qrQuietPixels), juce::Colours::black) << c.text;
        EXPECT_EQ (image.getPixelAt (qrQuietPixels + 7, qrQuietPixels + 7), juce::Colours::black) << c.text;

        EXPECT_NE (formatLevel (image), lowLevel) << c.text;
        EXPECT_EQ (test::decodeQr (image), c.text);
    }
}

TEST (RemoteQr, aTextTooLongForAnyCodeGivesNoImage)
{
    EXPECT_FALSE (makeQrImage (juce::String::repeatedString ("x", 4000)).isValid());
}

} // namespace
} // namespace tarvik
