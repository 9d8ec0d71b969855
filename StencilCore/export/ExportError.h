#pragma once
// The one error type of the file exports.

#include <stdexcept>

namespace stencil::StencilExporter {

/// Thrown when an export cannot be written; `what()` names the cause. Nothing is left behind then.
class ExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace stencil::StencilExporter
