// Area edits of the picture (brush, colour replacement, and the family and flatten edits the canvas
// appends itself), their replay on the unedited work image, and the cached subject mask.
//
// Replays run in the background through one task slot: a new replay overtakes the one before, and a
// replay whose base picture has been replaced meanwhile (a new picture was loaded) publishes nothing,
// so neither an older edit list nor an older picture can come back over a newer one.

#include "StencilCore/engine/ImageEditing.h"
#include "StencilCore/engine/SilhouetteBuilder.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/AreaEditing.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

std::optional<std::vector<int64_t>> StencilProjectViewModel::workPixelColor(double x, double y) const
{
    if (!currentWorkCGImage_) return std::nullopt;
    const std::optional<EditImage> image = EditImage::fromImage(currentWorkCGImage_);
    if (!image) return std::nullopt;
    return AreaEditing::pixelColor(*image, x, y);
}

void StencilProjectViewModel::addBrushEdit(const std::vector<Point>& points, double radius,
                                           std::optional<std::vector<int64_t>> color, std::optional<double> tolerance)
{
    std::optional<AreaEdit> edit = AreaEditing::brushEdit(points, radius, color, tolerance, workWidth_, workHeight_);
    if (!edit) return;
    addAreaEdit(std::move(*edit));
}

void StencilProjectViewModel::addReplaceEdit(std::optional<std::vector<int64_t>> color, double x, double y,
                                             double tolerance)
{
    std::optional<AreaEdit> edit = AreaEditing::replaceEdit(color, x, y, tolerance, workWidth_, workHeight_);
    if (!edit) return;
    addAreaEdit(std::move(*edit));
}

void StencilProjectViewModel::addAreaEdit(AreaEdit edit)
{
    const ProjectFileLimits limits = ProjectFileLimits::current();
    if (edit.points && int64_t(edit.points->size()) > limits.pointsPerAreaEdit) {
        sayRefused(locf("Der Pinselstrich hat mehr als %@ Punkte, mehr nimmt eine Projektdatei in einer Änderung nicht "
                        "auf. Er wurde nicht übernommen.",
                        {limits.pointsPerAreaEdit / 2}));
        return;
    }
    // Every edit is replayed on each opening: the reader takes so many and no more. Long brush strokes fill the
    // file's room for values before their count runs out.
    ProjectFileTally tally = fileTally();
    tally.areaEdits.add(figuresOf(edit));
    if (!fileTakes(tally, "areaEdits", [&limits] {
            return locf("Das Bild hat bereits %@ Bereichsänderungen, mehr nimmt eine Projektdatei nicht auf. Die "
                        "Änderung wurde nicht übernommen.",
                        {limits.areaEdits});
        }))
        return;
    std::vector<AreaEdit> edits = areaEdits_;
    edits.push_back(std::move(edit));
    setAreaEdits(std::move(edits));
    fileCount_.areaEdits = tally.areaEdits;
    editTaken();
    reapplyAreaEdits();
}

void StencilProjectViewModel::undoLastAreaEdit()
{
    if (areaEdits_.empty()) return;
    ProjectFileTally tally = fileTally();
    tally.areaEdits.remove(figuresOf(areaEdits_.back()));
    std::vector<AreaEdit> edits = areaEdits_;
    edits.pop_back();
    setAreaEdits(std::move(edits));
    fileCount_.areaEdits = tally.areaEdits;
    reapplyAreaEdits();
}

void StencilProjectViewModel::clearAreaEdits()
{
    if (areaEdits_.empty()) return;
    setAreaEdits({});
    reapplyAreaEdits();
}

void StencilProjectViewModel::reapplyAreaEdits()
{
    if (!uneditedWorkCGImage_) {
        if (!currentWorkCGImage_) return;
        uneditedWorkCGImage_ = currentWorkCGImage_;
    }
    const ImageRef base = uneditedWorkCGImage_;
    const AreaEditReplayer replay = areaEditReplayer_;

    // The replay's snapshot is the one copy of the edits made for it: long brush strokes make it large.
    areaEditTask_.start<ImageRef>(
        this,
        [replay, edits = areaEdits_, base](const CancellationToken& cancel) {
            return replay ? replay(edits, base) : ImageEditing::apply(edits, base, cancel);
        },
        [this, base](ImageRef edited) {
            // A picture loaded meanwhile brought its own base; this result belongs to the old one.
            if (base != uneditedWorkCGImage_ || !edited) return;
            currentWorkCGImage_ = edited;
            setLoadedImage(edited);
            prefetchSubjectMask();
            performAutoSave();
            emit areaEditsReplayed();
        });
}

std::pair<ImageRef, int64_t> StencilProjectViewModel::familySelectionPreview(double x, double y, bool byHue,
                                                                             double tolerance, bool connected) const
{
    if (!currentWorkCGImage_) return {nullptr, 0};
    const std::optional<EditImage> image = EditImage::fromImage(currentWorkCGImage_);
    if (!image) return {nullptr, 0};
    return AreaEditing::familyPreview(*image, x, y, byHue, tolerance, connected);
}

Mask StencilProjectViewModel::currentSubjectMask()
{
    using State = SubjectMaskCache::State;
    if (subjectMaskCache_.state != State::notComputed) return subjectMaskCache_.mask;

    std::optional<MaskBytes> mask;
    if (loadedImage_ && workWidth_ >= 5 && workHeight_ >= 5)
        mask = SilhouetteBuilder::subjectMask(loadedImage_, workWidth_, workHeight_, segmenter_);
    subjectMaskCache_ = mask ? SubjectMaskCache{State::mask, makeMask(std::move(*mask))} : SubjectMaskCache{State::noMask, {}};
    return subjectMaskCache_.mask;
}
