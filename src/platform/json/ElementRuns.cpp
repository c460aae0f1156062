#include "platform/json/ElementRuns.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

#include "platform/dispatch/ConcurrentPerform.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/json/CodingError.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The text is cut into pieces at line starts, one a thread. Each piece pairs its own brackets
// and picks its candidates, the object elements shorter than the grain; what pairs across
// pieces is settled afterwards, piece by piece, which is little: the brackets left open at each
// piece's end and those closing what an earlier piece opened.
namespace platform::json {
namespace {

// Offsets of brackets fit 32 bits: a text this is used on is far below 4 GiB.
using Offset = std::uint32_t;

// Object elements shorter than the grain that follow one another in one array, the array they
// stand in and how deep they stand.
struct Candidate {
    ElementRun run;
    Offset array;
};

// Adds the element to the last candidate when that is of the same array and still shorter than
// the grain, else as a candidate of its own. Elements of an array not yet known to be long stay
// candidates until it closes.
void addElement(std::vector<Candidate>& candidates, TextSpan span, Offset array, std::size_t depth,
                std::size_t grain) {
    if (!candidates.empty()) {
        Candidate& last = candidates.back();
        if (last.array == array && last.run.span.end - last.run.span.begin < grain) {
            last.run.span.end = span.end;
            return;
        }
    }
    candidates.push_back({{span, depth, {}}, array});
}

// Drops the candidates that began after `begin`: they lie in a container that closed shorter than
// the grain, read with it.
void dropInside(std::vector<Candidate>& candidates, std::size_t begin) {
    while (!candidates.empty() && candidates.back().run.span.begin > begin) {
        candidates.pop_back();
    }
}

// What one piece leaves to be settled with the pieces before it, in the order of the text:
// candidates whose array the piece holds (their depth counted from the piece's start), objects
// shorter than the grain whose container an earlier piece opened, and brackets closing what an
// earlier piece opened. Besides, the brackets the piece leaves open.
struct PieceShape {
    enum class Kind { candidates, elementsOfEarlier, closingEarlier };
    struct Item {
        Kind kind;
        std::vector<Candidate> candidates;  // for elementsOfEarlier, one, its array unknown
        Offset closing = 0;                 // for closingEarlier
    };
    std::vector<Item> items;
    std::vector<Offset> open;
    // A bracket closed one of the other kind, or the nesting went deeper than JSON documents
    // may: nothing of the text is read apart.
    bool broken = false;
};

bool opensObject(std::string_view text, Offset at) {
    return text[at] == '{';
}

// Pairs the brackets of one piece as they are found.
class PiecePairing {
public:
    PiecePairing(std::string_view text, std::size_t grain, PieceShape& shape)
        : text_(text), grain_(grain), shape_(shape) {}

    void bracket(Offset at) {
        if (shape_.broken) {
            return;
        }
        const char bracket = text_[at];
        if (bracket == '{' || bracket == '[') {
            shape_.open.push_back(at);
            shape_.broken = shape_.open.size() > kMaximumNestingDepth;
            return;
        }
        if (shape_.open.empty()) {
            // An earlier piece may hold no more open brackets than documents nest.
            shape_.broken = ++closingEarlier_ > kMaximumNestingDepth;
            shape_.items.push_back({PieceShape::Kind::closingEarlier, {}, at});
            return;
        }
        const Offset begin = shape_.open.back();
        shape_.open.pop_back();
        if ((bracket == '}') != opensObject(text_, begin)) {
            shape_.broken = true;
            return;
        }
        if (std::size_t{at} + 1 - begin >= grain_) {
            return;
        }
        // Whatever this piece picked inside a short container goes with it. No bracket closing
        // an earlier piece's stands inside it: nothing of this piece was open then.
        while (!shape_.items.empty() &&
               shape_.items.back().kind != PieceShape::Kind::closingEarlier) {
            std::vector<Candidate>& candidates = shape_.items.back().candidates;
            dropInside(candidates, begin);
            if (!candidates.empty()) {
                break;
            }
            shape_.items.pop_back();
        }
        if (bracket != '}') {
            return;
        }
        const TextSpan span{begin, std::size_t{at} + 1};
        if (shape_.open.empty()) {
            // Elements of one earlier container follow one another until a bracket closes it.
            addElement(lastItem(PieceShape::Kind::elementsOfEarlier), span, 0, 0, grain_);
        } else if (!opensObject(text_, shape_.open.back())) {
            addElement(lastItem(PieceShape::Kind::candidates), span, shape_.open.back(),
                       shape_.open.size(), grain_);
        }
    }

private:
    // The candidates of the last item, started anew unless it is of `kind`.
    std::vector<Candidate>& lastItem(PieceShape::Kind kind) {
        if (shape_.items.empty() || shape_.items.back().kind != kind) {
            shape_.items.push_back({kind, {}, 0});
        }
        return shape_.items.back().candidates;
    }

