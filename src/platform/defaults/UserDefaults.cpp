/*
 * Keeps a key-to-value store in memory behind `mutex_` and mirrors it to a JSON file. The file is
 * read once at construction, and each set or removal rewrites the whole file while still holding
 * the lock. Each value is written as a one-key object tagged with its kind (`StoredObject`), and
 * the file is an object of those (`StoredObjects`). The typed getters read the raw object and
 * convert between integer, double and bool only when the conversion is exact. A file that fails to
 * load turns saving off for that instance, so later changes stay in memory.
 */
#include "platform/defaults/UserDefaults.h"

#include <cmath>
#include <limits>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/FailureReport.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/StandardFolders.h"
#include "platform/foundation/UnicodeText.h"
#include "platform/json/Value.h"
#include "platform/json/Writer.h"

namespace platform {
namespace {

// One stored value in the file: an object whose one key names the kind, so a double that
// happens to be whole reads back as a double and data as data.
struct StoredObject {
    UserDefaults::Object object;

    // Writes a single key named after the alternative held. Every alternative other than string,
    // integer, double and bool goes out as Base64 text under "data".
    void encode(json::Writer& writer) const {
        writer.encodeObject([this](json::ObjectWriter& entry) {
            std::visit(
                [&entry](const auto& value) {
                    using T = std::decay_t<decltype(value)>;
                    if constexpr (std::is_same_v<T, std::string>) {
                        entry.encode("string", value);
                    } else if constexpr (std::is_same_v<T, std::int64_t>) {
                        entry.encode("integer", value);
                    } else if constexpr (std::is_same_v<T, double>) {
                        entry.encode("double", value);
                    } else if constexpr (std::is_same_v<T, bool>) {
                        entry.encode("bool", value);
                    } else {
                        entry.encode("data", base64Encode(value));
                    }
                },
                object);
        });
    }

    // Kinds are tried in a fixed order (string, integer, double, bool, then data), so an object
    // carrying several tags yields the first one found. Text under "data" that is not Base64 is
    // reported as corrupted data at that value's place in the file.
    static StoredObject decode(const json::Value& value) {
        const auto entry = value.object();
        if (entry.contains("string")) {
            return {entry.decode<std::string>("string")};
        }
        if (entry.contains("integer")) {
            return {entry.decode<std::int64_t>("integer")};
        }
        if (entry.contains("double")) {
            return {entry.decode<double>("double")};
        }
        if (entry.contains("bool")) {
            return {entry.decode<bool>("bool")};
        }
        const json::Value data = entry.value("data");
        auto bytes = base64Decode(data.decode<std::string>());
        if (!bytes) {
            data.dataCorrupted("The data is not Base64");
        }
        return {std::move(*bytes)};
    }
};

struct StoredObjects {
    std::map<std::string, UserDefaults::Object, std::less<>> objects;

    void encode(json::Writer& writer) const {
        writer.encodeObject([this](json::ObjectWriter& file) {
            for (const auto& [key, object] : objects) {
                file.encode(key, StoredObject{object});
            }
        });
    }

    // Every key of the top-level object becomes one entry. A single value that fails to decode
    // fails the whole file, and `load` then reports it.
    static StoredObjects decode(const json::Value& value) {
        const auto file = value.object();
        StoredObjects stored;
        for (const std::string& key : file.keys()) {
            stored.objects.emplace(key, file.decode<StoredObject>(key).object);
        }
        return stored;
    }
};

// 2^63, the first double above the range of a 64-bit whole number.
constexpr double kInt64Limit = 9223372036854775808.0;

// The stored value when it is of kind T.
template <class T>
std::optional<T> held(const std::optional<UserDefaults::Object>& stored) {
    // No stored value and a value of another kind both give nullopt; no conversion happens here.
    if (const auto* value = stored ? std::get_if<T>(&*stored) : nullptr) {
        return *value;
    }
    return std::nullopt;
}

// `file` in double quotes, its controls as "\xNN": a path is text from outside.
std::string quoted(const std::filesystem::path& file) {
    std::string text = "\"";
    appendWithoutControls(text, file.string(), false);
    text += '"';
    return text;
}

}  // namespace

UserDefaults::UserDefaults() = default;

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
    // Runs in the constructor, before the object can be shared, which is why `load` touches
    // `objects_` without the lock.
    load();
}

UserDefaults& UserDefaults::standard() {
    // Made on first call and never deleted, so it stays usable while other statics are being
    // destroyed.
    static auto* store = new UserDefaults(defaultUserDefaultsFile());
    return *store;
}

