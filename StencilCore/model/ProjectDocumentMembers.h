#pragma once

#include <string>
#include <vector>

namespace stencil {

// The top-level keys of a project document, in the order written: the decoder keeps these members and
// skips every other while parsing.
const std::vector<std::string>& projectDocumentMemberNames();

} // namespace stencil