    std::string_view text_;
    std::size_t grain_;
    PieceShape& shape_;
    std::size_t closingEarlier_ = 0;
};

// Whether `c` is a quote, a backslash or a bracket: what finding the brackets looks at.
constexpr bool isStructural(char c) {
    return c == '"' || c == '\\' || c == '{' || c == '}' || c == '[' || c == ']';
}

// Follows the strings of a text through its quotes and backslashes and hands on the brackets
// outside them. Every quote not escaped by a backslash starts or ends a string; a backslash
// outside a string is not JSON, and skipping the byte after it then does no harm.
class BracketFinder {
public:
    BracketFinder(const char* first, PiecePairing& pairing) : first_(first), pairing_(pairing) {}

    void visit(const char* at) {
        if (at == escaped_) {
            return;
        }
        switch (*at) {
            case '\\':
                escaped_ = at + 1;
                break;
            case '"':
                inString_ = !inString_;
                break;
            default:
                if (!inString_) {
                    pairing_.bracket(static_cast<Offset>(at - first_));
                }
        }
    }

private:
    const char* const first_;
    PiecePairing& pairing_;
    const char* escaped_ = nullptr;
    bool inString_ = false;
};

// Finds the brackets of text[begin, end), `begin` being outside a string. Sixteen bytes are
// looked at a time where the processor compares that many at once: a document has a quote every
// few bytes, and looking at each byte on its own costs several times as much.
void findBrackets(std::string_view text, std::size_t begin, std::size_t end,
                  BracketFinder& finder) {
    const char* at = text.data() + begin;
    const char* const last = text.data() + end;
#if defined(__SSE2__)
    // Setting the bit 0x20 makes '{' of '[' and '}' of ']', and of nothing else either of them.
    const __m128i lowercase = _mm_set1_epi8(0x20);
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i opening = _mm_set1_epi8('{');
    const __m128i closing = _mm_set1_epi8('}');
    for (; last - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i lowered = _mm_or_si128(bytes, lowercase);
        const __m128i hits = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
            _mm_or_si128(_mm_cmpeq_epi8(lowered, opening), _mm_cmpeq_epi8(lowered, closing)));
        for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits)); mask != 0;
             mask &= mask - 1) {
            finder.visit(at + __builtin_ctz(mask));
        }
    }
#endif
    for (; at < last; ++at) {
        if (isStructural(*at)) {
            finder.visit(at);
        }
    }
}

// The text cut at line starts into about `count` pieces, as offsets of their starts and a last
// entry at the end. A piece without a line break grows into the next.
std::vector<std::size_t> lineStartedPieces(std::string_view text, std::size_t count) {
    std::vector<std::size_t> starts{0};
    for (std::size_t piece = 1; piece < count; ++piece) {
        const std::size_t from = std::max(text.size() / count * piece, starts.back());
        const std::size_t lineBreak = text.find('\n', from);
        if (lineBreak == std::string_view::npos) {
            break;
        }
        const std::size_t start = lineBreak + 1;
        if (start > starts.back()) {
            starts.push_back(start);
        }
    }
    starts.push_back(text.size());
    return starts;
}

