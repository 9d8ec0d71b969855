#include "kit/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QtDebug>
#include <algorithm>
#include <cmath>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/model/ProjectPictureFiles.h"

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

// The INI file is written the way QSettings reads it back: every key in the section [General] ("/" as
// "\\", other characters outside a safe set as %XX or %UXXXX), every value one quoted string with
// backslash escapes, bytes as "@ByteArray(...)".
QByteArray iniKey(const QString& key)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const QChar qc : key) {
        const char16_t ch = qc.unicode();
        if (ch == '/') {
            out += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' ||
                   ch == '-' || ch == '.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch / 16];
            out += hex[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4) out += hex[(ch >> shift) & 0xF];
        }
    }
    return out;
}

QByteArray iniValue(const QString& text)
{
    const auto isHex = [](char16_t ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    };
    QByteArray out = "\"";
    // A "\x" escape takes every hex digit after it, so a digit right after one is escaped as well.
    bool afterHexEscape = false;
    for (const QChar qc : text) {
        const char16_t ch = qc.unicode();
        const bool hexEscape = ch < 0x20 || ch >= 0x7F || (afterHexEscape && isHex(ch));
        if (ch == '"') out += "\\\"";
        else if (ch == '\\') out += "\\\\";
        else if (hexEscape) out += "\\x" + QByteArray::number(ch, 16);
        else out += char(ch);
        afterHexEscape = hexEscape;
    }
    out += '"';
    return out;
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
    : Preferences(QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                            QCoreApplication::applicationName())
                      .fileName(),
                  parent)
{
}

Preferences::Preferences(const QString& iniFilePath, QObject* parent) : QObject(parent), filePath_(iniFilePath)
{
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(writeDelayMs);
    connect(&writeTimer_, &QTimer::timeout, this, [this] {
        if (dirty_) sync();
    });
    loadAll();
}

Preferences::~Preferences()
{
    if (dirty_) sync();
}

void Preferences::loadAll()
{
    // QSettings only reads here; it is never handed a value, so it never writes the file itself.
    const QSettings settings(filePath_, QSettings::IniFormat);
    std::lock_guard guard(lock_);
    values_.clear();
    for (const QString& key : settings.allKeys()) {
        const QVariant raw = settings.value(key);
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
    {
        std::lock_guard guard(lock_);
        values_.insert(key, std::move(value));
    }
    scheduleWrite();
    emit changed(key);
}

void Preferences::scheduleWrite()
{
    dirty_ = true;
    // Changes made in one go (a whole palette list, a slider dragged) reach the disk as one write; each
    // write is flushed to the disk, which is too slow to do for every step of a drag.
    if (!writeTimer_.isActive()) writeTimer_.start();
}

QByteArray Preferences::iniText() const
{
    std::lock_guard guard(lock_);
    QStringList keys = values_.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray text = "[General]\n";
    for (const QString& key : keys) {
        if (key.isEmpty()) continue;
        const Entry& value = values_.value(key);
        QString stored;
        if (const auto* bytesValue = std::get_if<QByteArray>(&value))
            stored = QStringLiteral("@ByteArray(") + QString::fromLatin1(*bytesValue) + QLatin1Char(')');
        else
            stored = jsonText(std::get<QJsonValue>(value));
        // A text that starts with "@" would read as a typed value.
        if (std::holds_alternative<QJsonValue>(value) && stored.startsWith(QLatin1Char('@'))) stored.prepend('@');
        text += iniKey(key) + '=' + iniValue(stored) + '\n';
    }
    return text;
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
    {
        std::lock_guard guard(lock_);
        values_.remove(key);
    }
    scheduleWrite();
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

bool Preferences::sync()
{
    if (!dirty_) return true;
    const QByteArray text = iniText();
    const std::string file = QFile::encodeName(filePath_).toStdString();
    const std::string folder = QFile::encodeName(QFileInfo(filePath_).absolutePath()).toStdString();
    std::string error;
    // The settings folder is the user's alone: a link there could hand the file to someone else.
    if (!stencil::ProjectPictureFiles::ensurePrivateFolder(folder))
        error = "the folder " + folder + " is not a private folder of this user (a link, someone else's or no folder)";
    else if (!stencil::AtomicFileWriter::write(file, std::string_view(text.constData(), size_t(text.size())), &error,
                                               0600) &&
             error.empty())
        error = "cannot write " + file;
    if (!error.empty()) {
        writeError_ = QString::fromStdString(error);
        qWarning().noquote() << "Preferences not saved, the previous file is kept:" << writeError_;
        return false;
    }
    dirty_ = false;
    writeError_.clear();
    return true;
}
