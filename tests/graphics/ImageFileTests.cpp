#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "StencilCore/graphics/ImageFile.h"

using namespace stencil;

TEST(ImageFileTest, PngRoundTripAndDownsampledLoad) {
    // Every pixel differs (red follows the column, green the row, blue both), so a transposed, mirrored
    // or shifted pixel shows.
    const int w = 40, h = 20;
    std::vector<uint8_t> px(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(y * w + x) * 4];
            p[0] = static_cast<uint8_t>(6 * x);
            p[1] = static_cast<uint8_t>(12 * y);
            p[2] = static_cast<uint8_t>((7 * x + 13 * y) % 256);
            p[3] = 255;
        }
    auto img = Image::make(w, h, PixelLayout::RGBAStraightLast, px);
    auto png = ImageFile::encodePNG(*img);
    ASSERT_TRUE(png);
    auto full = ImageFile::decode(*png);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), w);
    EXPECT_EQ(full->height(), h);
    EXPECT_EQ(full->data(), px);
    EXPECT_EQ(full->pixel(39, 0).r, 234);
    EXPECT_EQ(full->pixel(0, 19).g, 228);

    // Scaled to 10 x 5, each pixel stands for a 4 x 4 block of the original and takes its colours from
    // that block.
    auto small = ImageFile::decode(*png, 10);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 10);
    EXPECT_EQ(small->height(), 5);
    for (const auto& [bx, by] : {std::pair{0, 0}, {9, 0}, {0, 4}, {3, 3}, {7, 1}}) {
        const auto p = small->pixel(bx, by);
        EXPECT_GE(p.r, 6 * 4 * bx) << bx << ", " << by;
        EXPECT_LE(p.r, 6 * (4 * bx + 3)) << bx << ", " << by;
        EXPECT_GE(p.g, 12 * 4 * by) << bx << ", " << by;
        EXPECT_LE(p.g, 12 * (4 * by + 3)) << bx << ", " << by;
    }
}

TEST(ImageFileTest, UnreadableInputGivesNothingAndWritesAreAtomic) {
    EXPECT_FALSE(ImageFile::decode({1, 2, 3, 4}));
    EXPECT_FALSE(ImageFile::decode({}));
    EXPECT_FALSE(ImageFile::load("/nonexistent/picture.png"));
    auto dir = std::filesystem::temp_directory_path() / ("pellmor-imagefile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto img = Image::make(2, 2, PixelLayout::Gray, {0, 64, 128, 255});
    ASSERT_TRUE(ImageFile::writePNG(*img, (dir / "a.png").string()));
    auto back = ImageFile::load((dir / "a.png").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixel(1, 1).r, 255);
    EXPECT_FALSE(ImageFile::writePNG(*img, (dir / "missing" / "b.png").string()));
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(dir);
}
