/*
 * Pictures are encoded, decoded and saved, and files are read under a size limit, with real files
 * in temporary folders. The folder names carry the process id, so test runs going on at the same
 * time do not disturb each other. Failures are expected as empty results, and the reading calls
 * can also report a reason, which lets the tests tell a wrong kind of file from one that is too
 * large or missing.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <new>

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
            // At most 6 * 39 = 234 for red and 12 * 19 = 228 for green, so neither wraps and both
            // grow steadily. The range checks on the small picture depend on that.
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
    // Comparing the raw bytes also requires that decoding returns straight RGBA with tightly
    // packed rows, as px is laid out.
    EXPECT_EQ(full->data(), px);
    EXPECT_EQ(full->pixel(39, 0).r, 234);
    EXPECT_EQ(full->pixel(0, 19).g, 228);

    // Scaled to 10 x 5, each pixel stands for a 4 x 4 block of the original and takes its colours from
    // that block.
    auto small = ImageFile::decode(*png, 10);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 10);
    EXPECT_EQ(small->height(), 5);
    // The three corners and two inner blocks. Block (9, 0) covers columns 36 to 39, so its red
    // must lie between 216 and 234, whatever way the pixels are averaged.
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
    // The parent folder does not exist, and writing must fail rather than create it.
    EXPECT_FALSE(ImageFile::writePNG(*img, (dir / "missing" / "b.png").string()));
    // Only a.png may be left: a temporary file remaining from either write would raise the count.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
    std::filesystem::remove_all(dir);
}

TEST(ImageFileTest, OnlyRegularFilesUpToTheLimitAreRead) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pellmor-readfile-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left, since making the links
    // and the pipe fails if the names are taken.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string plain = (dir / "plain.bin").string();
    {
        std::FILE* f = std::fopen(plain.c_str(), "wb");
        std::fputs("0123456789", f);
        std::fclose(f);
    }
    fs::create_symlink(plain, dir / "link-to-plain");
    // Reading this device never reaches an end, so the check must look at what the link leads to,
    // not at the link itself.
    fs::create_symlink("/dev/zero", dir / "link-to-zero");
    // Opening a pipe for reading normally blocks until someone writes. Nobody does here, so a
    // reader that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Larger than the limit without taking disk space.
    {
        std::FILE* f = std::fopen((dir / "sparse.bin").c_str(), "wb");
        std::fclose(f);
        fs::resize_file(dir / "sparse.bin", 64 << 20);
    }

    using F = ImageFile::ReadFailure;
    struct Case {
        const char* name;
        size_t limit;
        F failure;
        // Compared only when the read succeeds; the zeros in the failing cases are fillers.
        size_t bytes;
    };
    // The limit is inclusive: 10 bytes pass at a limit of 10 and fail at 9.
    const Case cases[] = {
        {"plain.bin", 100, F::none, 10},           {"link-to-plain", 100, F::none, 10},
        {"plain.bin", 10, F::none, 10},            {"plain.bin", 9, F::tooLarge, 0},
        {"sparse.bin", 1 << 20, F::tooLarge, 0},   {"link-to-zero", 1 << 20, F::notRegularFile, 0},
        {"fifo", 1 << 20, F::notRegularFile, 0},   {".", 1 << 20, F::notRegularFile, 0},
        {"missing", 1 << 20, F::unreadable, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.limit));
        // Starts at a reason that no case expects, so readFile has to set it on success too.
        F failure = F::outOfMemory;
        const auto bytes = ImageFile::readFile((dir / c.name).string(), c.limit, &failure);
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(bytes.has_value(), c.failure == F::none);
        if (bytes) {
            EXPECT_EQ(bytes->size(), c.bytes);
        }
    }
    // The leading part of a file is read whatever the file's size; the same kinds are refused.
    const auto start = ImageFile::readFileStart((dir / "sparse.bin").string(), 4096);
    ASSERT_TRUE(start);
    EXPECT_EQ(start->size(), 4096u);
    // A file shorter than the requested part yields all it has, here 10 bytes.
    EXPECT_EQ(ImageFile::readFileStart(plain, 4096)->size(), 10u);
    EXPECT_FALSE(ImageFile::readFileStart((dir / "fifo").string(), 4096));
    EXPECT_FALSE(ImageFile::readFileStart((dir / "link-to-zero").string(), 4096));

    // Storage that cannot be had is reported as such.
    F failure = F::none;
    // The callback is asked for storage of a given size. Its exception must be turned into a
    // reason and not escape to the caller.
    EXPECT_FALSE(ImageFile::readFileInto(plain, 100, [](size_t) -> uint8_t* { throw std::bad_alloc(); }, &failure));
    EXPECT_EQ(failure, F::outOfMemory);
    fs::remove_all(dir);
}
