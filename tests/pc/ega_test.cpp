// The EGA model: colours of the six-bit values, the rendered frame, and damage.
#include <gtest/gtest.h>

#include "pc/ega.h"

namespace {

TEST(Ega, TheDefaultPaletteShowsTheSixteenColours) {
    const std::uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    pc::Ega ega;
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(pc::ega_rgb(ega.palette(k)), expected[k]) << k;
    // Bits above the low six are ignored: 64 reads as 0, and 121 as 57.
    EXPECT_EQ(pc::ega_rgb(64), 0u);
    EXPECT_EQ(pc::ega_rgb(64 + 57), 0x5555FFu);
    // 9 sets bits 0 and 3, which add 0xAA and 0x55 to blue: 0xFF.
    EXPECT_EQ(pc::ega_rgb(9), 0x0000FFu);
}

TEST(Ega, TheFrameIsTheVisualPageThroughThePalette) {
    pc::Ega ega;
    ega.put(0, 0, 0, 4);
    ega.put(1, 639, 349, 14);
    // Set after the put: a pixel keeps its colour number, and render looks up the palette, so
    // colour 4 comes out white.
    ega.set_palette(4, 63);
    host::Frame frame;
    ega.render(frame);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.height, 350);
    EXPECT_NEAR(frame.pixel_aspect, 1.3714, 1e-4);
    EXPECT_EQ(frame.client.width, 640);
    EXPECT_EQ(frame.pixels[0], 0xFFFFFFu);
    // The pixel put at (639, 349) lies on page 1, so it stays out of the frame until
    // set_visual(1).
    EXPECT_EQ(frame.pixels[640 * 350 - 1], 0u);
    ega.set_visual(1);
    ega.render(frame);
    EXPECT_EQ(frame.pixels[640 * 350 - 1], 0xFFFF55u);
}

TEST(Ega, OnlyChangesToWhatIsShownDamageTheScreen) {
    pc::Ega ega;
    // Clears what a new Ega may report, so the next check sees the put alone.
    ega.take_damage();
    ega.put(1, 5, 5, 3);
    EXPECT_FALSE(ega.take_damage());
    ega.put(0, 5, 5, 3);
    EXPECT_TRUE(ega.take_damage());
    EXPECT_FALSE(ega.take_damage());
    ega.set_palette(3, 1);
    EXPECT_TRUE(ega.take_damage());
    // Both pages were given the same pixel, yet the switch itself counts as damage.
    ega.set_visual(1);
    EXPECT_TRUE(ega.take_damage());
    ega.set_visual(1);
    EXPECT_FALSE(ega.take_damage());
}

} // namespace
