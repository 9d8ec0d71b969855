// Fuzz target: any bytes as a project file, then its embedded picture as a picture and its base name as
// a file name, as opening a project does.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto document =
        stencil::StencilProjectDocument::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!document) return 0;
    if (document->embeddedImage) stencil::ImageFile::decode(*document->embeddedImage, 256);
    stencil::ProjectPictureFiles::safeBaseName(document->baseName);
    stencil::ProjectPictureFiles::safeExtension(document->embeddedImageExt);
    if (document->imageURLBookmark) stencil::ProjectPictureFiles::pathFromBookmark(*document->imageURLBookmark);
    document->encode();
    return 0;
}
