#include "LxOrbinDocument/Model/Project/OrbProjectCalendar.h"

#include <algorithm>
#include <compare>
#include <limits>
#include <tuple>

#include "LxOrbinDocument/Model/Project/OrbinDocumentConfig.h"
#include "platform/foundation/Calendar.h"
#include "utility/CollectionExtensions.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"
#include "utility/NumberConversions.h"
#include "utility/SequenceExtensions.h"
#include "utility/StringExtensions.h"

using platform::Date;

namespace {

// 2000-01-01 00:00 UTC, for a zone in which the calendar could not make local midnight.
constexpr Date kEpochInUtc(-31'622'400.0);
constexpr int kSunday = 1;
constexpr int kSaturday = 7;

const OrbinDocumentConfig& documentRange() {
    return OrbinDocumentConfig::shared();
}

// The date held inside the document date range; a date that is not a number reads as its start.
// The map never has to reach further than a year beyond it, however wild a project's dates are.
Date heldInDocumentRange(Date date) {
    const OrbinDocumentConfig& range = documentRange();
    if (date >= range._maxdate) {
        return range._maxdate;
    }
    return date >= range._mindate ? date : range._mindate;
}

// The local midnight of a whole-year move of a day. Adding years to the first instant of a day
// whose midnight was skipped keeps its 01:00, which on the target day is not its start.
Date dayMovedByYears(Date day, std::int64_t years) {
    return lx::toDayOnly(lx::toDayOnly(day) + LxYears(years));
}

// The start of the next (step 1) or previous (step -1) local day; none where the calendar
// cannot move any further.
std::optional<Date> neighbourDay(Date day, std::int64_t step) {
    const auto moved = lx::addingByDays(day, step);
    if (!moved) {
        return std::nullopt;
    }
    const Date neighbour = lx::toDayOnly(*moved);
    return neighbour == day ? std::nullopt : std::optional(neighbour);
}

// The map position of `instant`'s day, by binary search over the first instants of the map's
// days: the questions asked once per task and per day need no calendar arithmetic.
std::optional<std::size_t> indexIn(const std::vector<Date>& dayStarts,
                                   const std::vector<OrbProjectCalendar::DayMapItem>& mappings,
                                   Date instant) {
    if (dayStarts.empty() || !(dayStarts.front() <= instant && instant < dayStarts.back())) {
        return std::nullopt;
    }
    const auto after = std::upper_bound(dayStarts.begin(), dayStarts.end(), instant);
    const auto index = static_cast<std::size_t>(after - dayStarts.begin()) - 1;
    return index < mappings.size() ? std::optional(index) : std::nullopt;
}

// The working days between the days of two dates in the map; 0 when a date lies outside the
// document date range, none when one lies outside the map.
std::optional<std::int64_t> workingDaysIn(
    const std::vector<Date>& dayStarts, const std::vector<OrbProjectCalendar::DayMapItem>& mappings,
    Date start, Date finish) {
    if (!documentRange().contains(start) || !documentRange().contains(finish)) {
        return 0;
    }
    const auto first = indexIn(dayStarts, mappings, start);
    const auto last = indexIn(dayStarts, mappings, finish);
    if (!first || !last) {
        return std::nullopt;
    }
    return mappings[*last].workingDayIndex - mappings[*first].workingDayIndex;
}

// The local day `offset` calendar dates after 2000-01-01, made from its date's fields (day
// 1 + offset of January 2000, carried over) as the writing counts dates. Adding days instead
// would land one date further in a zone that skipped a day on the way (Pacific/Apia's
// 2011-12-30), and every save would move the day on by one more.
std::optional<Date> dayAtOffset(std::int64_t offset) {
    if (offset == std::numeric_limits<std::int64_t>::max()) {
        return std::nullopt;
    }
    return lx::create(2000, 1, offset + 1, platform::Calendar::gregorian());
}

}  // namespace

