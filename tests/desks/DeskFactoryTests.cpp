#include "desks/DeskFactory.h"

#include <gtest/gtest.h>

namespace tarvik::remote
{
namespace
{
TEST (DeskFactory, theFamilyTextChoosesTheDriverExactly)
{
    const auto x32 = makeDesk ("X32");
    EXPECT_EQ (x32->getName(), "X32");
    EXPECT_EQ (x32->getPort(), 10023);
    EXPECT_EQ (x32->getMaxChannels(), 32);

    const auto card = makeDesk ("WING card");
    EXPECT_EQ (card->getName(), "WING card");
    EXPECT_EQ (card->getKey(), "wingcard");
    EXPECT_EQ (card->getLinkName(), "Card");
    EXPECT_TRUE (card->getSetupText().endsWith ("(or Dante Controller)."));

    for (const auto* family : { "x32", "", "WING", "wing card" })
    {
        const auto usb = makeDesk (family);
        EXPECT_EQ (usb->getName(), "WING") << family;
        EXPECT_EQ (usb->getKey(), "wing");
        EXPECT_EQ (usb->getLinkName(), "USB");
        EXPECT_FALSE (usb->getSetupText().contains ("option card"));
    }
}

TEST (DeskFactory, bothWingLinksShareThePortAndTheFortyChannelChoices)
{
    for (const auto* family : { "WING", "WING card" })
    {
        const auto desk = makeDesk (family);
        EXPECT_EQ (desk->getPort(), 2223);
        EXPECT_EQ (desk->getMaxChannels(), 40);
        const auto choices = desk->getChannelChoices();
        ASSERT_EQ (choices.size(), 40);
        EXPECT_EQ (choices.getFirst(), 1);
        EXPECT_EQ (choices.getLast(), 40);
        EXPECT_EQ (desk->getSwitchAddress(), "/io/altsw");
    }
}

TEST (DeskFamilyName, namesTheX32ModelOrTheWing)
{
    const auto x32 = makeDesk ("X32");
    const auto wing = makeDesk ("WING");
    DeskFound found;
    found.model = "M32C";
    EXPECT_EQ (deskFamilyName (*x32, found), "M32");
    EXPECT_EQ (deskFamilyName (*wing, found), "WING");
    found.model = "X32 Rack";
    EXPECT_EQ (deskFamilyName (*x32, found), "X32");
    found.model = {};
    EXPECT_EQ (deskFamilyName (*x32, found), "X32 / M32");
}

} // namespace
} // namespace tarvik::remote
