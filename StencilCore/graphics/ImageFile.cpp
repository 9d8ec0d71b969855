/*
 * Turns picture files into upright images, optionally reduced to a largest side, and writes images
 * out as PNG. Loading reads the whole file into memory, decodes it, scales it if the decoder has
 * not already reached the target size, and applies the EXIF orientation last. The file readers
 * share one routine that checks type and size on the open descriptor before asking the caller for
 * storage. Failures come back as null, an empty optional or false.
 */
#include "StencilCore/graphics/ImageFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <new>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/PngEncoder.h"
#include "StencilCore/graphics/PictureDecoder.h"

namespace stencil::ImageFile {

namespace {

// The stored pixels turned as EXIF orientation `orientation` says (2…8 flip and/or turn; 5…8 swap the
// sides); the image itself for 1 or an unknown value.
ImageRef upright(ImageRef image, int orientation) {
    // A null image also leaves here, so decode() can pass on a failed decode without a test of its
    // own.
    if (!image || orientation < 2 || orientation > 8) return image;
    const int w = image->width(), h = image->height();
    const bool swapped = orientation >= 5;
    const int ow = swapped ? h : w, oh = swapped ? w : h;
    const size_t pixelBytes = size_t(bytesPerPixel(image->layout()));
    std::vector<uint8_t> out(size_t(ow) * size_t(oh) * pixelBytes);
    for (int y = 0; y < oh; ++y) {
        uint8_t* to = out.data() + size_t(y) * size_t(ow) * pixelBytes;
        for (int x = 0; x < ow; ++x, to += pixelBytes) {
            // Each output pixel looks up its source. With orientation 6 a stored 4 × 3 picture
            // becomes 3 × 4, and output (0, 0) reads stored (0, 2), the bottom-left pixel: a
            // quarter turn clockwise.
            int sx = x, sy = y;
            switch (orientation) {
            case 2: sx = w - 1 - x; break;
            case 3: sx = w - 1 - x; sy = h - 1 - y; break;
            case 4: sy = h - 1 - y; break;
            case 5: sx = y; sy = x; break;
            case 6: sx = y; sy = h - 1 - x; break;
            case 7: sx = w - 1 - y; sy = h - 1 - x; break;
            case 8: sx = w - 1 - y; sy = x; break;
            }
            // row() honours the source's own row stride, while the output is tightly packed.
            std::memcpy(to, image->row(sy) + size_t(sx) * pixelBytes, pixelBytes);
        }
    }
    return Image::make(ow, oh, image->layout(), std::move(out));
}

}  // namespace

ImageRef decode(const std::vector<uint8_t>& bytes, std::optional<int> maxDimension) {
    // 0 stands for no limit, which is also what a zero or negative maximum means.
    const int limit = maxDimension && *maxDimension > 0 ? *maxDimension : 0;
    // A decoder that can reduce while decoding (JPEG) does, so the full picture is never held.
    PictureDecoder::Decoded decoded = PictureDecoder::decode(bytes, limit);
    ImageRef image = std::move(decoded.image);
    const int w = decoded.originalWidth, h = decoded.originalHeight;
    // The test uses the original size, since the decoder may already have returned a smaller
    // image.
    if (!image || limit == 0 || std::max(w, h) <= limit) return upright(std::move(image), decoded.orientation);

    // Working from the original sides keeps the target independent of how far the decoder reduced
    // the picture. The sides are the stored ones, not yet turned.
    const auto [tw, th] = PictureDecoder::reducedSize(w, h, limit);
    if (image->width() == tw && image->height() == th) return upright(std::move(image), decoded.orientation);
    auto bitmap = Bitmap::create(tw, th, PixelLayout::RGBAPremultipliedLast);
    if (!bitmap) return nullptr;
    bitmap->drawImage(*image, Rect{0, 0, double(tw), double(th)}, Interpolation::High);
    // Lets go of the decoded pixels before makeImage() copies the bitmap, to keep peak memory
    // down.
    image.reset();
    return upright(bitmap->makeImage(), decoded.orientation);
}

std::optional<std::pair<int, int>> uprightSize(const std::vector<uint8_t>& bytes) {
    const PictureDecoder::Decoded header = PictureDecoder::probe(bytes);
    if (header.originalWidth <= 0 || header.originalHeight <= 0) return std::nullopt;
    // Must agree with the side swap in upright(): a stored 4000 × 3000 picture with orientation 6
    // is reported as 3000 × 4000.
    if (header.orientation >= 5) return std::make_pair(header.originalHeight, header.originalWidth);
    return std::make_pair(header.originalWidth, header.originalHeight);
}

namespace {

// Reads at most `limit` bytes of a regular file into the storage `storage` gives. The file is opened
// without blocking, so a FIFO or a device is refused by its type instead of hanging in open() or reading
// for ever; a link counts as the file it names.
bool readRegular(const std::string& path, size_t maxBytes, bool prefixOnly, size_t limit,
                 const std::function<uint8_t*(size_t)>& storage, ReadFailure* failure) {
    const auto fail = [failure](ReadFailure why) {
        if (failure) *failure = why;
        return false;
    };
    // Clears any value left from an earlier call, so the caller can trust it after success.
    if (failure) *failure = ReadFailure::none;
    if (path.empty()) return fail(ReadFailure::unreadable);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(ReadFailure::unreadable);
    // Closes the descriptor on every way out below, including an exception thrown by the storage
    // callback.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // Asking the descriptor rather than the path means type and size belong to the very file that
    // is read, even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return fail(ReadFailure::unreadable);
    if (!S_ISREG(st.st_mode)) return fail(ReadFailure::notRegularFile);
    const size_t size = size_t(std::max<off_t>(st.st_size, 0));
    if (!prefixOnly && size > maxBytes) return fail(ReadFailure::tooLarge);
    // For a prefix of 16 bytes, a file of 1000 gives 16 and a file of 10 gives 10; a short file is
    // no failure.
    const size_t wanted = std::min(size, limit);
    uint8_t* into = nullptr;
    try {
        into = storage(wanted);
    } catch (const std::bad_alloc&) {
    }
    // Null storage is accepted for an empty file, because the data() of an empty vector may be
    // null.
    if (!into && wanted > 0) return fail(ReadFailure::outOfMemory);
    size_t done = 0;
    // read() may deliver less than asked, so the loop goes on until the size seen by fstat() is
    // filled; bytes appended later are not read.
    while (done < wanted) {
        const ssize_t n = ::read(fd, into + done, wanted - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail(ReadFailure::unreadable);  // an error, or the file shortened meanwhile
        done += size_t(n);
    }
    return true;
}

}  // namespace

bool readFileInto(const std::string& path, size_t maxBytes, const std::function<uint8_t*(size_t)>& storage,
                  ReadFailure* failure) {
    // When this returns false after storage was given, that storage may be partly written.
    return readRegular(path, maxBytes, false, maxBytes, storage, failure);
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes, ReadFailure* failure) {
    std::vector<uint8_t> bytes;
    const auto storage = [&bytes](size_t size) {
        bytes.resize(size);
        return bytes.data();
    };
    if (!readRegular(path, maxBytes, false, maxBytes, storage, failure)) return std::nullopt;
    return bytes;
}

std::optional<std::vector<uint8_t>> readFileStart(const std::string& path, size_t count, ReadFailure* failure) {
    std::vector<uint8_t> bytes;
    const auto storage = [&bytes](size_t size) {
        bytes.resize(size);
        return bytes.data();
    };
    // With prefixOnly set the size check is skipped, so count acts only as the limit on what is
    // read.
    if (!readRegular(path, count, true, count, storage, failure)) return std::nullopt;
    return bytes;
}

ImageRef load(const std::string& path, std::optional<int> maxDimension) {
    // The reason for a failed read is dropped here: the caller gets null for an unreadable file
    // and for an undecodable one alike.
    auto bytes = readFile(path);
    if (!bytes) return nullptr;
    return decode(*bytes, maxDimension);
}

std::optional<std::vector<uint8_t>> encodePNG(const Image& image) { return PngEncoder::encode(image); }

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return AtomicFileWriter::write(path, std::span<const uint8_t>(bytes));
}

bool writePNG(const Image& image, const std::string& path) {
    auto bytes = encodePNG(image);
    // If encoding fails nothing is written, so a file already at the path is left alone.
    return bytes && writeFileAtomically(path, *bytes);
}

}  // namespace stencil::ImageFile
