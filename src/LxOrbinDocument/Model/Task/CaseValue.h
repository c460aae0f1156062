#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

// The base of the model's value enumerations: `Self` stands for one case of `Case`, whose raw
// values run from 0 through `last`, and is compared and hashed by case. `Self` names the cases
// as its own with `using enum`, and its std::hash derives from `Hash`.
template <class Self, class Case, Case last>
class CaseValue {
public:
    constexpr CaseValue(Case value) : value_(value) {}

    // The case with that raw value; none for any number outside 0 through `last`.
    static constexpr std::optional<Self> fromRawValue(std::int64_t rawValue) {
        if (rawValue < 0 || rawValue > static_cast<std::int64_t>(last)) {
            return std::nullopt;
        }
        return Self(static_cast<Case>(rawValue));
    }

    constexpr std::int64_t rawValue() const { return static_cast<std::int64_t>(value_); }
    constexpr Case value() const { return value_; }

    constexpr bool operator==(const CaseValue&) const = default;

    struct Hash {
        std::size_t operator()(Self value) const noexcept {
            return std::hash<std::int64_t>{}(value.rawValue());
        }
    };

private:
    Case value_;
};
