// The spray simulation: profiles (built-in guns, the photo-calibrated "mine", free values), rendering of
// the stages in the background (newest request wins), playback start and stop, reseeding, and the fit
// of softness, grain and spatter to a photo of a real sprayed result.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <random>

#include "StencilCore/engine/SpraySimulation.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "viewmodel/ImageLoader.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

// Base colour of a rendering: the painting ground, or the dark textile in bleach mode.
std::array<float, 3> sprayBase(SubstrateBackground substrate, bool bleach)
{
    // In bleach mode the chosen substrate has no influence on the base colour.
    if (bleach) return {35.f, 35.f, 40.f};
    const RGBInt rgb = SubstrateBackgrounds::referenceRGB(substrate);
    return {float(rgb.r), float(rgb.g), float(rgb.b)};
}

// Exactly three numbers, else nothing.
std::optional<std::array<double, 3>> profileFromJson(const QJsonValue& value)
{
    if (!value.isArray()) return std::nullopt;
    const QJsonArray list = value.toArray();
    if (list.size() != 3) return std::nullopt;
    std::array<double, 3> profile{};
    for (int i = 0; i < 3; ++i) {
        if (!list[i].isDouble()) return std::nullopt;
        profile[size_t(i)] = list[i].toDouble();
    }
    return profile;
}

// What every rendering of a calibration shares.
struct CalibrationJob {
    // The job owns its own values instead of referring to the view model, so the background run is
    // unaffected by edits made meanwhile.
    ImageRef photo;
    int width = 0, height = 0;
    std::vector<StencilLayer> layers;
    std::array<float, 3> base{};
    bool bleach = false;
    // Flow and seed stay the same through all probes. Differences between two measurements then
    // come from softness, grain and spatter alone.
    double flow = 0.9;
    uint64_t seed = 1;

    std::vector<ImageRef> render(double softness, double grain, double spatter) const
    {
        return StencilAnalysis::renderSprayStages(layers, width, height, base, bleach, softness, grain, spatter, flow,
                                                  seed);
    }
    // Photo and renderings are both measured on a grid of the work size, which makes their figures
    // comparable. A null image yields default metrics.
    SprayMetrics measure(const ImageRef& image) const
    {
        if (!image) return {};
        return StencilAnalysis::sprayMetrics(StencilAnalysis::lumaGrid(image, width, height), width, height);
    }
    // The last stage is the one measured, as it is the finished picture.
    SprayMetrics measureRendering(double softness, double grain, double spatter) const
    {
        const std::vector<ImageRef> stages = render(softness, grain, spatter);
        return stages.empty() ? SprayMetrics{} : measure(stages.back());
    }
};

struct CalibrationResult {
    double softness = 0, grain = 0, spatter = 0;
    // Stays null when the final rendering produced no stages.
    ImageRef preview;
};

// The share of the way from `low` to `high` that `target` lies, halved and limited to 0 ... 1; the
// fallback when the probe shows no effect.
double fitFactor(double target, double low, double high)
{
    // The negated form also catches a NaN in either probe.
    if (!(high > low)) return 0.3;
    // The upper probe is rendered at strength 0.5, so the full way from `low` to `high` stands for
    // 0.5. With 2 at strength 0, 6 at strength 0.5 and a target of 5, the share is 0.75 and the
    // result 0.375. A target beyond the upper probe is extrapolated, up to 1.
    const double value = (target - low) / (high - low) * 0.5;
    // std::clamp passes NaN through, so it has to be caught beforehand.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

// Fits one value after the other, each probe building on those already found: softness by
// bisection on the gradient, then grain from the noise, then spatter from the speckle. Altogether
// this takes ten renderings: five for softness, two each for grain and spatter, and one for the
// preview.
CalibrationResult calibrate(const CalibrationJob& job)
{
    const SprayMetrics target = job.measure(job.photo);
    // Five halvings shrink the range of 13 to about 0.41. The first probe is 7.5; if it is still
    // sharper than the photo, the range becomes 7.5 to 14 and the next probe 10.75. The search
    // relies on the gradient falling as softness rises.
    double lo = 1, hi = 14;
    for (int round = 0; round < 5; ++round) {
        const double mid = (lo + hi) * 0.5;
        // Sharper than the photo: the simulation needs more softness.
        if (job.measureRendering(mid, 0.3, 0.3).grad > target.grad)
            lo = mid;
        else
            hi = mid;
    }
    CalibrationResult result;
    // Rounded to one decimal before the next steps, so grain and spatter are fitted to the very
    // softness that gets stored.
    result.softness = std::round((lo + hi) * 0.5 * 10) / 10;
    const double s = result.softness;
    // Spatter is held at 0 in both probes to keep speckles out of the noise figure.
    result.grain = fitFactor(target.noise, job.measureRendering(s, 0, 0).noise, job.measureRendering(s, 0.5, 0).noise);
    const double g = result.grain;
    result.spatter =
        fitFactor(target.speckle, job.measureRendering(s, g, 0).speckle, job.measureRendering(s, g, 0.5).speckle);
    // None of the probes used the final combination, so the preview needs a rendering of its own.
    const std::vector<ImageRef> finished = job.render(s, g, result.spatter);
    if (!finished.empty()) result.preview = finished.back();
    return result;
}

}  // namespace

