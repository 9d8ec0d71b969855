// Writes the seed inputs of the fuzz targets, made in code: a small file of every picture format, a
// project file with an embedded picture, library lists, and small max-flow graphs. Usage: MakeFuzzSeeds
// <folder>; it fills <folder>/picture, <folder>/project, <folder>/library and <folder>/maxflow.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../tests/graphics/PictureFixtures.h"
#include "StencilCore/model/LibraryStorage.h"
#include "StencilCore/model/ModelJson.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "StencilCore/model/SubstrateFormats.h"

namespace fs = std::filesystem;
namespace pf = picturefixtures;

namespace {

void put(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const fs::path root(argv[1]);
    for (const char* kind : {"picture", "project", "library", "maxflow"}) fs::create_directories(root / kind);

    const fs::path pictures = root / "picture";
    put(pictures / "a.png", pf::png(9, 7));
    put(pictures / "a.jpg", pf::jpeg(17, 9));
    put(pictures / "p.jpg", pf::jpeg(17, 9, true));
    put(pictures / "a.gif", pf::gif(9, 7, true, true));
    put(pictures / "a.webp", pf::webp(9, 7));
    put(pictures / "a.tif", pf::tiff(9, 7, (root / "scratch.tif").string()));
    put(pictures / "a.bmp", pf::bmp(9, 7));
    put(pictures / "a.ppm", pf::ppm(9, 7));
    // Headers whose sides each fit their field but whose product overflows a 64-bit integer.
    put(pictures / "sides-overflow.tif", pf::tiffDeclaring(0xFFFFFFFFu, 0x80000001u));
    put(pictures / "sides-overflow.ppm", pf::text("P5 9999999999 9999999999 255\n"));

    stencil::StencilProjectDocument document("Katze", std::nullopt, 3, 5, true, false, false, 3, 200, {});
    document.embeddedImage = pf::png(5, 4);
    document.embeddedImageExt = "png";
    put(root / "project" / "a.pellmor", *document.encode());

    put(root / "library" / "formats.json", *stencil::LibraryStorage::encodeList(stencil::SubstrateFormats::builtIn()));
    put(root / "library" / "palette.json",
        pf::text(R"([{"id":"7B0F5C0C-8E0A-4B55-9D43-1E1C6A7E2B11","name":"Eigene","items":[]}])"));

    // Graphs as GridMaxFlowFuzzer reads them (capacity bytes count halves). The two chains of three
    // vertices it failed on first: one path that saturates both its terminal links, from scratch, and
    // one going on from its first flow after the terminal links shrank, one vertex's to zero.
    const fs::path maxflow = root / "maxflow";
    put(maxflow / "chain", {2, 0, 0, 4, 4, 2, 0, 0, 0, 0, 2});
    put(maxflow / "chain-going-on", {2, 0, 1, 2, 4, 0, 4, 4, 0, 2, 2, 0, 0, 0, 0, 2, 0, 0, 0, 2});
    // 8 × 8 vertices, four rounds, bytes of a fixed generator.
    std::vector<uint8_t> grid{7, 7, 3};
    uint32_t state = 1;
    for (int i = 0; i < 800; ++i) {
        state = state * 1664525u + 1013904223u;
        grid.push_back(uint8_t(state >> 24));
    }
    put(maxflow / "grid", grid);
    return 0;
}