std::shared_ptr<OrbProjectCalendar> OrbProjectCalendar::create(Date start, Date finish,
                                                               std::string_view singularities) {
    return std::shared_ptr<OrbProjectCalendar>(
        new OrbProjectCalendar(start, finish, singularities));
}

OrbProjectCalendar::OrbProjectCalendar(Date start, Date finish, std::string_view singularities)
    : SINGULARITY_ORINGINAL_DATE(
          lx::create(2000, 1, 1, platform::Calendar::gregorian()).value_or(kEpochInUtc)) {
    readExceptionString(singularities);
    setRange(start, finish);
}

Date OrbProjectCalendar::start() const {
    return _lock.sync([this] { return _start; });
}

Date OrbProjectCalendar::end() const {
    return _lock.sync([this] { return _end; });
}

std::vector<OrbProjectCalendar::DayMapItem> OrbProjectCalendar::mappings() const {
    return _lock.sync([this] { return _mappings; });
}

void OrbProjectCalendar::buildDayMappings() {
    _lock.sync([this] { rebuild(); });
}

void OrbProjectCalendar::setDayExceptionString(std::string_view singularities) {
    _lock.sync([this, singularities] {
        readExceptionString(singularities);
        rebuild();
    });
}

void OrbProjectCalendar::setDayExceptions(const std::vector<Date>& exceptions) {
    _lock.sync([this, &exceptions] {
        _dayexceptions = lx::distincted(exceptions);
        _absentExceptionOffsets.clear();
        rebuild();
    });
}

void OrbProjectCalendar::addExceptionDay(Date date) {
    _lock.sync([this, date] {
        if (!documentRange().contains(date) ||
            lx::any(_dayexceptions, [date](Date listed) { return lx::isSameDay(listed, date); })) {
            return;
        }
        _dayexceptions.push_back(date);
    });
}

bool OrbProjectCalendar::isWorkingDay(Date date) {
    return _lock.sync([this, date] { return workingDay(date); });
}

void OrbProjectCalendar::changeWorkingDay(Date datetime) {
    _lock.sync([this, datetime] {
        const Date day = lx::toDayOnly(datetime);
        if (!lx::removeFirst(_dayexceptions, [day](Date listed) { return listed == day; })) {
            _dayexceptions.push_back(day);
        }
        if (_start <= day && day <= _end) {
            rebuild();
        } else if (documentRange().contains(day)) {
            setRange(std::min(day, _start), std::max(day, _end));
        }
    });
}

std::int64_t OrbProjectCalendar::countOfWorkingDays(Date start, Date finish) {
    return _lock.sync([this, start, finish] { return workingDaysBetween(start, finish); });
}

OrbProjectCalendar::WorkingDayCounter OrbProjectCalendar::workingDayCounter() const {
    return _lock.sync([this] { return WorkingDayCounter(_dayStarts, _mappings); });
}

std::optional<std::int64_t> OrbProjectCalendar::WorkingDayCounter::countOfWorkingDays(
    Date start, Date finish) const {
    return workingDaysIn(dayStarts_, mappings_, start, finish);
}

Date OrbProjectCalendar::getWorkingDayByAddWorkingDays(Date date, std::int64_t workingdays) {
    return _lock.sync([this, date, workingdays] {
        const std::int64_t step = workingdays < 0 ? -1 : 1;
        Date day = lx::toDayOnly(date);
        std::int64_t counted = 0;
        while (counted != workingdays) {
            if (workingDay(day)) {
                counted += step;
            }
            const auto next = neighbourDay(day, step);
            if (!next) {
                return day;
            }
            day = *next;
        }
        return walkToWorkingDay(day, step);
    });
}

Date OrbProjectCalendar::getNextWorkingDayFromDateIncludeCurrent(Date date) {
    return _lock.sync([this, date] { return walkToWorkingDay(lx::toDayOnly(date), 1); });
}