// Settles the pieces in order, with the brackets that earlier pieces left open: the
// candidates of the whole text, or none at all when its brackets do not pair.
std::vector<Candidate> settle(std::string_view text, const std::vector<PieceShape>& pieces,
                              std::size_t grain) {
    std::vector<Offset> open;
    std::vector<Candidate> found;
    // Elements of the container open last, if that is an array.
    const auto addElements = [&](TextSpan span) {
        if (!open.empty() && !opensObject(text, open.back())) {
            addElement(found, span, open.back(), open.size(), grain);
        }
    };
    for (const PieceShape& piece : pieces) {
        if (piece.broken) {
            return {};
        }
        for (const PieceShape::Item& item : piece.items) {
            switch (item.kind) {
                case PieceShape::Kind::candidates:
                    for (Candidate candidate : item.candidates) {
                        candidate.run.depth += open.size();
                        found.push_back(candidate);
                    }
                    break;
                case PieceShape::Kind::elementsOfEarlier:
                    for (const Candidate& candidate : item.candidates) {
                        addElements(candidate.run.span);
                    }
                    break;
                case PieceShape::Kind::closingEarlier: {
                    const Offset at = item.closing;
                    if (open.empty() || (text[at] == '}') != opensObject(text, open.back())) {
                        return {};
                    }
                    const Offset begin = open.back();
                    open.pop_back();
                    if (std::size_t{at} + 1 - begin < grain) {
                        dropInside(found, begin);
                        if (text[at] == '}') {
                            addElements({begin, std::size_t{at} + 1});
                        }
                    }
                    break;
                }
            }
        }
        open.insert(open.end(), piece.open.begin(), piece.open.end());
    }
    return open.empty() ? found : std::vector<Candidate>{};
}

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The key written before the array opening at `array`, from its quotes; empty for none.
std::string_view keyOf(std::string_view text, std::size_t array) {
    std::size_t at = array;
    while (at > 0 && isWhiteSpace(text[at - 1])) {
        --at;
    }
    if (at == 0 || text[--at] != ':') {
        return {};
    }
    while (at > 0 && isWhiteSpace(text[at - 1])) {
        --at;
    }
    if (at == 0 || text[at - 1] != '"') {
        return {};
    }
    const std::size_t end = at - 1;
    std::size_t begin = end;
    std::size_t backslashes = 0;
    do {
        begin = begin == 0 ? std::string_view::npos : text.rfind('"', begin - 1);
        if (begin == std::string_view::npos) {
            return {};
        }
        backslashes = 0;
        while (backslashes < begin && text[begin - backslashes - 1] == '\\') {
            ++backslashes;
        }
    } while (backslashes % 2 == 1);
    return text.substr(begin + 1, end - begin - 1);
}

}  // namespace

std::vector<ElementRun> splitIntoElementRuns(std::string_view text, std::size_t grain) {
    if (text.size() > std::numeric_limits<Offset>::max() || grain == 0) {
        return {};
    }
    const std::vector<std::size_t> starts = lineStartedPieces(text, dispatch::workerCount());
    std::vector<PieceShape> pieces(starts.size() - 1);
    dispatch::concurrentPerform(pieces.size(), [&](std::size_t piece) {
        PiecePairing pairing(text, grain, pieces[piece]);
        BracketFinder finder(text.data(), pairing);
        findBrackets(text, starts[piece], starts[piece + 1], finder);
    });

    std::vector<ElementRun> runs;
    std::optional<Offset> lastArray;
    for (Candidate& candidate : settle(text, pieces, grain)) {
        // Runs of one array follow one another; its key is looked back for once.
        candidate.run.key =
            lastArray == candidate.array ? runs.back().key : keyOf(text, candidate.array);
        lastArray = candidate.array;
        runs.push_back(candidate.run);
    }
    return runs;
}

}  // namespace platform::json
