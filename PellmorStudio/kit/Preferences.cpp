#include "kit/Preferences.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace {

// QJsonDocument holds only arrays and objects, so a single value travels as the one element of an array.
QString jsonText(const QJsonValue& value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

std::optional<QJsonValue> parseJsonText(const QString& text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

bool isWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble()) return false;
    const double d = value.toDouble();
    return std::isfinite(d) && d == std::trunc(d);
}

}  // namespace

Preferences& Preferences::shared()
{
    static Preferences* instance = new Preferences(QCoreApplication::instance());
    return *instance;
}

Preferences::Preferences(QObject* parent)
    : QObject(parent),
      settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QCoreApplication::organizationName(),
                                            QCoreApplication::applicationName()))
{
    loadAll();
}

Preferences::Preferences(const QString& iniFilePath, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
    loadAll();
}

Preferences::~Preferences()
{
    settings_->sync();
}

void Preferences::loadAll()
{
    std::lock_guard guard(lock_);
    values_.clear();
    for (const QString& key : settings_->allKeys()) {
        const QVariant raw = settings_->value(key);
        if (raw.typeId() == QMetaType::QByteArray) {
            values_.insert(key, raw.toByteArray());
        } else if (auto parsed = parseJsonText(raw.toString())) {
            values_.insert(key, *parsed);
        } else {
            // Written by something else: keep it as the text it is rather than dropping it.
            values_.insert(key, QJsonValue(raw.toString()));
        }
    }
}

std::optional<Preferences::Entry> Preferences::entry(const QString& key) const
{
    std::lock_guard guard(lock_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

void Preferences::store(const QString& key, Entry value)
{
    if (const auto* bytesValue = std::get_if<QByteArray>(&value)) settings_->setValue(key, *bytesValue);
    else settings_->setValue(key, jsonText(std::get<QJsonValue>(value)));
    {
        std::lock_guard guard(lock_);
        values_.insert(key, std::move(value));
    }
    emit changed(key);
}

QJsonValue Preferences::value(const QString& key) const
{
    const auto stored = entry(key);
    if (!stored) return QJsonValue(QJsonValue::Undefined);
    if (const auto* json = std::get_if<QJsonValue>(&*stored)) return *json;
    return QJsonValue(QJsonValue::Undefined);
}

void Preferences::setValue(const QString& key, const QJsonValue& value)
{
    if (value.isUndefined()) {
        remove(key);
        return;
    }
    store(key, value);
}

std::optional<QByteArray> Preferences::bytes(const QString& key) const
{
    const auto stored = entry(key);
    if (!stored) return std::nullopt;
    if (const auto* bytesValue = std::get_if<QByteArray>(&*stored)) return *bytesValue;
    return std::nullopt;
}

void Preferences::setBytes(const QString& key, const QByteArray& value)
{
    store(key, value);
}

bool Preferences::containsKey(const QString& key) const
{
    std::lock_guard guard(lock_);
    return values_.contains(key);
}

void Preferences::remove(const QString& key)
{
    settings_->remove(key);
    {
        std::lock_guard guard(lock_);
        values_.remove(key);
    }
    emit changed(key);
}

bool Preferences::boolValue(const QString& key, bool fallback) const
{
    const QJsonValue v = value(key);
    if (v.isBool()) return v.toBool();
    if (isWholeNumber(v)) return v.toInteger() != 0;
    return fallback;
}

int64_t Preferences::integerValue(const QString& key, int64_t fallback) const
{
    const QJsonValue v = value(key);
    if (v.isBool()) return v.toBool() ? 1 : 0;
    if (isWholeNumber(v)) return v.toInteger(fallback);
    return fallback;
}

double Preferences::doubleValue(const QString& key, double fallback) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

QString Preferences::stringValue(const QString& key, const QString& fallback) const
{
    const QJsonValue v = value(key);
    return v.isString() ? v.toString() : fallback;
}

std::optional<std::vector<uint8_t>> Preferences::data(const std::string& key) const
{
    const auto stored = bytes(QString::fromStdString(key));
    if (!stored) return std::nullopt;
    return std::vector<uint8_t>(stored->begin(), stored->end());
}

int64_t Preferences::integer(const std::string& key) const
{
    return integerValue(QString::fromStdString(key), 0);
}

bool Preferences::boolean(const std::string& key) const
{
    return boolValue(QString::fromStdString(key), false);
}

bool Preferences::contains(const std::string& key) const
{
    return containsKey(QString::fromStdString(key));
}

void Preferences::setData(const std::string& key, const std::vector<uint8_t>& value)
{
    setBytes(QString::fromStdString(key),
             QByteArray(reinterpret_cast<const char*>(value.data()), qsizetype(value.size())));
}

void Preferences::setInteger(const std::string& key, int64_t value)
{
    setValue(QString::fromStdString(key), QJsonValue(qint64(value)));
}

void Preferences::setBoolean(const std::string& key, bool value)
{
    setValue(QString::fromStdString(key), QJsonValue(value));
}

void Preferences::sync()
{
    settings_->sync();
}