// Null when the id is not found among the guns; the workshop figures then fall back on default
// values.
const SprayGun* StencilProjectViewModel::sprayGun() const { return SprayGun::find(sprayGunID_.toStdString()); }

std::optional<std::array<double, 3>> StencilProjectViewModel::storedSprayProfile() const
{
    // The typed store holds the profile as a JSON value, other stores as bytes of JSON text. Both
    // ways end in the same check, and calibrateSpray writes in the matching form.
    if (const auto* typed = dynamic_cast<const Preferences*>(&preferences_))
        return profileFromJson(typed->value(QString::fromLatin1(sprayProfileKey)));
    // A store without typed values keeps the list as JSON text.
    const std::optional<std::vector<uint8_t>> bytes = preferences_.data(sprayProfileKey);
    if (!bytes) return std::nullopt;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
    // Text that fails to parse gives a document that is no array, which becomes a null value and
    // thus no profile.
    return profileFromJson(document.isArray() ? QJsonValue(document.array()) : QJsonValue());
}

// Asks only whether a list is stored, not whether it is usable: [1, 2] counts here, while
// storedSprayProfile rejects it for its length.
bool StencilProjectViewModel::hasStoredSprayProfileList() const
{
    if (const auto* typed = dynamic_cast<const Preferences*>(&preferences_))
        return typed->value(QString::fromLatin1(sprayProfileKey)).isArray();
    const std::optional<std::vector<uint8_t>> bytes = preferences_.data(sprayProfileKey);
    if (!bytes) return false;
    return QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())))
        .isArray();
}

void StencilProjectViewModel::applySprayGun(const QString& id)
{
    if (id == QLatin1String("mine")) {
        // Without a usable profile, "mine" goes on to the gun lookup below and, if that finds
        // nothing, ends as "custom".
        if (const std::optional<std::array<double, 3>> profile = storedSprayProfile()) {
            // While the flag is set, the value setters must not switch the gun to "custom". The id
            // is set last, once all values are in place.
            applyingSprayGun_ = true;
            setSpraySoftness((*profile)[0]);
            setSprayGrain((*profile)[1]);
            // A stored profile has no flow, so the current flow stays, whereas a built-in gun sets
            // it as well.
            setSpraySpatter((*profile)[2]);
            applyingSprayGun_ = false;
            setSprayGunID(id);
            return;
        }
    }
    if (const SprayGun* gun = SprayGun::find(id.toStdString())) {
        applyingSprayGun_ = true;
        setSpraySoftness(gun->softness);
        setSprayGrain(gun->grain);
        setSpraySpatter(gun->spatter);
        setSprayFlow(gun->flow);
        applyingSprayGun_ = false;
        setSprayGunID(id);
        return;
    }
    // An unknown id leaves the spray values as they are.
    setSprayGunID(QStringLiteral("custom"));
}