Date OrbProjectCalendar::getPreviousWorkingDayFromDateIncludeCurrent(Date date) {
    return _lock.sync([this, date] { return walkToWorkingDay(lx::toDayOnly(date), -1); });
}

Date OrbProjectCalendar::getFinishDateFromStartDateByWorkingDays(Date start,
                                                                 std::int64_t workingdays) {
    return _lock.sync([this, start, workingdays] {
        if (!documentRange().contains(start)) {
            return start + LxDays(workingdays);
        }
        if (start < _start) {
            setRange(start, _end);
        } else if (start > _end) {
            setRange(_start, start);
        } else if (workingDaysBetween(start, _end) < workingdays) {
            setRange(_start, _end);
        }
        if (workingdays < 1) {
            return start;
        }
        const auto first = indexIn(_dayStarts, _mappings, start);
        if (!first) {
            return start + LxDays(workingdays);
        }
        const auto from = _mappings.begin() + static_cast<std::ptrdiff_t>(*first);
        const auto reached = std::find_if(from + 1, _mappings.end(), [&](const DayMapItem& item) {
            return item.workingDayIndex - from->workingDayIndex >= workingdays;
        });
        return start + LxDays(reached == _mappings.end() ? workingdays : reached - from);
    });
}

std::vector<std::int64_t> OrbProjectCalendar::getExceptionDayIndexsList() const {
    return _lock.sync([this] {
        return lx::map(_dayexceptions, [this](Date day) { return offsetFromEpoch(day); });
    });
}

std::vector<Date> OrbProjectCalendar::exceptions() const {
    return _lock.sync([this] { return _dayexceptions; });
}

std::optional<std::string> OrbProjectCalendar::rowData() const {
    return _lock.sync([this] { return exceptionString(); });
}

std::shared_ptr<OrbProjectCalendar> OrbProjectCalendar::clone() const {
    const auto [start, end, singularities] =
        _lock.sync([this] { return std::tuple(_start, _end, exceptionString().value_or("")); });
    return create(start, end, singularities);
}

// An offset from a damaged file far beyond any date gives no day at all rather than a wrong one.
void OrbProjectCalendar::readExceptionString(std::string_view singularities) {
    _dayexceptions.clear();
    _absentExceptionOffsets.clear();
    for (const std::string& field : lx::splitted(singularities, ";")) {
        const auto offset = lx::parseInt(field);
        const auto day = offset ? dayAtOffset(*offset) : std::nullopt;
        if (!day || !documentRange().contains(*day)) {
            continue;
        }
        // A date the zone skipped is made as the next one; that day is not the one named.
        if (offsetFromEpoch(*day) == *offset) {
            _dayexceptions.push_back(*day);
        } else {
            _absentExceptionOffsets.push_back(*offset);
        }
    }
}

void OrbProjectCalendar::setRange(Date a, Date b) {
    a = heldInDocumentRange(a);
    b = heldInDocumentRange(b);
    _start = dayMovedByYears(std::min(a, b), -1);
    _end = dayMovedByYears(std::max(a, b), 1);
    rebuild();
}

// One item per local day, each with the weekday of its own date: a zone that skipped a whole
// date (Pacific/Apia's 2011-12-30) has no item for it, and the days after it keep their weekdays.
// Map positions are differences of local dates, never of elapsed seconds: where the clocks skip
// midnight a day has 23 hours, and counting seconds would give it its neighbour's status.
void OrbProjectCalendar::rebuild() {
    _mappings.clear();
    _dayStarts.clear();
    const std::int64_t lastIndex = lx::days(_end, _start);
    if (lastIndex < 0) {
        return;
    }
    _mappings.reserve(static_cast<std::size_t>(lastIndex) + 1);
    _dayStarts.reserve(static_cast<std::size_t>(lastIndex) + 2);
    std::optional<Date> day = _start;
    for (; day && *day <= _end; day = neighbourDay(*day, 1)) {
        _dayStarts.push_back(*day);
        const int weekday = lx::weekday(*day);
        _mappings.push_back({0, weekday != kSaturday && weekday != kSunday});
    }
    if (day) {
        _dayStarts.push_back(*day);
    }
    for (const Date exception : _dayexceptions) {
        if (const auto index = indexIn(_dayStarts, _mappings, exception)) {
            _mappings[*index].isWorkingDay = !_mappings[*index].isWorkingDay;
        }
    }
    std::int64_t workingDaysBefore = 0;
    for (DayMapItem& item : _mappings) {
        item.workingDayIndex = workingDaysBefore;
        workingDaysBefore += item.isWorkingDay ? 1 : 0;
    }
}

