// The running count of the project's file, which every edit that adds to the file asks before it adds: the limits
// of the project file reader hold for the whole file, whichever edits filled it. The lists edits add to are
// counted as they are added to; only a list replaced whole is counted again, once, when next asked for. The frame
// (settings, layer states without their bridges) is small and counted each time, so that no change of a setting
// can be missed. Nothing here encodes the whole document.

#include <QFileInfo>

#include "StencilCore/model/ProjectPictureFiles.h"
#include "kit/LanguageService.h"
#include "viewmodel/PictureFileAccess.h"
#include "viewmodel/ProjectFileLimitTexts.h"
#include "viewmodel/ProjectFileMapping.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

std::optional<int64_t> StencilProjectViewModel::carriedPictureBytes()
{
    const QUrl& url = loadedImageURL();
    if (url.isEmpty()) return std::nullopt;
    // A save carries the cached bytes while they are the picture's, else it reads the picture file anew.
    if (embeddedImageCache_ && embeddedImageCache_->first == url) return int64_t(embeddedImageCache_->second.size());
    if (!fileCount_.pictureFileBytes || fileCount_.pictureFileBytes->first != url) {
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile()) return std::nullopt;
        fileCount_.pictureFileBytes = std::make_pair(url, int64_t(file.size()));
    }
    return fileCount_.pictureFileBytes->second;
}

ProjectFileTally StencilProjectViewModel::fileTally(const std::map<QString, QString>* names)
{
    ProjectFileTally tally;
    if (std::optional<StencilProjectDocument> frame = projectFrame(names ? *names : layerNames_)) {
        if (const std::optional<int64_t> picture = carriedPictureBytes()) {
            frame->embeddedImage.emplace();
            frame->embeddedImageExt =
                ProjectPictureFiles::embeddedImageExtension(PictureFileAccess::pathBytes(loadedImageURL()));
            tally.carriedPictureBytes = *picture;
        }
        tally.frame = countFrame(*frame);
    }
    if (!fileCount_.maskStrokes) fileCount_.maskStrokes = listOf(maskStrokes_);
    if (!fileCount_.areaEdits) fileCount_.areaEdits = listOf(areaEdits_);
    if (!fileCount_.layerNames) fileCount_.layerNames = listOf(ProjectFileMapping::layerNamesForFile(layerNames_));
    if (!fileCount_.bridgesPerLayer) {
        std::vector<ProjectFileList> bridges;
        bridges.reserve(layers_.size());
        for (const StencilLayer& layer : layers_) bridges.push_back(listOf(layer.manualBridges));
        fileCount_.bridgesPerLayer = std::move(bridges);
    }
    tally.maskStrokes = *fileCount_.maskStrokes;
    tally.areaEdits = *fileCount_.areaEdits;
    tally.layerNames = *fileCount_.layerNames;
    tally.bridgesPerLayer = *fileCount_.bridgesPerLayer;
    return tally;
}

bool StencilProjectViewModel::fileTakes(const ProjectFileTally& tally, std::string_view ownCount,
                                        const std::function<QString()>& ownCountMessage)
{
    const std::optional<ProjectFileLimitExcess> excess = tally.exceeded(ProjectFileLimits::current());
    if (!excess) return true;
    if (excess->exceeded == ownCount) {
        sayRefused(ownCountMessage());
    } else if (excess->exceeded == "fileBytes") {
        sayRefused(locf("Die Projektdatei wäre dann größer als %@ MB, größere liest das Programm nicht. Die Änderung "
                        "wurde nicht übernommen.",
                        {excess->limit >> 20}));
    } else {
        sayRefused(locf("Das Projekt enthielte dann mehr als %@ %@, mehr nimmt eine Projektdatei nicht auf. Die "
                        "Änderung wurde nicht übernommen.",
                        {excess->limit, ProjectFileLimitTexts::limitName(excess->exceeded)}));
    }
    return false;
}

void StencilProjectViewModel::sayRefused(const QString& message)
{
    // A brush drag goes on making dabs the file cannot take: said once, not for each of them.
    if (message == refusalSaid_) return;
    refusalSaid_ = message;
    emit editRefused(message);
}

void StencilProjectViewModel::startFileCount()
{
    refusalSaid_.clear();
    fileCount_ = FileCount{};
}

void StencilProjectViewModel::sayWhatKeepsTheFileFromBeingWritten()
{
    const std::optional<ProjectFileLimitExcess> excess = fileTally().exceeded(ProjectFileLimits::current());
    if (!excess) return;
    sayRefused(locf("%@ Entfernen Sie Bereichsänderungen, Pinselpunkte der Hintergrundmaske, manuelle Stege oder "
                    "Ebenennamen, bevor Sie das Projekt sichern.",
                    {ProjectFileLimitTexts::notWrittenReason(*excess)}));
}
