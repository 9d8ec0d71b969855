// Opening large project files through the view model, from the click to the opened project (read, parse,
// decode, picture check and extraction on the pool; the settings applied on the GUI thread):
// - a 100 MB project whose unread member holds millions of small arrays;
// - a 390 MB project carrying a 292 MB picture as Base64 (a small PNG made large by a chunk every decoder
//   skips), its stored file gone, so the carried copy is decoded and extracted; and a 130 MB one whose
//   Base64 text holds one escape ("\/");
// - a 6 MB project of 200,000 mask strokes;
// - a 1 MB project carrying a 250-megapixel PNG of one colour.
// - saving the opened 390 MB project again.
// Reports the time per opening, the file's size and the peak resident memory of the opening
// (peakRSS_MB, the high-water mark reset before each run) and its ratio to the file size. Needs a Qt event
// loop, so it has its own main.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <string>
#include <zlib.h>

#include "StencilCore/graphics/Json.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The document's members before the large one, as one JSON object opened but not closed.
std::string documentHead()
{
    StencilProjectDocument document("bench", ProjectPictureFiles::bookmarkForPath(
                                                 QFile::encodeName(folder().filePath(QStringLiteral("gone.png"))).toStdString()),
                                    3, 5, true, false, false, 3, 200, {});
    std::string text = *encodeJson(document);
    text.pop_back();  // the closing brace
    return text;
}

void append(QFile& file, const std::string& text) { file.write(text.data(), qint64(text.size())); }

// A small real picture as PNG bytes.
QByteArray smallPicture()
{
    QImage image(800, 600, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 200));
    for (int y = 100; y < 500; ++y)
        for (int x = 200; x < 600; ++x) image.setPixel(x, y, x < 400 ? qRgb(240, 220, 30) : qRgb(200, 40, 40));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return encoded;
}

// A 100 MB project carrying a small picture, and in a member no version reads, arrays of one small number
// each.
QString smallArraysProject()
{
    const QString path = folder().filePath(QStringLiteral("small-arrays.pellmor"));
    if (QFile::exists(path)) return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    append(file, documentHead() + R"(,"embeddedImageExt":"png","embeddedImage":")" + smallPicture().toBase64().toStdString() +
                     R"(","futureRecords":[)");
    std::string chunk;
    int64_t written = 0;
    for (int64_t i = 0; written < (int64_t(100) << 20); ++i) {
        chunk += i ? ",[" : "[";
        chunk += std::to_string(i % 10);
        chunk += ']';
        if (chunk.size() > (1 << 20)) {
            append(file, chunk);
            written += int64_t(chunk.size());
            chunk.clear();
        }
    }
    append(file, chunk + "]}");
    return path;
}

void appendChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    const auto be32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t((v >> shift) & 0xFF));
    };
    be32(uint32_t(data.size()));
    const std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    be32(uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
}

// A project carrying a picture of `pictureMB` as Base64; with `escaped`, its first "/" written "\/" as a
// JSON writer may.
QString carriedPictureProject(int pictureMB = 292, bool escaped = false)
{
    const QString path = folder().filePath(QStringLiteral("carried-%1%2.pellmor").arg(pictureMB).arg(escaped ? "-escaped" : ""));
    if (QFile::exists(path)) return path;
    const QByteArray encoded = smallPicture();
    std::vector<uint8_t> png(encoded.begin(), encoded.end() - 12);  // without IEND
    std::vector<uint8_t> padding((std::size_t(pictureMB) << 20) - png.size());
    for (std::size_t i = 0; i < padding.size(); ++i) padding[i] = uint8_t((i * 131) >> 3);
    appendChunk(png, "prVt", padding);
    padding = {};
    appendChunk(png, "IEND", {});
    std::string base64 = Base64::encode(png);
    png = {};
    if (escaped) base64.replace(base64.find('/'), 1, "\\/");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    append(file, documentHead() + R"(,"embeddedImageExt":"png","embeddedImage":")");
    append(file, base64);
    append(file, "\"}");
    return path;
}

// A 6 MB project of 200,000 mask strokes (the limit), each a record of its own.
QString maskStrokesProject()
{
    const QString path = folder().filePath(QStringLiteral("strokes.pellmor"));
    if (QFile::exists(path)) return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    std::string text = documentHead() + R"(,"embeddedImageExt":"png","embeddedImage":")" +
                       smallPicture().toBase64().toStdString() + R"(","maskStrokes":[)";
    for (int i = 0; i < 200000; ++i)
        text += (i ? "," : "") + std::string(R"({"x":)") + std::to_string(i % 800) + R"(,"y":)" +
                std::to_string(i % 600) + R"(,"r":12,"add":true})";
    append(file, text + "]}");
    return path;
}

// A 1 MB project carrying a 250-megapixel PNG of one colour (16000 × 15600), written row by row.
QString hugePictureProject()
{
    const QString path = folder().filePath(QStringLiteral("huge-picture.pellmor"));
    if (QFile::exists(path)) return path;
    constexpr uint32_t w = 16000, h = 15600;
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header = {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w),
                                   uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h), 8, 2, 0, 0, 0};
    appendChunk(png, "IHDR", header);
    std::vector<uint8_t> row(1 + std::size_t(w) * 3, 90);
    row[0] = 0;
    std::vector<uint8_t> compressed;
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<uint8_t> out(1 << 16);
    for (uint32_t y = 0; y <= h; ++y) {
        z.next_in = row.data();
        z.avail_in = y < h ? uInt(row.size()) : 0;
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, y < h ? Z_NO_FLUSH : Z_FINISH);
            compressed.insert(compressed.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    append(file, documentHead() + R"(,"embeddedImageExt":"png","embeddedImage":")" + Base64::encode(png) + "\"}");
    return path;
}