// The status a map over this day would give it, for days the map is never widened to.
bool OrbProjectCalendar::statusOutsideMap(Date day) const {
    const std::int64_t flips =
        lx::count(_dayexceptions, [day](Date exception) { return lx::isSameDay(exception, day); });
    return lx::isWeekend(day) == (flips % 2 == 1);
}

// Widening stays inside the document date range: a date far beyond it would otherwise grow the
// map to millions of days.
bool OrbProjectCalendar::workingDay(Date date) {
    auto index = indexIn(_dayStarts, _mappings, date);
    if (index) {
        return _mappings[*index].isWorkingDay;
    }
    const Date day = lx::toDayOnly(date);
    if (documentRange().contains(day)) {
        if (_mappings.empty()) {
            setRange(day, day);
        } else if (day < _start) {
            setRange(day, _end);
        } else {
            setRange(_start, day);
        }
        index = indexIn(_dayStarts, _mappings, day);
    }
    return index ? _mappings[*index].isWorkingDay : statusOutsideMap(day);
}

std::int64_t OrbProjectCalendar::workingDaysBetween(Date start, Date finish) {
    if (const auto inMap = workingDaysIn(_dayStarts, _mappings, start, finish)) {
        return *inMap;
    }
    const Date startDay = lx::toDayOnly(start);
    const Date finishDay = lx::toDayOnly(finish);
    setRange(std::min({_start, startDay, finishDay}), std::max({_end, startDay, finishDay}));
    return workingDaysIn(_dayStarts, _mappings, start, finish).value_or(0);
}

// Stops where the calendar cannot move on, so a date beyond its range never loops forever.
Date OrbProjectCalendar::walkToWorkingDay(Date day, std::int64_t step) {
    while (!workingDay(day)) {
        const auto next = neighbourDay(day, step);
        if (!next) {
            return day;
        }
        day = *next;
    }
    return day;
}

// Whole local days, so an exception day before 2000 that carries a time of day is still
// written as its own day and not the next one (truncation of a negative count).
std::int64_t OrbProjectCalendar::offsetFromEpoch(Date date) const {
    return lx::days(lx::toDayOnly(date), SINGULARITY_ORINGINAL_DATE);
}

std::optional<std::string> OrbProjectCalendar::exceptionString() const {
    if (_dayexceptions.empty() && _absentExceptionOffsets.empty()) {
        return std::nullopt;
    }
    std::vector<Date> days = _dayexceptions;
    // A total order, so that even a date that is not a number cannot break the sort.
    std::ranges::sort(days, [](Date lhs, Date rhs) {
        return std::strong_order(lhs.secondsSinceReferenceDate(), rhs.secondsSinceReferenceDate()) <
               0;
    });
    std::vector<std::int64_t> offsets =
        lx::map(days, [this](Date day) { return offsetFromEpoch(day); });
    for (const std::int64_t absent : _absentExceptionOffsets) {
        offsets.insert(std::ranges::find_if(
                           offsets, [absent](std::int64_t offset) { return offset > absent; }),
                       absent);
    }
    std::string text;
    for (const std::int64_t offset : offsets) {
        text += (text.empty() ? "" : ";") + lx::toString(offset);
    }
    return text;
}
