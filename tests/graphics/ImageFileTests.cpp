#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "StencilCore/graphics/ImageFile.h"

using namespace stencil;

TEST(ImageFileTest, PngRoundTripAndDownsampledLoad) {
    std::vector<uint8_t> px(40 * 20 * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = 200;
        px[i + 1] = 100;
        px[i + 2] = 50;
        px[i + 3] = 255;
    }
    auto img = Image::make(40, 20, PixelLayout::RGBAStraightLast, px);
    auto png = ImageFile::encodePNG(*img);
    ASSERT_TRUE(png);
    auto full = ImageFile::decode(*png);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->width(), 40);
    EXPECT_EQ(full->data(), px);
    auto small = ImageFile::decode(*png, 10);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 10);
    EXPECT_EQ(small->height(), 5);
    EXPECT_EQ(small->pixel(3, 3).r, 200);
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
