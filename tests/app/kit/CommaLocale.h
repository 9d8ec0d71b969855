#pragma once
// Runs a test with the C library's number format switched to a German one (decimal comma), as Qt leaves it
// when LC_ALL comes from a German environment, and with QLocale's default set to German.

#include <QLocale>
#include <clocale>
#include <string>

class CommaLocale {
public:
    CommaLocale()
    {
        if (const char* current = std::setlocale(LC_ALL, nullptr)) previousC_ = current;
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "C.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) && std::string(name).rfind("de", 0) == 0) {
                active_ = true;
                break;
            }
        }
        previousQt_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, previousC_.c_str());
        QLocale::setDefault(previousQt_);
    }
    // Whether the C library really uses a German number format now (the locale may not be installed).
    bool cLibraryUsesComma() const { return active_; }

private:
    std::string previousC_ = "C";
    QLocale previousQt_;
    bool active_ = false;
};
