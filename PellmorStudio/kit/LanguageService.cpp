#include "kit/LanguageService.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <algorithm>
#include <QLocale>
#include <QTranslator>
#include <map>
#include <memory>
#include <mutex>

#include "StencilCore/model/PaletteManager.h"
#include "kit/Preferences.h"

namespace {

// The one context every table entry lives in.
constexpr const char* tableContext = "Pellmor";

struct BundleCache {
    std::mutex lock;
    // nullptr stands for "no table for this code": remembered so the search runs once per code.
    std::map<QString, std::unique_ptr<QTranslator>> bundles;
    int loads = 0;
};

BundleCache& bundleCache()
{
    static BundleCache* cache = new BundleCache;
    return *cache;
}

}  // namespace

QString defaultAppLanguage(const QStringList& preferredLanguages)
{
    const QString first = preferredLanguages.isEmpty() ? QStringLiteral("de") : preferredLanguages.first();
    return first.startsWith(QLatin1String("de"), Qt::CaseSensitive) ? QStringLiteral("de") : QStringLiteral("en");
}

QString defaultAppLanguage()
{
    return defaultAppLanguage(QLocale::system().uiLanguages());
}

QString appLanguage()
{
    const QJsonValue stored = Preferences::shared().value(QString::fromLatin1(appLanguageKey));
    return stored.isString() ? stored.toString() : defaultAppLanguage();
}

const QTranslator* languageBundle(const QString& code)
{
    BundleCache& cache = bundleCache();
    std::lock_guard guard(cache.lock);
    const auto found = cache.bundles.find(code);
    if (found != cache.bundles.end()) return found->second.get();
    ++cache.loads;
    std::unique_ptr<QTranslator> bundle;
    // Only plain codes name a table; anything else (a path, a wildcard) finds none.
    const bool plainCode = !code.isEmpty() && code.size() <= 16 &&
                           std::all_of(code.begin(), code.end(), [](QChar c) {
                               return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-');
                           });
    const QString path = QStringLiteral(":/i18n/pellmor_%1.qm").arg(code);
    if (plainCode && QFile::exists(path)) {
        bundle = std::make_unique<QTranslator>();
        if (!bundle->load(path)) bundle.reset();
    }
    const QTranslator* result = bundle.get();
    cache.bundles.emplace(code, std::move(bundle));
    return result;
}

int languageBundleLoadCount()
{
    BundleCache& cache = bundleCache();
    std::lock_guard guard(cache.lock);
    return cache.loads;
}

const QTranslator* appLanguageBundle()
{
    return languageBundle(appLanguage());
}

QString appLanguageLocalizer(const QString& german)
{
    const QTranslator* bundle = appLanguageBundle();
    if (!bundle) return german;
    const QString translated = bundle->translate(tableContext, german.toUtf8().constData());
    return translated.isEmpty() ? german : translated;
}

void installEngineNameLocalizer()
{
    // The store belongs to the GUI thread: make it there before any worker looks a text up.
    Preferences::shared();
    stencil::PaletteManager::nameLocalizer() = [](const std::string& german) {
        return appLanguageLocalizer(QString::fromStdString(german)).toStdString();
    };
}

QtTextLanguage::QtTextLanguage(QObject* parent) : QObject(parent)
{
    auto german = std::make_unique<QTranslator>();
    if (german->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        german_ = std::move(german);
    connect(&Preferences::shared(), &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appLanguageKey)) follow();
    });
    follow();
}

QtTextLanguage::~QtTextLanguage()
{
    if (installed_) QCoreApplication::removeTranslator(german_.get());
}

void QtTextLanguage::follow()
{
    // Only German has a table of ours besides English; any other code shows German texts, so Qt's go along.
    const bool wanted = german_ && appLanguage() != QLatin1String("en");
    if (wanted == installed_) return;
    if (wanted)
        installed_ = QCoreApplication::installTranslator(german_.get());
    else
        installed_ = !QCoreApplication::removeTranslator(german_.get());
}
