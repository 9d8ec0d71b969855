#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace stencil {

// Plain change notification for the main-thread libraries (palettes, material profiles,
// templates). Observers are told *before* a published property changes, with the property's
// name, so a UI wrapper can re-read it afterwards. Not thread-safe by design: the libraries
// live on the main thread.
class ObserverList {
public:
    using Callback = std::function<void(std::string_view property)>;
    using Token = std::uint64_t;

    // Registers a callback; returns a token for removeObserver. An empty callback is ignored
    // (token 0 is returned, which removes nothing).
    Token addObserver(Callback callback) {
        if (!callback) return 0;
        const Token token = ++lastToken_;
        entries_.emplace_back(token, std::move(callback));
        return token;
    }

    // Removes the callback of the token; unknown tokens are ignored.
    void removeObserver(Token token) {
        std::erase_if(entries_, [token](const auto& e) { return e.first == token; });
    }

    std::size_t observerCount() const { return entries_.size(); }

    // Calls every observer registered at the moment of the call, in registration order.
    // Observers may add or remove observers while being called.
    void notifyWillChange(std::string_view property) const {
        const auto snapshot = entries_;
        for (const auto& entry : snapshot) entry.second(property);
    }

private:
    std::vector<std::pair<Token, Callback>> entries_;
    Token lastToken_ = 0;
};

} // namespace stencil
