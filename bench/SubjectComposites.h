#pragma once
// Composite pictures with a known subject outline for judging the subject finder on busy grounds: real
// cut-outs (the 512 px icons of Debian's adwaita-icon-theme, whose alpha channel is the true outline)
// scaled and pasted on real photographs (mate-backgrounds, lomiri-wallpapers-16.04), plus pictures
// without one subject (abstract wallpapers, stripes, textures) and subjects that fill the frame. The set
// is a fixed list; its cases are split into parts by which ground and which cut-out they use (no two
// parts share either), so that figures on the held-out part say how the finder does on pictures it was
// not tuned on. The second part was held out once; its figures were then looked at and it was used for
// tuning, so a third part (the 256 px icons of oxygen-icon-theme on the photographs of
// plasma-workspace-wallpapers and lomiri-wallpapers-20.04) took its place. Used by the benchmark and, a
// few cases at a small size, by the tests.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/engine/PictureRaster.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/model/Mask.h"

namespace stencil::composites {

enum class CompositeKind {
    busyGround,    // a cut-out on a busy photograph, fully inside the frame: sure, its outline found
    noSubject,     // a wallpaper, stripes or a texture alone: unsure (or no subject at all)
    frameFilling,  // a cut-out larger than the frame, cut by its edges: sure, its outline found
};

enum class CompositePart {
    firstTuning,   // the part the finder was first tuned on
    secondTuning,  // first held out, then looked at and used for tuning too
    heldOut,       // not used for tuning: only its totals are looked at
};

struct CompositeSpec {
    const char* name;
    CompositeKind kind;
    const char* ground;  // path of the photograph or wallpaper
    const char* cutOut;  // path of the icon, or nullptr for `noSubject`
    double share;        // the cut-out's share of the frame (busy ground); its side in frame heights (filling)
    double atX, atY;     // where its centre goes, shares of the room left for it
    CompositePart part;
};

struct Composite {
    ImageRef picture;  // opaque, BGRA premultiplied
    MaskBytes truth;   // 255 where the cut-out's alpha is at least one half; all 0 for `noSubject`
};

// The packages the set's files come from, for the message when one is missing.
inline const char* compositePackages() {
    return "adwaita-icon-theme, oxygen-icon-theme, mate-backgrounds, lomiri-wallpapers-16.04, "
           "lomiri-wallpapers-20.04 and plasma-workspace-wallpapers (scripts/setup installs them)";
}

#define PELLMOR_NATURE "/usr/share/backgrounds/mate/nature/"
#define PELLMOR_ABSTRACT "/usr/share/backgrounds/mate/abstract/"
#define PELLMOR_DESKTOP "/usr/share/backgrounds/mate/desktop/"
#define PELLMOR_LOMIRI "/usr/share/backgrounds/"
#define PELLMOR_DEVICES "/usr/share/icons/Adwaita/512x512/devices/"
#define PELLMOR_PLACES "/usr/share/icons/Adwaita/512x512/places/"
#define PELLMOR_PLASMA(name) "/usr/share/wallpapers/" name "/contents/images/2560x1600.jpg"
#define PELLMOR_OXYGEN "/usr/share/icons/oxygen/base/256x256/"

// First tuning part: grounds GreenMeadow, life (a forest stream), Wood, Dragonfly (foliage), Storm;
// cut-outs phone, printer, camera-web, input-gaming, audio-headphones, folder-music. Second tuning part:
// grounds aitzgorri, picosdeeuropa, Dune, RainDrops, Picture_1A (brushes), Bridge; cut-outs
// input-keyboard, scanner, video-display, audio-microphone, media-floppy, drive-harddisk,
// folder-pictures. Held out: grounds EveningGlow (boats on a shore, mountains), Path (a forest),
// OneStandsOut (plants seen from above), BytheWater (sharp planks before blurred water), Kleiber (sharp
// bark before a blurred park), ColdRipple (a pier in fog); oxygen's camera-photo, computer-laptop,
// input-mouse, accessories-dictionary, akregator, clock, kwalletmanager.
inline const std::vector<CompositeSpec>& compositeSpecs() {
    using K = CompositeKind;
    using P = CompositePart;
    static const std::vector<CompositeSpec> specs = {
        // Tuning, busy grounds.
        {"MeadowPhone15", K::busyGround, PELLMOR_NATURE "GreenMeadow.jpg", PELLMOR_DEVICES "phone.png", 0.15, 0.3, 0.6, P::firstTuning},
        {"MeadowPrinter25", K::busyGround, PELLMOR_NATURE "GreenMeadow.jpg", PELLMOR_DEVICES "printer.png", 0.25, 0.6, 0.4, P::firstTuning},
        {"MeadowGaming35", K::busyGround, PELLMOR_NATURE "GreenMeadow.jpg", PELLMOR_DEVICES "input-gaming.png", 0.35, 0.5, 0.5, P::firstTuning},
        {"StreamCamera20", K::busyGround, PELLMOR_LOMIRI "life_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "camera-web.png", 0.20, 0.7, 0.3, P::firstTuning},
        {"StreamHeadphones30", K::busyGround, PELLMOR_LOMIRI "life_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "audio-headphones.png", 0.30, 0.4, 0.5, P::firstTuning},
        {"StreamFolder40", K::busyGround, PELLMOR_LOMIRI "life_by_Aitzol_Berasategi.jpg", PELLMOR_PLACES "folder-music.png", 0.40, 0.5, 0.5, P::firstTuning},
        {"WoodPhone25", K::busyGround, PELLMOR_NATURE "Wood.jpg", PELLMOR_DEVICES "phone.png", 0.25, 0.2, 0.5, P::firstTuning},
        {"WoodFolder15", K::busyGround, PELLMOR_NATURE "Wood.jpg", PELLMOR_PLACES "folder-music.png", 0.15, 0.8, 0.7, P::firstTuning},
        {"FoliageGaming20", K::busyGround, PELLMOR_LOMIRI "Dragonfly_by_Bolly.jpg", PELLMOR_DEVICES "input-gaming.png", 0.20, 0.5, 0.2, P::firstTuning},
        {"FoliagePrinter35", K::busyGround, PELLMOR_LOMIRI "Dragonfly_by_Bolly.jpg", PELLMOR_DEVICES "printer.png", 0.35, 0.3, 0.6, P::firstTuning},
        {"StormCamera25", K::busyGround, PELLMOR_NATURE "Storm.jpg", PELLMOR_DEVICES "camera-web.png", 0.25, 0.6, 0.6, P::firstTuning},
        {"StormHeadphones15", K::busyGround, PELLMOR_NATURE "Storm.jpg", PELLMOR_DEVICES "audio-headphones.png", 0.15, 0.3, 0.3, P::firstTuning},
        // Tuning, no subject.
        {"AbstractFlow", K::noSubject, PELLMOR_ABSTRACT "Flow.png", nullptr, 0, 0, 0, P::firstTuning},
        {"AbstractSilk", K::noSubject, PELLMOR_ABSTRACT "Silk.png", nullptr, 0, 0, 0, P::firstTuning},
        {"StripesDark", K::noSubject, PELLMOR_DESKTOP "MATE-Stripes-Dark.png", nullptr, 0, 0, 0, P::firstTuning},
        {"Stripes", K::noSubject, PELLMOR_DESKTOP "Stripes.png", nullptr, 0, 0, 0, P::firstTuning},
        {"TextureMeadow", K::noSubject, PELLMOR_NATURE "GreenMeadow.jpg", nullptr, 0, 0, 0, P::firstTuning},
        {"TextureWood", K::noSubject, PELLMOR_NATURE "Wood.jpg", nullptr, 0, 0, 0, P::firstTuning},
        {"SceneStream", K::noSubject, PELLMOR_LOMIRI "life_by_Aitzol_Berasategi.jpg", nullptr, 0, 0, 0, P::firstTuning},
        // Tuning, filling the frame.
        {"FillingPrinterOnMeadow", K::frameFilling, PELLMOR_NATURE "GreenMeadow.jpg", PELLMOR_DEVICES "printer.png", 1.25, 0.5, 0.5, P::firstTuning},
        {"FillingPhoneOnStream", K::frameFilling, PELLMOR_LOMIRI "life_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "phone.png", 1.3, 0.3, 0.6, P::firstTuning},

        // Second tuning part, busy grounds.
        {"MountainKeyboard15", K::busyGround, PELLMOR_LOMIRI "aitzgorri_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "input-keyboard.png", 0.15, 0.4, 0.6, P::secondTuning},
        {"MountainScanner30", K::busyGround, PELLMOR_LOMIRI "aitzgorri_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "scanner.png", 0.30, 0.6, 0.4, P::secondTuning},
        {"PeaksDisplay20", K::busyGround, PELLMOR_LOMIRI "picosdeeuropa_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "video-display.png", 0.20, 0.5, 0.5, P::secondTuning},
        {"PeaksMicrophone35", K::busyGround, PELLMOR_LOMIRI "picosdeeuropa_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "audio-microphone.png", 0.35, 0.3, 0.4, P::secondTuning},
        {"DuneFloppy25", K::busyGround, PELLMOR_NATURE "Dune.jpg", PELLMOR_DEVICES "media-floppy.png", 0.25, 0.7, 0.5, P::secondTuning},
        {"DuneDisk40", K::busyGround, PELLMOR_NATURE "Dune.jpg", PELLMOR_DEVICES "drive-harddisk.png", 0.40, 0.5, 0.5, P::secondTuning},
        {"RainKeyboard25", K::busyGround, PELLMOR_NATURE "RainDrops.jpg", PELLMOR_DEVICES "input-keyboard.png", 0.25, 0.5, 0.3, P::secondTuning},
        {"RainFolder20", K::busyGround, PELLMOR_NATURE "RainDrops.jpg", PELLMOR_PLACES "folder-pictures.png", 0.20, 0.2, 0.7, P::secondTuning},
        {"BrushesScanner20", K::busyGround, PELLMOR_LOMIRI "Picture_1A_by_freespace.jpg", PELLMOR_DEVICES "scanner.png", 0.20, 0.6, 0.5, P::secondTuning},
        {"BrushesDisk15", K::busyGround, PELLMOR_LOMIRI "Picture_1A_by_freespace.jpg", PELLMOR_DEVICES "drive-harddisk.png", 0.15, 0.3, 0.3, P::secondTuning},
        {"BridgeDisplay30", K::busyGround, PELLMOR_LOMIRI "Bridge_by_Sander_Klootwijk.jpg", PELLMOR_DEVICES "video-display.png", 0.30, 0.4, 0.6, P::secondTuning},
        {"BridgeFloppy15", K::busyGround, PELLMOR_LOMIRI "Bridge_by_Sander_Klootwijk.jpg", PELLMOR_DEVICES "media-floppy.png", 0.15, 0.8, 0.3, P::secondTuning},
        // Second tuning part, no subject.
        {"AbstractGulp", K::noSubject, PELLMOR_ABSTRACT "Gulp.png", nullptr, 0, 0, 0, P::secondTuning},
        {"AbstractSpring", K::noSubject, PELLMOR_ABSTRACT "Spring.png", nullptr, 0, 0, 0, P::secondTuning},
        {"AbstractWaves", K::noSubject, PELLMOR_ABSTRACT "Waves.png", nullptr, 0, 0, 0, P::secondTuning},
        {"StripesLight", K::noSubject, PELLMOR_DESKTOP "MATE-Stripes-Light.png", nullptr, 0, 0, 0, P::secondTuning},
        {"TextureBlinds", K::noSubject, PELLMOR_NATURE "Blinds.jpg", nullptr, 0, 0, 0, P::secondTuning},
        {"TextureDune", K::noSubject, PELLMOR_NATURE "Dune.jpg", nullptr, 0, 0, 0, P::secondTuning},
        // Second tuning part, filling the frame.
        {"FillingScannerOnMountain", K::frameFilling, PELLMOR_LOMIRI "aitzgorri_by_Aitzol_Berasategi.jpg", PELLMOR_DEVICES "scanner.png", 1.25, 0.5, 0.5, P::secondTuning},
        {"FillingDisplayOnDune", K::frameFilling, PELLMOR_NATURE "Dune.jpg", PELLMOR_DEVICES "video-display.png", 1.3, 0.6, 0.4, P::secondTuning},
        // Held out, busy grounds.
        {"BoatsCamera20", K::busyGround, PELLMOR_PLASMA("EveningGlow"), PELLMOR_OXYGEN "devices/camera-photo.png", 0.20, 0.3, 0.7, P::heldOut},
        {"BoatsDictionary35", K::busyGround, PELLMOR_PLASMA("EveningGlow"), PELLMOR_OXYGEN "apps/accessories-dictionary.png", 0.35, 0.6, 0.4, P::heldOut},
        {"ForestLaptop25", K::busyGround, PELLMOR_PLASMA("Path"), PELLMOR_OXYGEN "devices/computer-laptop.png", 0.25, 0.7, 0.5, P::heldOut},
        {"ForestMouse15", K::busyGround, PELLMOR_PLASMA("Path"), PELLMOR_OXYGEN "devices/input-mouse.png", 0.15, 0.2, 0.4, P::heldOut},
        {"PlantsFeed30", K::busyGround, PELLMOR_PLASMA("OneStandsOut"), PELLMOR_OXYGEN "apps/akregator.png", 0.30, 0.5, 0.5, P::heldOut},
        {"PlantsClock15", K::busyGround, PELLMOR_PLASMA("OneStandsOut"), PELLMOR_OXYGEN "apps/clock.png", 0.15, 0.8, 0.6, P::heldOut},
        {"PlanksWallet25", K::busyGround, PELLMOR_PLASMA("BytheWater"), PELLMOR_OXYGEN "apps/kwalletmanager.png", 0.25, 0.4, 0.6, P::heldOut},
        {"PlanksMouse40", K::busyGround, PELLMOR_PLASMA("BytheWater"), PELLMOR_OXYGEN "devices/input-mouse.png", 0.40, 0.5, 0.5, P::heldOut},
        {"BarkLaptop20", K::busyGround, PELLMOR_LOMIRI "Kleiber_by_Lukas_Baubkus.jpg", PELLMOR_OXYGEN "devices/computer-laptop.png", 0.20, 0.6, 0.3, P::heldOut},
        {"BarkDictionary15", K::busyGround, PELLMOR_LOMIRI "Kleiber_by_Lukas_Baubkus.jpg", PELLMOR_OXYGEN "apps/accessories-dictionary.png", 0.15, 0.3, 0.6, P::heldOut},
        {"PierCamera35", K::busyGround, PELLMOR_PLASMA("ColdRipple"), PELLMOR_OXYGEN "devices/camera-photo.png", 0.35, 0.5, 0.4, P::heldOut},
        {"PierClock25", K::busyGround, PELLMOR_PLASMA("ColdRipple"), PELLMOR_OXYGEN "apps/clock.png", 0.25, 0.2, 0.3, P::heldOut},
        // Held out, no subject.
        {"AbstractGrey", K::noSubject, PELLMOR_PLASMA("Grey"), nullptr, 0, 0, 0, P::heldOut},
        {"AbstractCups", K::noSubject, PELLMOR_PLASMA("ColorfulCups"), nullptr, 0, 0, 0, P::heldOut},
        {"AbstractPastelHills", K::noSubject, "/usr/share/wallpapers/PastelHills/contents/images/3200x2000.jpg", nullptr, 0, 0, 0, P::heldOut},
        {"StripesPainted", K::noSubject, PELLMOR_LOMIRI "Painting-Colors_by__herobrine7gamer.jpg", nullptr, 0, 0, 0, P::heldOut},
        {"TexturePlants", K::noSubject, PELLMOR_PLASMA("OneStandsOut"), nullptr, 0, 0, 0, P::heldOut},
        {"SceneForest", K::noSubject, PELLMOR_PLASMA("Path"), nullptr, 0, 0, 0, P::heldOut},
        // Held out, filling the frame.
        {"FillingLaptopOnBoats", K::frameFilling, PELLMOR_PLASMA("EveningGlow"), PELLMOR_OXYGEN "devices/computer-laptop.png", 1.25, 0.5, 0.5, P::heldOut},
        {"FillingWalletOnForest", K::frameFilling, PELLMOR_PLASMA("Path"), PELLMOR_OXYGEN "apps/kwalletmanager.png", 1.3, 0.4, 0.6, P::heldOut},
    };
    return specs;
}

#undef PELLMOR_NATURE
#undef PELLMOR_ABSTRACT
#undef PELLMOR_DESKTOP
#undef PELLMOR_LOMIRI
#undef PELLMOR_DEVICES
#undef PELLMOR_PLACES
#undef PELLMOR_PLASMA
#undef PELLMOR_OXYGEN

// The files a composite needs that are missing (empty when all are there).
inline std::vector<std::string> missingCompositeFiles(const CompositeSpec& spec) {
    std::vector<std::string> missing;
    if (!std::filesystem::exists(spec.ground)) missing.push_back(spec.ground);
    if (spec.cutOut && !std::filesystem::exists(spec.cutOut)) missing.push_back(spec.cutOut);
    return missing;
}

// The composite of `spec` at width × height; nothing when a file is missing or unreadable.
inline std::optional<Composite> makeComposite(const CompositeSpec& spec, int width, int height) {
    const ImageRef ground = ImageFile::load(spec.ground, 4 * std::max(width, height));
    if (!ground) return std::nullopt;
    // The ground scaled to cover the frame, its middle cut out.
    const double cover = std::max(double(width) / ground->width(), double(height) / ground->height());
    const int gw = std::max(width, int(std::ceil(ground->width() * cover))),
              gh = std::max(height, int(std::ceil(ground->height() * cover)));
    RasterOptions ro;
    ro.layout = PixelLayout::RGBAPremultipliedLast;
    ro.fillWhiteFirst = true;
    ro.interpolation = Interpolation::High;
    const auto groundBytes = rasterizePicture(*ground, gw, gh, ro);
    if (!groundBytes) return std::nullopt;
    const int gx0 = (gw - width) / 2, gy0 = (gh - height) / 2;
    std::vector<double> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* g = groundBytes->data() + (size_t(gy0 + y) * size_t(gw) + size_t(gx0 + x)) * 4;
            double* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
            p[0] = g[0], p[1] = g[1], p[2] = g[2];
        }
    MaskBytes truth(size_t(width) * size_t(height), 0);

    if (spec.cutOut) {
        const ImageRef cutOut = ImageFile::load(spec.cutOut);
        if (!cutOut) return std::nullopt;
        ro.fillWhiteFirst = false;
        // The share of the cut-out's square that its outline holds, for its size.
        const auto own = rasterizePicture(*cutOut, cutOut->width(), cutOut->height(), ro);
        if (!own) return std::nullopt;
        size_t opaque = 0;
        for (size_t i = 3; i < own->size(); i += 4) opaque += (*own)[i] >= 128;
        const double filled = double(opaque) / (double(cutOut->width()) * cutOut->height());
        if (filled <= 0) return std::nullopt;
        int side = spec.kind == CompositeKind::frameFilling
                       ? int(spec.share * height)
                       : int(std::sqrt(spec.share * width * height / filled));
        if (spec.kind == CompositeKind::busyGround) side = std::min({side, width - 4, height - 4});
        const auto icon = rasterizePicture(*cutOut, side, side, ro);
        if (!icon) return std::nullopt;
        const int x0 = int(spec.atX * (width - side)), y0 = int(spec.atY * (height - side));
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int X = x0 + x, Y = y0 + y;
                if (X < 0 || Y < 0 || X >= width || Y >= height) continue;
                const uint8_t* c = icon->data() + (size_t(y) * size_t(side) + size_t(x)) * 4;
                const size_t i = size_t(Y) * size_t(width) + size_t(X);
                const double a = c[3] / 255.0;
                double* p = &rgb[i * 3];
                for (int k = 0; k < 3; ++k) p[k] = c[k] + (1 - a) * p[k];
                if (c[3] >= 128) truth[i] = 255;
            }
    }

    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < truth.size(); ++i) {
        px[i * 4 + 0] = uint8_t(std::clamp(std::lround(rgb[i * 3 + 2]), 0l, 255l));
        px[i * 4 + 1] = uint8_t(std::clamp(std::lround(rgb[i * 3 + 1]), 0l, 255l));
        px[i * 4 + 2] = uint8_t(std::clamp(std::lround(rgb[i * 3 + 0]), 0l, 255l));
        px[i * 4 + 3] = 255;
    }
    return Composite{Image::make(width, height, PixelLayout::BGRAPremultipliedFirst, std::move(px)), std::move(truth)};
}

// Intersection over union of two masks (nonzero = kept); 1 when both keep nothing.
inline double maskIoU(const MaskBytes& a, const MaskBytes& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either == 0 ? 1.0 : double(both) / double(either);
}

}  // namespace stencil::composites
