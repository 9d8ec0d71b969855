#include "kit/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QDir>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtDebug>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "kit/LanguageService.h"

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

// Reading follows QSettings' INI reader, so a file it wrote (sections, lists, comments, its escapes) reads
// the same: a line ends at a line break or a ';' outside quotes, "[General]" is the root section, any other
// section puts "name/" before its keys, and a ',' outside quotes makes a list.
constexpr unsigned char iniSpace = 1, iniSpecial = 2;

unsigned char iniCharTraits(char ch)
{
    switch (ch) {
    case '\t':
    case ' ': return iniSpace;
    case '\n':
    case '\r': return iniSpace | iniSpecial;
    case '"':
    case ';':
    case '=':
    case '\\': return iniSpecial;
    default: return 0;
    }
}

// The next line of `data` from `pos` on (comment lines skipped); false at the end. `equals` is the position
// of the line's first '=' outside quotes, -1 without one.
bool readIniLine(QByteArrayView data, qsizetype& pos, qsizetype& lineStart, qsizetype& lineLength, qsizetype& equals)
{
    const qsizetype size = data.size();
    bool inQuotes = false;
    equals = -1;
    lineStart = pos;
    while (lineStart < size && (iniCharTraits(data[lineStart]) & iniSpace)) ++lineStart;
    qsizetype i = lineStart;
    while (i < size) {
        const char ch = data[i++];
        if (!(iniCharTraits(ch) & iniSpecial)) continue;
        if (ch == '=') {
            if (!inQuotes && equals == -1) equals = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char escaped = data[i++];
                if (i < size && ((escaped == '\n' && data[i] == '\r') || (escaped == '\r' && data[i] == '\n'))) ++i;
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else if (i == lineStart + 1) {  // ';' opening a comment line
            while (i < size && data[i] != '\n' && data[i] != '\r') ++i;
            while (i < size && (iniCharTraits(data[i]) & iniSpace)) ++i;
            lineStart = i;
        } else if (!inQuotes) {  // ';' ending the line
            --i;
            break;
        }
    }
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

// A key or section name: "\\" is "/", %XX and %UXXXX are characters, the rest is UTF-8.
QString iniUnescapedKey(QByteArrayView key)
{
    const QString decoded = QString::fromUtf8(key);
    QString result;
    qsizetype i = 0;
    while (i < decoded.size()) {
        const QChar ch = decoded[i];
        if (ch == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (ch != u'%' || i == decoded.size() - 1) {
            result += ch;
            ++i;
            continue;
        }
        const qsizetype first = decoded[i + 1] == u'U' ? i + 2 : i + 1;
        const qsizetype digits = decoded[i + 1] == u'U' ? 4 : 2;
        bool ok = false;
        const ushort code =
            first + digits <= decoded.size() ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// A value: quotes keep spaces and commas, a backslash escapes (C escapes, \x hex and octal of any length,
// a line break), unquoted spaces at either end go. True when a ',' outside quotes made it a list (then in
// `list`, else in `text`).
bool iniUnescapedValue(QByteArrayView raw, QString& text, QStringList& list)
{
    static constexpr char escapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                          {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    QStringDecoder fromUtf8(QStringDecoder::Utf8);
    const qsizetype size = raw.size();
    bool isList = false, inQuotes = false, quoted = false, cutShort = false;
    qsizetype i = 0;
    const auto skipSpaces = [&] {
        while (i < size && (raw[i] == ' ' || raw[i] == '\t')) ++i;
    };
    const auto digitValue = [](char ch, int base) {
        if (ch >= '0' && ch <= '9' && ch - '0' < base) return ch - '0';
        if (base == 16 && ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (base == 16 && ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    skipSpaces();
    // Unquoted spaces after this length are cut at the end of a value.
    qsizetype chopLimit = 0;
    const auto chopSpaces = [&] {
        if (quoted) return;
        while (text.size() > chopLimit && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
    };
    while (i < size && !cutShort) {
        const char ch = raw[i];
        if (ch == '\\') {
            if (++i >= size) {
                cutShort = true;
                break;
            }
            const char code = raw[i++];
            const auto* plain =
                std::find_if(std::begin(escapes), std::end(escapes), [code](const char* e) { return e[0] == code; });
            if (plain != std::end(escapes)) {
                text += QLatin1Char((*plain)[1]);
            } else if (code == 'x' || digitValue(code, 8) >= 0) {
                const int base = code == 'x' ? 16 : 8;
                char16_t value = code == 'x' ? 0 : char16_t(digitValue(code, 8));
                if (code == 'x' && i >= size) {
                    cutShort = true;
                    break;
                }
                // "\x" without a hex digit after it stands for nothing.
                if (code != 'x' || digitValue(raw[i], 16) >= 0) {
                    for (; i < size && digitValue(raw[i], base) >= 0; ++i)
                        value = char16_t(value * base + digitValue(raw[i], base));
                    text += QChar(value);
                    cutShort = i >= size;
                }
            } else if (code == '\n' || code == '\r') {
                if (i < size && (raw[i] == '\n' || raw[i] == '\r') && raw[i] != code) ++i;
            }
            chopLimit = text.size();
        } else if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipSpaces();
                chopLimit = text.size();
            }
        } else if (ch == ',' && !inQuotes) {
            chopSpaces();
            isList = true;
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipSpaces();
            chopLimit = 0;
        } else {
            qsizetype end = i + 1;
            while (end < size && raw[end] != '\\' && raw[end] != '"' && raw[end] != ',') ++end;
            text += fromUtf8(raw.sliced(i, end - i));
            i = end;
        }
    }
    if (!cutShort) chopSpaces();
    if (isList) list.append(text);
    return isList;
}

using StoredValue = std::variant<QJsonValue, QByteArray>;

// A stored text as QSettings reads it: "@ByteArray(...)" holds bytes, "@String(...)" a text, "@@" starts a
// text with "@". Other "@" forms (geometry, Qt's data streams) were not written by us and stay text.
std::variant<QString, QByteArray> iniTypedText(const QString& text)
{
    if (text.startsWith(u'@')) {
        if (text.endsWith(u')')) {
            if (text.startsWith(QLatin1String("@ByteArray(")))
                return QStringView(text).sliced(11).chopped(1).toLatin1();
            if (text.startsWith(QLatin1String("@String("))) return text.sliced(8).chopped(1);
        }
        if (text.startsWith(QLatin1String("@@"))) return text.sliced(1);
    }
    return text;
}

StoredValue storedValue(const QString& text)
{
    auto typed = iniTypedText(text);
    if (auto* bytesValue = std::get_if<QByteArray>(&typed)) return std::move(*bytesValue);
    const QString& plain = std::get<QString>(typed);
    if (auto parsed = parseJsonText(plain)) return *parsed;
    // Written by something else: kept as the text it is rather than dropped.
    return QJsonValue(plain);
}

// A list (never written by us) is kept as an array of its texts.
StoredValue storedList(const QStringList& items)
{
    QJsonArray array;
    for (const QString& item : items) {
        auto typed = iniTypedText(item);
        if (auto* bytesValue = std::get_if<QByteArray>(&typed)) array.append(QString::fromLatin1(*bytesValue));
        else array.append(std::get<QString>(typed));
    }
    return QJsonValue(array);
}

QHash<QString, StoredValue> parsedIni(QByteArrayView data)
{
    QHash<QString, StoredValue> values;
    if (data.startsWith("\xef\xbb\xbf")) data = data.sliced(3);
    QString section;  // empty, or the section's name and "/"
    qsizetype pos = 0, lineStart = 0, lineLength = 0, equals = -1;
    while (readIniLine(data, pos, lineStart, lineLength, equals)) {
        const QByteArrayView line = data.sliced(lineStart, lineLength);
        if (line[0] == '[') {
            const qsizetype close = line.indexOf(']');
            const QByteArrayView name = (close == -1 ? line.sliced(1) : line.sliced(1, close - 1)).trimmed();
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.sliced(1)) + u'/';
            else
                section = iniUnescapedKey(name) + u'/';
            continue;
        }
        if (equals == -1) continue;  // a broken line
        const QByteArrayView key = line.first(equals - lineStart).trimmed();
        if (key.isEmpty()) continue;
        QString text;
        QStringList list;
        const bool isList = iniUnescapedValue(line.sliced(equals - lineStart + 1), text, list);
        values.insert(section + iniUnescapedKey(key), isList ? storedList(list) : storedValue(text));
    }
    return values;
}

// The settings file's values; none when there is no file yet. Nothing when it cannot be read (`error` says
// why, `reason` for the user, a German template of the file's name): a write then keeps the file rather
// than replace what it could not see.
std::optional<QHash<QString, StoredValue>> readSettingsFile(const QString& path, std::string* error,
                                                            const char** reason)
{
    // Far more than any user's palettes, profiles and templates take.
    constexpr size_t maxSettingsBytes = size_t(64) << 20;
    const std::string file = QFile::encodeName(path).toStdString();
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0 && errno == ENOENT) return QHash<QString, StoredValue>{};
    stencil::ImageFile::ReadFailure failure{};
    const auto bytes = stencil::ImageFile::readFile(file, maxSettingsBytes, &failure);
    if (!bytes) {
        *error = "cannot read " + file;
        *reason = LOC_NOOP("Die Datei „%@“ lässt sich nicht lesen.");
        if (failure == stencil::ImageFile::ReadFailure::tooLarge) {
            *error += " (larger than 64 MiB)";
            *reason = LOC_NOOP("Die Datei „%@“ ist größer als 64 MiB.");
        }
        if (failure == stencil::ImageFile::ReadFailure::notRegularFile) {
            *error += " (not a regular file)";
            *reason = LOC_NOOP("„%@“ ist keine gewöhnliche Datei.");
        }
        return std::nullopt;
    }
    return parsedIni(QByteArrayView(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
}

// The file's text for `values`, keys sorted.
QByteArray iniText(const QHash<QString, StoredValue>& values)
{
    QStringList keys = values.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray text = "[General]\n";
    for (const QString& key : keys) {
        if (key.isEmpty()) continue;
        const StoredValue& value = values.value(key);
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

// An exclusive flock on a hidden lock file beside the settings file, held while this object lives. A flock
// belongs to the open file, so two stores of one process exclude each other just as two windows do, and it
// goes with a process that dies. The lock file stays: removing it would race with a window that has just
// opened it.
class SettingsFileLock {
public:
    // Tries until `timeout` has passed (once with a timeout of 0).
    SettingsFileLock(const std::string& path, std::chrono::milliseconds timeout)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0600);
        if (fd_ < 0) {
            systemError_ = std::strerror(errno);
            error_ = "cannot open the lock file " + path + ": " + systemError_;
            return;
        }
        struct stat status {};
        if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
            systemError_ = "not a regular file";
            error_ = "the lock file " + path + " is not a regular file";
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK && errno != EINTR) {
                systemError_ = std::strerror(errno);
                error_ = "cannot lock " + path + ": " + systemError_;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                taken_ = true;
                error_ = "another window kept " + path + " locked for over " + std::to_string(timeout.count()) + " ms";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~SettingsFileLock()
    {
        if (fd_ >= 0) ::close(fd_);  // and the lock with it
    }
    SettingsFileLock(const SettingsFileLock&) = delete;
    SettingsFileLock& operator=(const SettingsFileLock&) = delete;

    // Why the lock was not taken; empty while it is held.
    const std::string& error() const { return error_; }
    // The system's reason when the lock file could not be used.
    const std::string& systemError() const { return systemError_; }
    // Whether another process holds the lock.
    bool taken() const { return taken_; }

private:
    int fd_ = -1;
    std::string error_;
    std::string systemError_;
    bool taken_ = false;
};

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

QString Preferences::defaultFileName()
{
    // Where QSettings keeps an INI file of the user's scope (QStandardPaths, so its test mode counts too).
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) folder = QDir::homePath() + QStringLiteral("/.config");
    const QString organisation = QCoreApplication::organizationName().isEmpty()
                                     ? QStringLiteral("Unknown Organization")
                                     : QCoreApplication::organizationName();
    return folder + u'/' + organisation + u'/' + QCoreApplication::applicationName() + QStringLiteral(".ini");
}

Preferences::Preferences(QObject* parent) : Preferences(defaultFileName(), parent) {}

Preferences::Preferences(const QString& iniFilePath, QObject* parent) : QObject(parent), filePath_(iniFilePath)
{
    writeTimer_.setSingleShot(true);
    writeTimer_.setInterval(writeDelayMs);
    connect(&writeTimer_, &QTimer::timeout, this, [this] { write(true, std::chrono::milliseconds(0)); });
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, [this] { write(true, std::chrono::milliseconds(0)); });
    loadAll();
    // A write brings several changes of the folder (temporary file, rename); one read follows them.
    reloadTimer_.setSingleShot(true);
    reloadTimer_.setInterval(50);
    connect(&reloadTimer_, &QTimer::timeout, this, &Preferences::reload);
    const QString folder = QFileInfo(filePath_).absolutePath();
    if (QFileInfo(folder).isDir() && !folderWatcher_.addPath(folder))
        qWarning().noquote() << "Preferences: changes by other windows are seen only with this window's next write:"
                             << folder << "cannot be watched";
    connect(&folderWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { reloadTimer_.start(); });
}

Preferences::~Preferences()
{
    write(false, failingSince_ ? std::chrono::milliseconds(0) : quitLockWait);
}

void Preferences::loadAll()
{
    std::string error;
    const char* reason = nullptr;
    auto stored = readSettingsFile(filePath_, &error, &reason);
    // Nothing is lost by starting empty: a write reads the file again and keeps what it holds (or, while it
    // stays unreadable, leaves it alone).
    if (!stored) {
        qWarning().noquote() << "Preferences not read:" << QString::fromStdString(error);
        problem_ = Problem{LOC_NOOP("Die Einstellungen wurden nicht gelesen: %@"), reason, {filePath_}};
    }
    std::lock_guard guard(lock_);
    values_ = stored ? std::move(*stored) : QHash<QString, Entry>();
}

std::optional<Preferences::Entry> Preferences::entry(const QString& key) const
{
    std::lock_guard guard(lock_);
    const auto it = values_.constFind(key);
    if (it == values_.constEnd()) return std::nullopt;
    return *it;
}

void Preferences::store(const QString& key, std::optional<Entry> value)
{
    {
        std::lock_guard guard(lock_);
        if (value) values_.insert(key, *value);
        else values_.remove(key);
        pending_.insert(key, std::move(value));
    }
    scheduleWrite();
    emit changed(key);
}

void Preferences::scheduleWrite()
{
    // Changes made in one go (a whole palette list, a slider dragged) reach the disk as one write; each
    // write is flushed to the disk, which is too slow to do for every step of a drag.
    if (!writeTimer_.isActive()) writeTimer_.start();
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
    store(key, std::nullopt);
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

bool Preferences::updateData(const std::string& key, const DataChange& change)
{
    return write(true, std::chrono::milliseconds(0), QString::fromStdString(key), &change);
}

void Preferences::keepUpdating(const std::string& key, DataChange change)
{
    pendingUpdates_.insert(QString::fromStdString(key), std::move(change));
    if (!retryTimer_.isActive()) scheduleWrite();
}

bool Preferences::hasPendingChanges() const
{
    std::lock_guard guard(lock_);
    return !pending_.isEmpty() || !pendingUpdates_.isEmpty();
}

QString Preferences::problemText() const
{
    if (problem_.isEmpty()) return QString();
    const QStringList& args = problem_.args;
    const QString reason = args.size() >= 2 ? locf(problem_.reason, {args[0], args[1]})
                           : args.size() == 1 ? locf(problem_.reason, {args[0]})
                                              : loc(problem_.reason);
    return locf(problem_.context, {reason});
}

void Preferences::reload()
{
    std::string error;
    const char* reason = nullptr;
    auto onDisk = readSettingsFile(filePath_, &error, &reason);
    if (!onDisk) {
        qWarning().noquote() << "Preferences not read again:" << QString::fromStdString(error);
        return;
    }
    QStringList underneath;
    {
        std::lock_guard guard(lock_);
        for (auto it = pending_.cbegin(); it != pending_.cend(); ++it) {
            if (it.value()) onDisk->insert(it.key(), *it.value());
            else onDisk->remove(it.key());
        }
        for (auto it = onDisk->cbegin(); it != onDisk->cend(); ++it)
            if (!values_.contains(it.key()) || values_.value(it.key()) != it.value()) underneath.append(it.key());
        for (auto it = values_.cbegin(); it != values_.cend(); ++it)
            if (!onDisk->contains(it.key())) underneath.append(it.key());
        values_ = std::move(*onDisk);
    }
    for (const QString& key : std::as_const(underneath)) emit changed(key);
}

bool Preferences::sync()
{
    return write(true, lockTimeout_);
}

bool Preferences::syncBeforeQuit()
{
    return write(true, failingSince_ ? std::chrono::milliseconds(0) : quitLockWait);
}

bool Preferences::write(bool announce, std::chrono::milliseconds lockWait, const QString& key,
                        const DataChange* change)
{
    writeTimer_.stop();
    QHash<QString, std::optional<Entry>> own;
    QHash<QString, Entry> seen;
    {
        std::lock_guard guard(lock_);
        if (pending_.isEmpty() && pendingUpdates_.isEmpty() && !change) return true;
        own = pending_;
        seen = values_;
    }
    const auto attemptStart = std::chrono::steady_clock::now();
    const std::string file = QFile::encodeName(filePath_).toStdString();
    const QFileInfo info(filePath_);
    const std::string folder = QFile::encodeName(info.absolutePath()).toStdString();
    const char* notSaved = LOC_NOOP("Die Einstellungen konnten nicht gesichert werden: %@");
    Failure failure;
    QHash<QString, Entry> merged;
    QStringList updated;
    // The settings folder is the user's alone: a link there could hand the file to someone else.
    if (!stencil::ProjectPictureFiles::ensurePrivateFolder(folder)) {
        failure.log = "the folder " + folder + " is not a private folder of this user (a link, someone else's or no folder)";
        failure.problem = {notSaved,
                           LOC_NOOP("Der Ordner „%@“ ist kein privater Ordner des Benutzers (eine Verknüpfung, ein "
                                    "fremder Ordner oder kein Ordner)."),
                           {info.absolutePath()}};
    } else {
        // Held from the read to the rename, so no other window's write falls in between.
        const QString lockPath = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
        const SettingsFileLock fileLock(QFile::encodeName(lockPath).toStdString(), lockWait);
        failure.log = fileLock.error();
        failure.lockTaken = fileLock.taken();
        if (fileLock.taken()) {
            failure.problem = {notSaved,
                               LOC_NOOP("Ein anderes Fenster oder Programm hält die Sperrdatei „%@“ belegt. Die "
                                        "Einstellungen werden gesichert, sobald sie frei ist."),
                               {lockPath}};
        } else if (!failure.log.empty()) {
            failure.problem = {notSaved, LOC_NOOP("Die Sperrdatei „%@“ lässt sich nicht verwenden (%@)."),
                               {lockPath, QString::fromLocal8Bit(fileLock.systemError().c_str())}};
        }
        if (failure.log.empty()) {
            const char* reason = nullptr;
            if (auto onDisk = readSettingsFile(filePath_, &failure.log, &reason)) merged = std::move(*onDisk);
            else failure.problem = {notSaved, reason, {filePath_}};
        }
        if (failure.log.empty()) {
            for (auto it = own.cbegin(); it != own.cend(); ++it) {
                if (it.value()) merged.insert(it.key(), *it.value());
                else merged.remove(it.key());
            }
            const auto apply = [&merged, &own, &updated](const QString& changedKey, const DataChange& dataChange) {
                const auto current = merged.constFind(changedKey);
                const QByteArray* stored =
                    current == merged.constEnd() ? nullptr : std::get_if<QByteArray>(&current.value());
                const auto result = dataChange(
                    stored ? std::optional(std::vector<uint8_t>(stored->begin(), stored->end())) : std::nullopt);
                if (!result) return;
                const QByteArray bytesValue(reinterpret_cast<const char*>(result->data()), qsizetype(result->size()));
                merged.insert(changedKey, bytesValue);
                own.insert(changedKey, bytesValue);
                updated.append(changedKey);
            };
            // Changes of earlier writes that failed first, then the one asked for now, which holds them.
            for (auto it = pendingUpdates_.cbegin(); it != pendingUpdates_.cend(); ++it) apply(it.key(), it.value());
            if (change) apply(key, *change);
            const QByteArray text = iniText(merged);
            std::string writeError;
            if (!stencil::AtomicFileWriter::write(file, std::string_view(text.constData(), size_t(text.size())),
                                                  &writeError, 0600)) {
                failure.log = writeError.empty() ? "cannot write " + file : writeError;
                failure.problem = {notSaved, LOC_NOOP("Die Datei „%@“ lässt sich nicht schreiben (%@)."),
                                   {filePath_, QString::fromStdString(writeError)}};
            }
        }
    }
    if (!failure.log.empty()) {
        writeFailed(failure, attemptStart);
        return false;
    }
    // Keys another window stored, changed or removed since this store last read the file.
    QStringList underneath;
    for (auto it = merged.cbegin(); it != merged.cend(); ++it)
        if (!own.contains(it.key()) && (!seen.contains(it.key()) || seen.value(it.key()) != it.value()))
            underneath.append(it.key());
    for (auto it = seen.cbegin(); it != seen.cend(); ++it)
        if (!own.contains(it.key()) && !merged.contains(it.key())) underneath.append(it.key());
    {
        std::lock_guard guard(lock_);
        values_ = std::move(merged);
        pending_.clear();
    }
    pendingUpdates_.clear();
    writeSucceeded();
    // The first write may have made the folder.
    if (folderWatcher_.directories().isEmpty()) folderWatcher_.addPath(info.absolutePath());
    // A key changed through its data is announced as well: its libraries take the stored list as their base.
    underneath += updated;
    if (announce)
        for (const QString& changedKey : std::as_const(underneath)) emit changed(changedKey);
    return true;
}

void Preferences::writeFailed(const Failure& failure, std::chrono::steady_clock::time_point attemptStart)
{
    writeError_ = QString::fromStdString(failure.log);
    const bool firstFailure = !failingSince_;
    if (firstFailure) {
        failingSince_ = attemptStart;
        qWarning().noquote() << "Preferences not saved, the previous file is kept (tried again later):" << writeError_;
    }
    // Another window's write takes a moment: only a lock held longer than that is worth a word.
    const bool tell = !failure.lockTaken || std::chrono::steady_clock::now() - *failingSince_ >= lockNoticeDelay_;
    if (tell && (problem_.isEmpty() || firstFailure)) {
        problem_ = failure.problem;
        emit problemChanged();
    }
    retryTimer_.start(failure.lockTaken ? lockRetryMs : failedRetryMs);
}

void Preferences::writeSucceeded()
{
    writeError_.clear();
    failingSince_.reset();
    retryTimer_.stop();
    if (problem_.isEmpty()) return;
    problem_ = Problem{};
    emit problemChanged();
}