std::optional<UserDefaults::Object> UserDefaults::object(std::string_view key) const {
    const std::lock_guard lock(mutex_);
    const auto found = objects_.find(key);
    if (found == objects_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    return held<std::string>(object(key));
}

std::optional<std::int64_t> UserDefaults::integer(std::string_view key) const {
    const auto stored = object(key);
    if (const auto whole = held<std::int64_t>(stored)) {
        return whole;
    }
    const auto floating = held<double>(stored);
    // A double counts only when it is whole and lies in [-2^63, 2^63). For example, 3.0 gives 3,
    // 3.5 gives nullopt, and 2^63 fails the upper bound because no int64 holds it.
    if (floating && std::trunc(*floating) == *floating && *floating >= -kInt64Limit &&
        *floating < kInt64Limit) {
        return static_cast<std::int64_t>(*floating);
    }
    return std::nullopt;
}

std::optional<double> UserDefaults::double_(std::string_view key) const {
    const auto stored = object(key);
    if (const auto floating = held<double>(stored)) {
        return floating;
    }
    // Exact only when the double converts back to the same whole number.
    const auto whole = held<std::int64_t>(stored);
    // For example, 9007199254740993 (2^53+1) becomes 9007199254740992.0, which converts back to a
    // different number, so the result is nullopt. INT64_MAX rounds to 2^63, and the first test
    // rejects it before the cast back could overflow.
    if (whole && static_cast<double>(*whole) < kInt64Limit &&
        static_cast<std::int64_t>(static_cast<double>(*whole)) == *whole) {
        return static_cast<double>(*whole);
    }
    return std::nullopt;
}

std::optional<bool> UserDefaults::bool_(std::string_view key) const {
    const auto stored = object(key);
    if (const auto flag = held<bool>(stored)) {
        return flag;
    }
    const auto whole = held<std::int64_t>(stored);
    // Only exactly 0 or 1 count as false or true, so 2 or 0.5 give nullopt.
    if (whole && (*whole == 0 || *whole == 1)) {
        return *whole == 1;
    }
    const auto floating = held<double>(stored);
    if (floating && (*floating == 0.0 || *floating == 1.0)) {
        return *floating == 1.0;
    }
    return std::nullopt;
}

std::optional<UserDefaults::Data> UserDefaults::data(std::string_view key) const {
    return held<Data>(object(key));
}

void UserDefaults::set(std::string_view key, Object value) {
    // Replaces any value already held under the key. The key is copied into a `std::string`
    // because the map owns its keys.
    change([&](auto& objects) { objects.insert_or_assign(std::string(key), std::move(value)); });
}

void UserDefaults::removeObject(std::string_view key) {
    change([&](auto& objects) {
        // Removing an absent key changes nothing, but `change` still rewrites the file.
        if (const auto found = objects.find(key); found != objects.end()) {
            objects.erase(found);
        }
    });
}

// Saved under the lock, so two changes from two threads reach the file in their order.
void UserDefaults::change(
    const std::function<void(std::map<std::string, Object, std::less<>>&)>& apply) {
    const std::lock_guard lock(mutex_);
    apply(objects_);
    save();
}

void UserDefaults::load() {
    // A missing file is not an error: the store starts empty.
    if (!itemExists(*file_)) {
        return;
    }
    try {
        objects_ = json::Decoder().decode<StoredObjects>(readFileContents(*file_)).objects;
    } catch (const std::exception& error) {
        // Stops later saves from replacing the unreadable file with only what is in memory.
        // `objects_` keeps what it held before the failed read.
        saving_ = false;
        reportFailure(ReportLevel::warning,
                      failureMessage("User defaults at " + quoted(*file_) +
                                         " could not be read; changes are kept in memory only",
                                     localizedDescription(error)));
    }
}

void UserDefaults::save() const {
    // A store made without a file, or one whose load failed, writes nothing.
    if (!file_ || !saving_) {
        return;
    }
    try {
        const std::string text =
            json::Encoder(json::DateEncodingStrategy::iso8601(), json::Formatting::pretty)
                .encode(StoredObjects{objects_});
        // The parent folder is created before every write. A failed save is only reported, and the
        // change stays in memory.
        createFolder(file_->parent_path());
        writeFileAtomically(*file_, text);
    } catch (const std::exception& error) {
        reportFailure(ReportLevel::warning,
                      failureMessage("User defaults could not be saved at " + quoted(*file_),
                                     localizedDescription(error)));
    }
}

std::filesystem::path defaultUserDefaultsFile() {
    return configHome() / "orbin-combine" / "defaults.json";
}

}  // namespace platform
