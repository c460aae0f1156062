#include "LxOrbinDocument/Json/JsonDocumentReader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "platform/json/DocumentSaxParse.h"
#include "platform/json/ElementRuns.h"

// A document of 100k tasks is about 100 MB of text. Parsing it into a document first and then
// reading the records from that costs about twice the parse alone, so the records are filled
// from the parser's events as they come, with an explicit stack of what is being filled.
//
// Every value is still judged by the JSON layer's own typed reading: a scalar is handed to it as
// a one-value document, and a structure of the wrong kind is shown to it as an empty object or
// array, so both readers accept and refuse exactly the same values with the same messages. Only
// the path is ours: errors get the path from the stack put in front of theirs.
//
// A long document is read in pieces (DocumentTextMapping.cpp): the text around runs of
// task-list elements by one handler that notes where each run stands, each run by one of its own.
namespace jsonRecord {
namespace {

using platform::json::CodingKey;
using platform::json::CodingPath;
using platform::json::DecodingError;
using Json = nlohmann::json;

template <class T>
inline constexpr bool isVector = false;
template <class T>
inline constexpr bool isVector<std::vector<T>> = true;

// Below this a double is a Float the JSON layer reads as it is (its limit lies just above).
constexpr double kPlainFloatLimit = 1e38;

// The scalars the JSON layer reads plainly, read here without making a one-value document for
// each: whole numbers into Int64, booleans into Bool, numbers well inside Float's range into
// Float. None for everything else, which the JSON layer reads (or refuses) itself.
template <class T, class Raw>
std::optional<T> plainValue(const Raw& raw) {
    using RawType = std::decay_t<Raw>;
    if constexpr (std::is_same_v<T, std::int64_t> &&
                  std::is_same_v<RawType, Json::number_integer_t>) {
        return raw;
    } else if constexpr (std::is_same_v<T, std::int64_t> &&
                         std::is_same_v<RawType, Json::number_unsigned_t>) {
        if (raw <= static_cast<Json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(raw);
        }
    } else if constexpr (std::is_same_v<T, bool> && std::is_same_v<RawType, bool>) {
        return raw;
    } else if constexpr (std::is_same_v<T, float> &&
                         std::is_same_v<RawType, Json::number_float_t>) {
        if (std::fabs(raw) < kPlainFloatLimit) {
            return static_cast<float>(raw);
        }
    }
    return std::nullopt;
}

// An object whose members go into the fields of `record`.
template <Record R>
struct ObjectFrame {
    R* record;
    std::size_t field = kUnknownField;  // the field of the key read last
};

// An array whose elements are appended to `elements`.
template <class E>
struct ArrayFrame {
    std::vector<E>* elements;
    std::size_t started = 0;  // elements begun, the one being read included
};

// The value of a key that no record knows, with everything nested in it.
struct SkippedFrame {
    std::size_t depth = 1;
};

// The top-level value of the document.
struct TopFrame {
    std::optional<JsonProject>* project;
};

using Frame =
    std::variant<TopFrame, SkippedFrame, ObjectFrame<JsonProject>, ObjectFrame<JsonPeople>,
                 ObjectFrame<JsonTask>, ObjectFrame<JsonWorkData>, ObjectFrame<JsonCost>,
                 ObjectFrame<JsonResourceAssignment>, ObjectFrame<JsonDateBaseline>,
                 ObjectFrame<JsonTaskUrl>, ArrayFrame<JsonPeople>, ArrayFrame<JsonTask>,
                 ArrayFrame<JsonResourceAssignment>, ArrayFrame<std::int64_t>>;

// The handler of nlohmann::json's SAX interface that fills the records. Copyable: the JSON
// layer starts a reading again from a copy of it when RapidJSON cannot read a number.
class DocumentHandler {
public:
    // Reads the document into `project`. Where one of `runs` stands, read apart, the handler
    // notes the place (runPaths()) instead.
    DocumentHandler(std::optional<JsonProject>& project, const platform::json::Decoder& decoder,
                    std::span<const platform::json::ElementRun> runs = {})
        : decoder_(&decoder), runs_(runs) {
        frames_.push_back(TopFrame{&project});
    }

    // Reads task-list elements, one after the other, appending their tasks, which stand at
    // `level` below the root, to `tasks`. Readers on other threads share `decoder` and take
    // `dateLock` to read a date with it: a date strategy may keep what it read.
    DocumentHandler(const platform::json::Decoder& decoder, std::mutex& dateLock,
                    std::vector<JsonTask>& tasks, std::size_t level)
        : decoder_(&decoder), dateLock_(&dateLock), taskListLevel_(level) {
        frames_.push_back(ArrayFrame<JsonTask>{&tasks});
    }