void StencilProjectViewModel::refreshSpraySim()
{
    // Cancelled before the check below, so a rendering started for earlier settings does not bring
    // stages back after they were cleared.
    spraySimTask.cancel();
    if (!spraySimEnabled_ || layers_.empty() || workWidth_ <= 0 || workHeight_ <= 0) {
        setSpraySimStages({});
        return;
    }
    // The worker lambda captures by value with `[=]`. These local copies keep it from capturing
    // `this` and reading members from the background while they change.
    const LayerList layers = layers_;
    const int width = workWidth_, height = workHeight_;
    const std::array<float, 3> base = sprayBase(substrate_, isBleachMode_);
    const bool bleach = isBleachMode_;
    const double softness = spraySoftness_, grain = sprayGrain_, spatter = spraySpatter_, flow = sprayFlow_;
    const uint64_t seed = spraySeed_;
    spraySimTask.start<std::vector<ImageRef>>(
        this,
        [=](const CancellationToken& cancel) {
            // Passing the token on lets an outdated rendering stop midway.
            return StencilAnalysis::renderSprayStages(layers, width, height, base, bleach, softness, grain, spatter,
                                                      flow, seed, cancel);
        },
        [this](std::vector<ImageRef> stages) { setSpraySimStages(std::move(stages)); });
}

void StencilProjectViewModel::startSprayPlayback() { setSprayPlayStart(QDateTime::currentDateTime()); }

void StencilProjectViewModel::stopSprayPlayback() { setSprayPlayStart(std::nullopt); }

void StencilProjectViewModel::rerollSpray()
{
    // Seeded once per thread, then continued, so further draws need no new seeding.
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    // Draws from 1 to 2^63 - 1: zero never occurs, and each seed also fits a signed 64-bit
    // integer.
    std::uniform_int_distribution<uint64_t> draw(1, (uint64_t(1) << 63) - 1);
    setSpraySeed(draw(generator));
}

void StencilProjectViewModel::calibrateSpray(const QUrl& photoURL)
{
    const auto refuse = [this] {
        wordCalibrationNote([] { return loc("Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden."); });
    };
    if (layers_.empty() || workWidth_ <= 0 || workHeight_ <= 0 || isCalibrating_) return refuse();
    // Only the work size is measured; a photo twice that size keeps every detail that counts.
    const ImageRef photo =
        ImageLoader::loadDownsampledCGImage(photoURL, 2.0 * std::max(workWidth_, workHeight_));
    if (!photo) return refuse();

    setIsCalibrating(true);
    wordCalibrationNote([] { return loc("Kalibriere …"); });
    setCalibrationPhoto(photo);

    CalibrationJob job{photo, workWidth_, workHeight_, layers_, sprayBase(substrate_, isBleachMode_), isBleachMode_,
                       sprayFlow_, spraySeed_};
    // Its own slot: a calibration is never overtaken, only guarded by `isCalibrating`.
    auto slot = std::make_shared<TaskSlot>();
    // The completion callback holds a copy of the slot pointer. Without it the slot would be
    // destroyed when this method returns, while the calibration is still running.
    slot->start<CalibrationResult>(
        this, [job = std::move(job)](const CancellationToken&) { return calibrate(job); },
        [this, slot](CalibrationResult result) {
            // The order softness, grain, spatter is the stored format; applySprayGun reads the
            // entries by position.
            const QJsonArray profile{result.softness, result.grain, result.spatter};
            if (auto* typed = dynamic_cast<Preferences*>(&preferences_)) {
                typed->setValue(QString::fromLatin1(sprayProfileKey), profile);
            } else {
                const QByteArray text = QJsonDocument(profile).toJson(QJsonDocument::Compact);
                preferences_.setData(sprayProfileKey, std::vector<uint8_t>(text.begin(), text.end()));
            }
            // Has to follow the saving, since "mine" is read back from the preferences.
            applySprayGun(QStringLiteral("mine"));
            setCalibrationSim(result.preview);
            setIsCalibrating(false);
            wordCalibrationNote([softness = result.softness, grain = result.grain, spatter = result.spatter] {
                return locf("Profil gespeichert: Weichheit %.1f · Körnung %.2f · Spritzer %.2f. Richtwert aus einem Foto.",
                            {softness, grain, spatter});
            });
        });
}
