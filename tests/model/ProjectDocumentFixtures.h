#pragma once
// The smallest project document the decoder accepts, and that document with further members: the
// project-file tests build every case on it.

#include <string>

namespace projectfixtures {

inline const std::string requiredOnly =
    R"({"version":2,"baseName":"Katze","kLayers":4,"bridgeWidth":5,"splitMode":true,"isBleachMode":false,)"
    R"("isAdhesive":false,"rdpEpsilon":3,"motifWidthMM":200,"manualBridgesPerLayer":{}})";

// The required-only document with `extra` members appended inside the object.
inline std::string withMembers(const std::string& extra) {
    std::string s = requiredOnly;
    s.insert(s.size() - 1, "," + extra);
    return s;
}

}  // namespace projectfixtures
