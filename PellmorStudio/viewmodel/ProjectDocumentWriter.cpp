// The open project as one project document: what goes into which key, which keys are written at all,
// and when the picture travels with the document. Every writer of the program (saving, autosave, the
// change fingerprint) goes through projectDocument; saving and the autosave catch memory running out
// themselves, so that they can say so.

#include "viewmodel/StencilProjectViewModel.h"

#include <cmath>

#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/ProjectLayerState.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/ProjectSettings.h"
#include "StencilCore/model/ProjectValueLimits.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/ImageLoader.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectFileLimitTexts.h"
#include "viewmodel/ProjectFileMapping.h"
#include "viewmodel/ViewModelSettings.h"

#include <new>

using namespace stencil;

namespace {

// The project's settings as the file keeps them, at the document's top level and under "settings", with
// the frame margin last handed over and the active layer.
void writeSettingsOf(const StencilProjectViewModel& vm, StencilProjectDocument& document)
{
    ProjectFileMapping::writeSettings(ViewModelSettings::current(vm), document);
    document.settings->frameMarginMM = vm.frameMarginMM();
    document.settings->activeLayerIndex = vm.activeLayerIndex();
}

} // namespace

void StencilProjectViewModel::setMotifWidthMM(double value)
{
    ++motifWidthWrites_;
    publish(lastMotifWidthMM_, value, &StencilProjectViewModel::motifWidthMMChanged);
    performAutoSave();
}

void StencilProjectViewModel::setFrameMarginMM(std::optional<double> value)
{
    publish(lastFrameMarginMM, value, &StencilProjectViewModel::frameMarginMMChanged);
    performAutoSave();
}

ProjectSettings StencilProjectViewModel::projectSettingsSnapshot() const
{
    StencilProjectDocument document;
    writeSettingsOf(*this, document);
    return *document.settings;
}

std::optional<QByteArray> StencilProjectViewModel::pictureBytes(PictureSource& source)
{
    const bool cacheIsForThisURL = source.cache && source.cache->first == source.url;
    // A carried picture's extracted file is only a copy that anyone may replace: the project shows the
    // carried bytes.
    if (cacheIsForThisURL && source.cacheIsCarried) return source.cache->second;

    // The content decides, not the time stamp: a file replaced within one tick by one of equal size
    // holds other bytes all the same. A file that is gone keeps the bytes last read from it, which
    // are still the project's picture.
    const std::string path = PictureFileAccess::pathBytes(source.url);
    ImageFile::ReadFailure failure = ImageFile::ReadFailure::none;
    auto bytes = PictureFileAccess::readWholeFile(path, ImageLoader::maxPictureFileBytes, &failure);
    // Memory running out is not a missing picture: the save fails as a whole and says why.
    if (failure == ImageFile::ReadFailure::outOfMemory) throw std::bad_alloc();
    if (!bytes) return cacheIsForThisURL ? std::optional<QByteArray>(source.cache->second) : std::nullopt;
    if (cacheIsForThisURL && source.cache->second == *bytes) return source.cache->second;
    source.cache = std::make_pair(source.url, *bytes);
    source.cacheIsCarried = false;
    return bytes;
}

std::optional<QByteArray> StencilProjectViewModel::embeddedPictureBytes()
{
    PictureSource source{loadedImageURL(), embeddedImageCache_, embeddedImageCacheIsCarried};
    std::optional<QByteArray> bytes = pictureBytes(source);
    embeddedImageCache_ = std::move(source.cache);
    embeddedImageCacheIsCarried = source.cacheIsCarried;
    return bytes;
}

std::optional<QByteArray> StencilProjectViewModel::exportProjectDocument(double motifWidthMM,
                                                                         std::optional<double> frameMarginMM,
                                                                         bool embedImage, bool* pictureEmbedded)
{
    // Memory running out on the way (a large picture carried in the file) fails the save, which is
    // reported; the open project is not touched by it.
    try {
        return encodeProjectDocument(motifWidthMM, frameMarginMM, embedImage, pictureEmbedded);
    } catch (const std::bad_alloc&) {
        if (pictureEmbedded) *pictureEmbedded = false;
        return std::nullopt;
    }
}

void StencilProjectViewModel::writeDocumentFrame(StencilProjectDocument& document, double motifWidthMM) const
{
    const std::string picturePath = PictureFileAccess::pathBytes(loadedImageURL());
    document.version = 2;
    document.baseName = ProjectPictureFiles::replacingInvalidUtf8(baseName().toStdString());
    if (!picturePath.empty()) document.imageURLBookmark = ProjectPictureFiles::bookmarkForPath(picturePath);
    document.motifWidthMM = motifWidthMM;
    writeSettingsOf(*this, document);
    // Bridge ends and mask strokes are in work pixels; the size says which work image they belong to.
    // With the separation's motif width it lets an opening make the same layers again.
    if (workWidth_ >= 1 && workHeight_ >= 1) {
        document.workWidth = workWidth_;
        document.workHeight = workHeight_;
        if (std::isfinite(separationMotifWidthMM_)) document.separationMotifWidthMM = separationMotifWidthMM_;
    }
}