// Resets the process's resident high-water mark; the next peak is this opening's.
void resetPeak()
{
    if (std::FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// A memory figure of this process from /proc/self/status ("VmHWM:" the peak, "VmRSS:" now), in MB.
double statusMB(const char* key)
{
    double kb = 0;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::string format = std::string(key) + " %lf";
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, format.c_str(), &kb) == 1) break;
        }
        std::fclose(f);
    }
    return kb / 1024.0;
}

double peakResidentMB() { return statusMB("VmHWM:"); }
double residentMB() { return statusMB("VmRSS:"); }

void openProject(benchmark::State& state, const QString& path)
{
    InMemoryPreferencesStore preferences;
    const double fileMB = double(QFileInfo(path).size()) / (1 << 20);
    double peak = 0;
    bool opened = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<StencilProjectViewModel>(preferences);
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ProjektBilder")).removeRecursively();
        resetPeak();
        state.ResumeTiming();
        QEventLoop loop;
        QObject::connect(model.get(), &StencilProjectViewModel::projectOpened, &loop, [&] {
            opened = true;
            loop.quit();
        });
        QObject::connect(model.get(), &StencilProjectViewModel::projectOpenFailed, &loop, [&](const QString&, const QString& details) {
            std::fprintf(stderr, "not opened: %s\n", details.toUtf8().constData());
            loop.quit();
        });
        model->openProject(QUrl::fromLocalFile(path));
        loop.exec();
        state.PauseTiming();
        peak = std::max(peak, peakResidentMB());
        // The opening's own picture load ends before the next round.
        while (model->isComputing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        model.reset();
        state.ResumeTiming();
    }
    state.counters["fileMB"] = fileMB;
    state.counters["peakRSS_MB"] = peak;
    state.counters["peakPerFileSize"] = peak / fileMB;
    state.SetLabel(opened ? "opened" : "FAILED");
}

void BM_OpenProjectOfSmallArrays100MB(benchmark::State& state) { openProject(state, smallArraysProject()); }
BENCHMARK(BM_OpenProjectOfSmallArrays100MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OpenProjectCarryingPicture390MB(benchmark::State& state) { openProject(state, carriedPictureProject()); }
BENCHMARK(BM_OpenProjectCarryingPicture390MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OpenProjectCarryingEscapedPicture130MB(benchmark::State& state)
{
    openProject(state, carriedPictureProject(100, true));
}
BENCHMARK(BM_OpenProjectCarryingEscapedPicture130MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OpenProjectOfMaskStrokes6MB(benchmark::State& state) { openProject(state, maskStrokesProject()); }
BENCHMARK(BM_OpenProjectOfMaskStrokes6MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OpenProjectCarrying250MegapixelPicture(benchmark::State& state) { openProject(state, hugePictureProject()); }
BENCHMARK(BM_OpenProjectCarrying250MegapixelPicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// Saving the opened 390 MB project (its picture carried again) to a new file: the time of the save and the
// peak resident memory during it, beside what the opened project holds before it starts (heldMB).
void BM_SaveProjectCarryingPicture390MB(benchmark::State& state)
{
    InMemoryPreferencesStore preferences;
    const QString path = carriedPictureProject();
    const QString target = folder().filePath(QStringLiteral("saved.pellmor"));
    auto model = std::make_unique<StencilProjectViewModel>(preferences);
    QEventLoop loop;
    // Saved once the opening is restored (its picture separated): before that a save is refused.
    QObject::connect(model.get(), &StencilProjectViewModel::projectRestored, &loop, [&] { loop.quit(); });
    QObject::connect(model.get(), &StencilProjectViewModel::projectOpenFailed, &loop, [&] { loop.quit(); });
    model->openProject(QUrl::fromLocalFile(path));
    loop.exec();
    while (model->isComputing()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    double peak = 0, held = 0, fileMB = 0;
    bool saved = false;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        held = residentMB();
        resetPeak();
        state.ResumeTiming();
        const auto result = model->saveProject(QUrl::fromLocalFile(target));
        saved = result.written;
        if (!saved) std::fprintf(stderr, "not saved: %s\n", result.errorMessage.toUtf8().constData());
        state.PauseTiming();
        peak = std::max(peak, peakResidentMB());
        fileMB = double(QFileInfo(target).size()) / (1 << 20);
        state.ResumeTiming();
    }
    state.counters["fileMB"] = fileMB;
    state.counters["heldMB"] = held;
    state.counters["peakRSS_MB"] = peak;
    state.counters["peakPerFileSize"] = peak / std::max(fileMB, 1.0);
    state.SetLabel(saved ? "saved" : "FAILED");
}
BENCHMARK(BM_SaveProjectCarryingPicture390MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    // The extracted pictures go to a cache folder of this run.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(folder().filePath(QStringLiteral("cache"))));
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