    // Notes where the run stands: in a task list, at the depth that the run was read for, each
    // run once and in order. False for anywhere else.
    bool run(std::size_t index, std::size_t depth) {
        if (!std::holds_alternative<ArrayFrame<JsonTask>>(frames_.back()) ||
            index != runPaths_.size() || index >= runs_.size() || depth != runs_[index].depth) {
            return false;
        }
        std::vector<std::size_t>& path = runPaths_.emplace_back();
        for (const Frame& frame : frames_) {
            if (const auto* list = std::get_if<ArrayFrame<JsonTask>>(&frame)) {
                path.push_back(list->elements->size());
            }
        }
        return true;
    }

    // Where each run stood: the element of each task list on the way down from the root's
    // (counted from 1), then how many elements of its own list came before it.
    const std::vector<std::vector<std::size_t>>& runPaths() const { return runPaths_; }
    bool tookEveryRun() const { return runPaths_.size() == runs_.size() && !replacedTasks_; }

    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(Json::number_integer_t value) { return scalar(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(value); }
    bool string(Json::string_t& value) { return scalar(std::move(value)); }
    // JSON text has no binary values.
    bool binary(Json::binary_t&) { return true; }

    bool key(Json::string_t& key) {
        std::visit([&key](auto& frame) { readKey(frame, key); }, frames_.back());
        return true;
    }

    bool start_object(std::size_t) {
        push(std::visit([this](auto& frame) { return openObject(frame); }, frames_.back()));
        return true;
    }

    bool start_array(std::size_t) {
        push(std::visit([this](auto& frame) { return openArray(frame); }, frames_.back()));
        return true;
    }

    bool end_object() { return close(); }
    bool end_array() { return close(); }

private:
    template <class Raw>
    bool scalar(Raw&& raw) {
        std::visit([&](auto& frame) { putScalar(frame, std::forward<Raw>(raw)); }, frames_.back());
        return true;
    }

    template <class Raw>
    void putScalar(TopFrame&, Raw&& raw) {
        if constexpr (!std::is_null_pointer_v<std::decay_t<Raw>>) {
            static_cast<void>(refuse<JsonProject>(Json(std::forward<Raw>(raw))));
        }
    }

    template <class Raw>
    void putScalar(SkippedFrame&, Raw&&) {}

    template <Record R, class Raw>
    void putScalar(ObjectFrame<R>& frame, Raw&& raw) {
        if (frame.field == kUnknownField) {
            return;
        }
        withField<R>(frame.field, [&](const auto& field) {
            assign(frame.record->*field.member, std::forward<Raw>(raw));
        });
    }

    template <class E, class Raw>
    void putScalar(ArrayFrame<E>& frame, Raw&& raw) {
        ++frame.started;
        if (const std::optional<E> plain = plainValue<E>(raw)) {
            frame.elements->push_back(*plain);
        } else {
            frame.elements->push_back(decodeStandIn<E>(Json(std::forward<Raw>(raw))));
        }
    }

    // Null makes the field absent, as a missing key does.
    template <class T, class Raw>
    void assign(std::optional<T>& member, Raw&& raw) {
        using RawType = std::decay_t<Raw>;
        if constexpr (std::is_null_pointer_v<RawType>) {
            noteReplaced(member);
            member.reset();
        } else if constexpr (std::is_same_v<T, std::string> &&
                             std::is_same_v<RawType, std::string>) {
            member = std::forward<Raw>(raw);
        } else if constexpr (std::is_same_v<T, platform::Date> &&
                             std::is_same_v<RawType, std::string>) {
            member = date(std::forward<Raw>(raw));
        } else if (const std::optional<T> plain = plainValue<T>(raw)) {
            member = *plain;
        } else {
            member = decodeStandIn<T>(Json(std::forward<Raw>(raw)));
        }
    }

    // The decoder's date of `text`. A plan's dates fall on few days, so each text is read once
    // by the date strategy, whose answer depends on the text alone; a text it refuses stops the
    // reading.
    platform::Date date(std::string&& text) {
        if (const auto found = dates_.find(text); found != dates_.end()) {
            return found->second;
        }
        const platform::Date read = decodeStandIn<platform::Date>(Json(text));
        if (dates_.size() < kMostRememberedDates) {
            dates_.emplace(std::move(text), read);
        }
        return read;
    }

    // The size of the last task list closed at the depth of the one about to open.
    std::size_t taskListSizeHint() {
        const std::size_t depth = frames_.size();
        if (taskListSizes_.size() <= depth) {
            taskListSizes_.resize(depth + 1, 0);
        }
        return taskListSizes_[depth];
    }

    // A hint larger than the list leaves no more room unused than growing it would have.
    void closeTaskList(std::vector<JsonTask>& tasks) {
        taskListSizes_[frames_.size() - 1] = tasks.size();
        if (tasks.capacity() > 2 * tasks.size()) {
            tasks.shrink_to_fit();
        }
    }

    std::optional<Frame> openObject(TopFrame& frame) {
        return ObjectFrame<JsonProject>{&frame.project->emplace()};
    }

    std::optional<Frame> openObject(SkippedFrame& frame) {
        ++frame.depth;
        return std::nullopt;
    }

    template <Record R>
    std::optional<Frame> openObject(ObjectFrame<R>& frame) {
        return openIn(frame, [&](auto& member) { return openObjectIn(member); });
    }

    template <class E>
    std::optional<Frame> openObject(ArrayFrame<E>& frame) {
        ++frame.started;
        if constexpr (std::is_same_v<E, JsonTask>) {
            if (taskListLevel_ > kMaximumTaskLevel) {
                throw tasksNestedTooDeep();
            }
        }
        if constexpr (Record<E>) {
            return ObjectFrame<E>{&frame.elements->emplace_back()};
        } else {
            return refuse<E>(Json::object());
        }
    }

    // A key that comes again replaces what the earlier one gave.
    template <class T>
    std::optional<Frame> openObjectIn(std::optional<T>& member) {
        noteReplaced(member);
        if constexpr (Record<T>) {
            return ObjectFrame<T>{&member.emplace()};
        } else {
            return refuse<T>(Json::object());
        }
    }

    std::optional<Frame> openArray(TopFrame&) { return refuse<JsonProject>(Json::array()); }

    std::optional<Frame> openArray(SkippedFrame& frame) { return openObject(frame); }

    template <Record R>
    std::optional<Frame> openArray(ObjectFrame<R>& frame) {
        return openIn(frame, [&](auto& member) { return openArrayIn(member); });
    }

    // What `open` opens in the field of the key read last; the value of an unknown key is skipped.
    template <Record R, class Open>
    std::optional<Frame> openIn(ObjectFrame<R>& frame, Open&& open) {
        if (frame.field == kUnknownField) {
            return SkippedFrame{};
        }
        std::optional<Frame> opened;
        withField<R>(frame.field,
                     [&](const auto& field) { opened = open(frame.record->*field.member); });
        return opened;
    }

    // No array of the document holds arrays.
    template <class E>
    std::optional<Frame> openArray(ArrayFrame<E>& frame) {
        ++frame.started;
        return refuse<E>(Json::array());
    }

    template <class T>
    std::optional<Frame> openArrayIn(std::optional<T>& member) {
        noteReplaced(member);
        if constexpr (std::is_same_v<T, std::vector<JsonTask>>) {
            // The task lists at one depth of a plan tend to be alike in length, and a task
            // record is large to move as its list grows: each list starts with the room that
            // the one before it at its depth needed.
            member.emplace().reserve(taskListSizeHint());
            return ArrayFrame<JsonTask>{&*member};
        } else if constexpr (isVector<T>) {
            return ArrayFrame<typename T::value_type>{&member.emplace()};
        } else {
            return refuse<T>(Json::array());
        }
    }

    // Runs below a root or task list that a later key replaces lose their places.
    template <class T>
    void noteReplaced(const std::optional<T>& member) {
        if constexpr (std::is_same_v<T, JsonTask> || std::is_same_v<T, std::vector<JsonTask>>) {
            replacedTasks_ = replacedTasks_ || (member.has_value() && !runPaths_.empty());
        }
    }

    void push(std::optional<Frame> frame) {
        if (frame) {
            taskListLevel_ += std::holds_alternative<ArrayFrame<JsonTask>>(*frame) ? 1 : 0;
            frames_.push_back(std::move(*frame));
        }
    }

    bool close() {
        if (auto* skipped = std::get_if<SkippedFrame>(&frames_.back());
            skipped && --skipped->depth > 0) {
            return true;
        }
        if (const auto* tasks = std::get_if<ArrayFrame<JsonTask>>(&frames_.back())) {
            closeTaskList(*tasks->elements);
            --taskListLevel_;
        }
        frames_.pop_back();
        return true;
    }

    template <Record R>
    static void readKey(ObjectFrame<R>& frame, const std::string& key) {
        frame.field = fieldIndex<R>(key, frame.field);
    }

    // Keys inside skipped values.
    template <class AnyFrame>
    static void readKey(AnyFrame&, const std::string&) {}

    // What the JSON layer reads from `value` as a T, its errors placed at the value being read.
    template <class T>
    T decodeStandIn(const Json& value) const {
        try {
            if constexpr (std::is_same_v<T, platform::Date>) {
                if (dateLock_ != nullptr) {
                    const std::lock_guard lock(*dateLock_);
                    return decoder_->decodeParsed<T>(value);
                }
            }
            return decoder_->decodeParsed<T>(value);
        } catch (const DecodingError& error) {
            CodingPath path = currentPath();
            path.insert(path.end(), error.codingPath().begin(), error.codingPath().end());
            throw DecodingError(error.kind(), std::move(path), error.debugDescription(),
                                error.expectedType());
        }
    }

    // For a value of a kind that a T never is: the JSON layer says what it expected. Returns
    // nothing ever; the type only lets callers return it.
    template <class T>
    [[noreturn]] std::optional<Frame> refuse(const Json& value) const {
        static_cast<void>(decodeStandIn<T>(value));
        throw DecodingError(DecodingError::Kind::typeMismatch, currentPath(),
                            "Unexpected " + std::string(value.type_name()));
    }

    CodingPath currentPath() const {
        CodingPath path;
        for (const Frame& frame : frames_) {
            std::visit([&path](const auto& step) { appendStep(step, path); }, frame);
        }
        return path;
    }

    template <Record R>
    static void appendStep(const ObjectFrame<R>& frame, CodingPath& path) {
        if (frame.field != kUnknownField) {
            withField<R>(frame.field, [&path](const auto& field) {
                path.push_back(CodingKey::key(std::string(field.key)));
            });
        }
    }

    template <class E>
    static void appendStep(const ArrayFrame<E>& frame, CodingPath& path) {
        if (frame.started > 0) {
            path.push_back(CodingKey::index(frame.started - 1));
        }
    }

    template <class Other>
    static void appendStep(const Other&, CodingPath&) {}

    // A memo of dates stops growing at a size no plan needs.
    static constexpr std::size_t kMostRememberedDates = 4096;

    const platform::json::Decoder* decoder_;
    std::mutex* dateLock_ = nullptr;
    std::span<const platform::json::ElementRun> runs_;
    std::vector<std::vector<std::size_t>> runPaths_;
    bool replacedTasks_ = false;
    std::vector<Frame> frames_;
    // The level below the root of the tasks in the innermost task list open: a task deeper than
    // a document may be written with is refused as it is met, in the text read whole or in runs.
    std::size_t taskListLevel_ = 0;
    std::unordered_map<std::string, platform::Date> dates_;
    // By the depth in frames_ of the list.
    std::vector<std::size_t> taskListSizes_;
};

// The place a run's path leads to; none when it leads nowhere.
std::optional<TaskRunPlace> placeOf(const JsonProject& document,
                                    const std::vector<std::size_t>& path) {
    const JsonTask* list = document.root ? &*document.root : nullptr;
    const JsonTask* parent = nullptr;
    for (std::size_t step = 0; list != nullptr && list->childs; ++step) {
        if (path[step] > list->childs->size() || (step + 1 < path.size() && path[step] == 0)) {
            return std::nullopt;
        }
        if (step + 1 == path.size()) {
            return TaskRunPlace{parent, path[step]};
        }
        parent = list = &(*list->childs)[path[step] - 1];
    }
    return std::nullopt;
}

}  // namespace

std::optional<ProjectDocumentAroundRuns> readProjectDocumentAroundRuns(
    std::string_view text, std::span<const platform::json::ElementRun> runs,
    const platform::json::Decoder& decoder) {
    std::vector<platform::json::TextSpan> spans(runs.size());
    std::ranges::transform(runs, spans.begin(), &platform::json::ElementRun::span);
    std::optional<JsonProject> project;
    DocumentHandler handler(project, decoder, runs);
    if (!platform::json::saxParseDocumentAround(text, spans, handler) || !handler.tookEveryRun() ||
        !project) {
        return std::nullopt;
    }
    ProjectDocumentAroundRuns read{std::move(*project), {}};
    for (const std::vector<std::size_t>& path : handler.runPaths()) {
        const std::optional<TaskRunPlace> place = placeOf(read.document, path);
        if (!place) {
            return std::nullopt;
        }
        read.places.push_back(*place);
    }
    return read;
}

bool readTaskRun(std::string_view text, const platform::json::ElementRun& run,
                 const platform::json::Decoder& decoder, std::mutex& dateLock,
                 std::vector<JsonTask>& tasks) {
    // The run's elements stand inside as many objects as arrays, the top-level object included.
    DocumentHandler handler(decoder, dateLock, tasks, (run.depth - 1) / 2);
    return platform::json::saxParseDocumentElements(
        text.substr(run.span.begin, run.span.end - run.span.begin), run.depth, handler, [] {});
}

std::optional<JsonProject> readProjectDocument(std::string_view text,
                                               const platform::json::Decoder& decoder) {
    std::optional<JsonProject> project;
    DocumentHandler handler(project, decoder);
    platform::json::saxParseDocument(text, handler);
    return project;
}

}  // namespace jsonRecord