std::shared_ptr<StencilProjectDocument> StencilProjectViewModel::projectDocument(double motifWidthMM,
                                                                               std::optional<double> frameMarginMM)
{
    if (loadedImageURL().isEmpty()) return nullptr;
    if (frameMarginMM) lastFrameMarginMM = frameMarginMM;

    auto made = std::make_shared<StencilProjectDocument>();
    StencilProjectDocument& document = *made;
    writeDocumentFrame(document, motifWidthMM);
    document.manualBridgesPerLayer = StencilProjectDocument::bridgesByPosition(layers());
    const LayerNameMap names = ProjectFileMapping::layerNamesForFile(layerNames());
    document.layerNames = names;
    document.maskStrokes = maskStrokes();
    if (!areaEdits().empty()) document.areaEdits = areaEdits();
    document.layerStates = ProjectLayerRestore::statesOf(layers(), names);
    return made;
}

std::optional<StencilProjectDocument> StencilProjectViewModel::projectFrame(const std::map<QString, QString>& names) const
{
    if (loadedImageURL().isEmpty()) return std::nullopt;
    StencilProjectDocument document;
    writeDocumentFrame(document, lastMotifWidthMM_);
    // Only the names of the layers' colours, which their states carry.
    LayerNameMap layerColourNames;
    for (const StencilLayer& layer : layers()) {
        const auto name = names.find(QString::fromStdString(layer.color.hex()));
        if (name != names.end()) layerColourNames[name->first.toStdString()] = name->second.toStdString();
    }
    for (std::size_t position = 0; position < layers().size(); ++position)
        document.manualBridgesPerLayer[int64_t(position)] = {};
    document.layerNames.emplace();
    document.maskStrokes.emplace();
    document.layerStates = ProjectLayerRestore::statesOf(layers(), layerColourNames);
    for (ProjectLayerState& state : *document.layerStates) state.manualBridges.clear();
    return document;
}

std::optional<QByteArray> StencilProjectViewModel::encodeProjectDocument(double motifWidthMM,
                                                                         std::optional<double> frameMarginMM,
                                                                         bool embedImage, bool* pictureEmbedded)
{
    if (pictureEmbedded) *pictureEmbedded = false;
    const std::shared_ptr<StencilProjectDocument> made = projectDocument(motifWidthMM, frameMarginMM);
    if (!made) return std::nullopt;
    StencilProjectDocument& document = *made;
    if (embedImage) {
        if (auto bytes = embeddedPictureBytes()) {
            document.embeddedImage = std::vector<uint8_t>(bytes->begin(), bytes->end());
            document.embeddedImageExt =
                ProjectPictureFiles::embeddedImageExtension(PictureFileAccess::pathBytes(loadedImageURL()));
            if (pictureEmbedded) *pictureEmbedded = true;
        }
    }

    auto encoded = document.encode();
    if (!encoded) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(encoded->data()), static_cast<qsizetype>(encoded->size()));
}

std::optional<double> StencilProjectViewModel::savedMotifWidthMM(const QByteArray& bytes)
{
    auto document = StencilProjectDocument::decode(std::string_view(bytes.constData(), bytes.size()));
    if (!document) return std::nullopt;
    return ProjectValueLimits::clampMotifWidth(document->motifWidthMM);
}

std::optional<double> StencilProjectViewModel::savedFrameMarginMM(const QByteArray& bytes)
{
    auto document = StencilProjectDocument::decode(std::string_view(bytes.constData(), bytes.size()));
    if (!document || !document->settings) return std::nullopt;
    return document->settings->frameMarginMM;
}

std::optional<QByteArray> StencilProjectViewModel::projectFingerprint()
{
    if (loadedImageURL().isEmpty()) return std::nullopt;
    const auto bytes = exportProjectDocument(lastMotifWidthMM_, std::nullopt, false);
    if (!bytes) return std::nullopt;
    const auto document = StencilProjectDocument::decode(std::string_view(bytes->constData(), bytes->size()));
    if (!document) return std::nullopt;
    const auto fingerprint = changeFingerprint(*document, PictureFileAccess::pathBytes(loadedImageURL()));
    if (!fingerprint) return std::nullopt;
    return QByteArray(reinterpret_cast<const char*>(fingerprint->data()), static_cast<qsizetype>(fingerprint->size()));
}

QString StencilProjectViewModel::proposedFileName(const QString& suffix) const
{
    // Only what is unsafe in the name is replaced: without a name the suffix alone is proposed, as ever
    // ("_Bericht.pdf"), not a made-up name.
    if (baseName().isEmpty()) return suffix;
    return QString::fromStdString(ProjectPictureFiles::safeBaseName(baseName().toStdString())) + suffix;
}
