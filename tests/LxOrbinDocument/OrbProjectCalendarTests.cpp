/*
 * Checks the project calendar's working-day map and the date arithmetic built on it. Exception
 * days are written as day offsets from 2000-01-01, and each one flips the plain weekday rule for
 * its day. Most tests repeat under several pinned zones, including zones that skipped a midnight
 * or a whole date, because a day must keep its own date and weekday there too. The map spans from
 * a year before the earlier end to a year after the later one. A question about a date outside the
 * map widens it, unless the date lies outside the document date range, where the map stays as it
 * is; addExceptionDay reaches the map only after buildDayMappings.
 */
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LxOrbinDocument/Model/Project/OrbProjectCalendar.h"
#include "LxOrbinDocument/Model/Project/OrbinDocumentConfig.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/DateContext.h"
#include "support/UtcDate.h"
#include "utility/DateExtensions.h"
#include "utility/DateUnits.h"

namespace {

using platform::Date;
using platform::ScopedTimeZoneAndLocale;

// Berlin's clocks change at 02:00; until 2019 Sao Paulo's changed at midnight, so that
// 2018-11-04 began at 01:00.
const char* const kZones[] = {"UTC", "Europe/Berlin", "America/Sao_Paulo"};

// The instant of a local wall-clock time in the pinned zone (the first instant of a day whose
// midnight was skipped).
Date local(int year, int month, int day, int hour = 0) {
    return platform::Calendar::current()
        .date({.year = year, .month = month, .day = day, .hour = hour})
        .value();
}

// The map of this calendar spans 2023-01-01 to 2025-01-31, a year beyond either end of January
// 2024, as the counter test checks; singularities is the exception string of day offsets separated
// by semicolons.
std::shared_ptr<OrbProjectCalendar> january2024(std::string_view singularities = "") {
    return OrbProjectCalendar::create(local(2024, 1, 1), local(2024, 1, 31), singularities);
}

// Every item's index is the number of working days before it.
void expectConsistentMap(const OrbProjectCalendar& calendar) {
    // mappings() holds one item per calendar day from start() to end(), both ends included, so a
    // one-day map has one item.
    const auto items = calendar.mappings();
    ASSERT_EQ(static_cast<std::int64_t>(items.size()),
              lx::days(calendar.end(), calendar.start()) + 1);
    std::int64_t before = 0;
    for (const auto& item : items) {
        // The index excludes the item's own day: a working first day has index 0, and the Saturday
        // after a full week carries the five of Monday to Friday.
        ASSERT_EQ(item.workingDayIndex, before);
        before += item.isWorkingDay ? 1 : 0;
    }
}

// Reading keeps each accepted offset in the order written, duplicates included, and drops the
// rest; rowData writes the kept offsets back sorted, and is nullopt when none are kept, including
// for strings of only whitespace.
TEST(OrbProjectCalendar, ExceptionStringReadsDayOffsetsAndWritesThemSorted) {
    struct Case {
        std::string singularities;
        std::vector<std::int64_t> offsets;  // as read, in order
        std::optional<std::string> rowData;
    };
    // Empty pieces and 'x' are dropped, and of the five spellings of 5 in one case only a single 5
    // is read; offsets outside the document date range, or too large for an int64_t, are dropped
    // as well.
    const Case cases[] = {
        {"8766;8767", {8766, 8767}, "8766;8767"},
        {"8767;8766", {8767, 8766}, "8766;8767"},
        {"", {}, std::nullopt},
        {"  ", {}, std::nullopt},
        {"\n", {}, std::nullopt},
        {";5;x;;7", {5, 7}, "5;7"},
        {"-3", {-3}, "-3"},
        {"+5; 5;5 ;0x5;5.0", {5}, "5"},
        {"8766;8766", {8766, 8766}, "8766;8766"},
        {"6882", {6882}, "6882"},  // 2018-11-04, whose midnight Sao Paulo skipped
        // Days outside the document date range, and offsets no calendar can reach.
        {"80000;-40000;8766", {8766}, "8766"},
        {"99999999999999999999;9223372036854775807;-9223372036854775808;1", {1}, "1"},
    };
    for (const char* zone : kZones) {
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        // Each zone gets its own epoch: the expected dates add the offset in days to local
        // midnight of 2000-01-01 and drop the time of day, so an offset names a local day.
        const Date epoch = local(2000, 1, 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " [" + c.singularities + "]");
            const auto calendar = january2024(c.singularities);
            std::vector<Date> expected;
            for (const std::int64_t offset : c.offsets) {
                expected.push_back(lx::toDayOnly(epoch + LxDays(offset)));
            }
            EXPECT_EQ(calendar->exceptions(), expected);
            EXPECT_EQ(calendar->getExceptionDayIndexsList(), c.offsets);
            EXPECT_EQ(calendar->rowData(), c.rowData);
        }
    }
}

// An offset counts calendar dates from 2000-01-01, so it names the same date in every zone, also
// across a day the zone skipped (Apia and Fakaofo skipped 2011-12-30, Kiritimati 1994-12-31,
// Kwajalein 1993-08-21), and reading and writing it back undo each other.
TEST(OrbProjectCalendar, ExceptionOffsetsNameTheSameDateInEveryZone) {
    using namespace std::chrono;
    const char* const zones[] = {"UTC",
                                 "Europe/Berlin",
                                 "America/Sao_Paulo",
                                 "Pacific/Apia",
                                 "Pacific/Kiritimati",
                                 "Pacific/Kwajalein",
                                 "Pacific/Fakaofo"};
    // The dates sit on both sides of the dates that Apia, Fakaofo, Kiritimati and Kwajalein
    // skipped, and on the Sao Paulo day whose midnight was skipped.
    const year_month_day days[] = {
        2013y / 9 / 9,  2012y / 1 / 1,  2011y / 12 / 31, 2011y / 12 / 29,
        2024y / 1 / 1,  1995y / 1 / 1,  1994y / 12 / 30, 1993y / 8 / 22,
        1993y / 8 / 20, 1990y / 6 / 15, 2018y / 11 / 4,  2000y / 1 / 1,
    };
    for (const char* zone : zones) {
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        for (const year_month_day& day : days) {
            // The offset comes from std::chrono's calendar and does not depend on any zone; for
            // example, 2024-01-01 gives 8766 and 2000-01-01 gives 0.
            const auto offset = (sys_days(day) - sys_days(2000y / 1 / 1)).count();
            const std::string text = std::to_string(offset);
            SCOPED_TRACE(std::string(zone) + " [" + text + "]");
            const auto calendar = january2024(text);
            ASSERT_EQ(calendar->exceptions().size(), 1u);
            const Date read = calendar->exceptions().front();
            EXPECT_EQ(lx::year(read), static_cast<int>(day.year()));
            EXPECT_EQ(lx::month(read), static_cast<int>(static_cast<unsigned>(day.month())));
            EXPECT_EQ(lx::day(read), static_cast<int>(static_cast<unsigned>(day.day())));
            EXPECT_EQ(calendar->rowData(), text);
            // Reading the written string again must write the same string, so a round trip through
            // rowData never moves a date by a day.
            EXPECT_EQ(january2024(calendar->rowData().value_or(""))->rowData(), text);
        }
    }
}

TEST(OrbProjectCalendar, ExceptionStringNamesLocalDays) {
    const ScopedTimeZoneAndLocale pinned("Europe/Berlin", "en_US");
    // Berlin is an hour ahead of UTC in winter, so local midnight of 2024-01-01 (8766) is 23:00
    // UTC on the day before, and -3 is local midnight of 1999-12-29.
    const auto calendar = january2024("8766;-3");
    EXPECT_EQ(calendar->exceptions(),
              (std::vector{utcDate(2023, 12, 31, 23), utcDate(1999, 12, 28, 23)}));
}

TEST(OrbProjectCalendar, MapReachesAYearBeyondEitherEnd) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        // Start and finish come in reverse and with a time of day. The map takes the earlier day
        // as its start, drops the 14:00 and reaches a year beyond each end, giving 2023-03-01 to
        // 2025-03-10.
        const auto calendar =
            OrbProjectCalendar::create(local(2024, 3, 10, 14), local(2024, 3, 1), "");
        EXPECT_EQ(calendar->start(), local(2023, 3, 1));
        EXPECT_EQ(calendar->end(), local(2025, 3, 10));
        expectConsistentMap(*calendar);
    }
}

// A count runs from the start day up to, but not including, the finish day, so Monday to the next
// Monday gives 5 and swapped ends give -5. 2024 begins on a Monday and has 366 days, so it gives
// 52 weeks of 5 plus Monday 30 and Tuesday 31 December: 262.
TEST(OrbProjectCalendar, CountsWorkingDaysFromStartDayToFinishDay) {
    struct Case {
        const char* what;
        Date start;
        Date finish;
        std::int64_t expected;
    };
    for (const char* zone : kZones) {
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        // The finish in 2200 lies outside the document date range, and the count is then 0.
        const Case cases[] = {
            {"a week", local(2024, 1, 8), local(2024, 1, 15), 5},
            {"backwards", local(2024, 1, 15), local(2024, 1, 8), -5},
            {"a weekend", local(2024, 1, 13), local(2024, 1, 14), 0},
            {"times of day do not count", local(2024, 1, 8, 18), local(2024, 1, 15, 9), 5},
            {"a whole year", local(2024, 1, 1), local(2025, 1, 1), 262},
            {"over the spring change in Europe", local(2024, 3, 25), local(2024, 4, 1), 5},
            {"over the autumn change in Europe", local(2024, 10, 21), local(2024, 10, 28), 5},
            {"over the skipped midnight in Brazil", local(2018, 11, 1), local(2018, 11, 8), 5},
            {"outside the document date range", local(2024, 1, 8), local(2200, 1, 8), 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + ": " + c.what);
            // Each case gets a fresh calendar, so widening caused by one case never shapes the
            // next, and the map must stay consistent after every count.
            const auto calendar = january2024();
            EXPECT_EQ(calendar->countOfWorkingDays(c.start, c.finish), c.expected);
            expectConsistentMap(*calendar);
        }
    }
}

// A counter answers what its calendar answers inside the map it copied, and none outside it,
// where the calendar would widen its map first; changes of the calendar never reach it.
TEST(OrbProjectCalendar, WorkingDayCounterCountsAsTheCalendarInsideItsMap) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        // 8766 and 8772 flip Monday 2024-01-01 and Sunday 2024-01-07, so the counter's copy
        // carries exceptions as well as plain weekdays.
        const auto calendar = january2024("8766;8772");
        const OrbProjectCalendar::WorkingDayCounter counter = calendar->workingDayCounter();
        // These pairs stay within the copied map, 2023-01-01 to 2025-01-31, in either order and
        // with times of day. The last pair reaches 2200, outside the document date range, where
        // counter and calendar answer alike.
        const std::pair<Date, Date> inside[] = {
            {local(2024, 1, 1), local(2024, 1, 31)}, {local(2024, 1, 15, 18), local(2023, 2, 3, 9)},
            {local(2024, 3, 25), local(2024, 4, 1)}, {local(2023, 1, 1), local(2025, 1, 31, 23)},
            {local(2024, 1, 8), local(2200, 1, 8)},
        };
        for (const auto& [start, finish] : inside) {
            EXPECT_EQ(counter.countOfWorkingDays(start, finish),
                      calendar->countOfWorkingDays(start, finish));
        }
        // 2026-01-08 and 2022-12-31 lie inside the document range but outside the copy, so the
        // counter answers nullopt, and asking it leaves the calendar's own start at 2023-01-01.
        EXPECT_EQ(counter.countOfWorkingDays(local(2024, 1, 8), local(2026, 1, 8)), std::nullopt);
        EXPECT_EQ(counter.countOfWorkingDays(local(2022, 12, 31), local(2024, 1, 8)), std::nullopt);
        EXPECT_EQ(calendar->start(), local(2023, 1, 1));

        // Tuesday 2024-01-09 becomes non-working in the calendar only, so the calendar's week
        // drops from 5 to 4 while the counter keeps 5.
        const auto before = counter.countOfWorkingDays(local(2024, 1, 8), local(2024, 1, 15));
        calendar->changeWorkingDay(local(2024, 1, 9));
        EXPECT_EQ(counter.countOfWorkingDays(local(2024, 1, 8), local(2024, 1, 15)), before);
        EXPECT_NE(calendar->countOfWorkingDays(local(2024, 1, 8), local(2024, 1, 15)), before);
    }
}

// Each listed day flips the weekday rule. Saturday 13 becomes working and lifts the week from
// Monday 8 to 6, Wednesday 10 stops working and drops it to 4, and a day listed twice flips back.
TEST(OrbProjectCalendar, ExceptionDaysFlipTheirDayEitherWay) {
    struct Case {
        const char* singularities;
        bool saturday13;
        bool wednesday10;
        std::int64_t weekFromMonday8;
    };
    // 8778 is Saturday 2024-01-13, 8775 Wednesday 2024-01-10.
    const Case cases[] = {
        {"", false, true, 5},          {"8778", true, true, 6},       {"8775", false, false, 4},
        {"8778;8775", true, false, 5}, {"8778;8778", false, true, 5},
    };
    for (const char* zone : kZones) {
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(zone) + " [" + c.singularities + "]");
            const auto calendar = january2024(c.singularities);
            // 15:00 on the Saturday answers for the whole day.
            EXPECT_EQ(calendar->isWorkingDay(local(2024, 1, 13, 15)), c.saturday13);
            EXPECT_EQ(calendar->isWorkingDay(local(2024, 1, 10)), c.wednesday10);
            EXPECT_EQ(calendar->countOfWorkingDays(local(2024, 1, 8), local(2024, 1, 15)),
                      c.weekFromMonday8);
        }
    }
}

// addExceptionDay updates the list and rowData at once but leaves the map as built, so Wednesday
// 10 still reads as working until buildDayMappings runs.
TEST(OrbProjectCalendar, AddedExceptionDayCountsOnlyFromTheNextRebuild) {
    const auto calendar = january2024();
    calendar->addExceptionDay(local(2024, 1, 10));
    EXPECT_EQ(calendar->rowData(), "8775");
    EXPECT_TRUE(calendar->isWorkingDay(local(2024, 1, 10)));

    calendar->buildDayMappings();
    EXPECT_FALSE(calendar->isWorkingDay(local(2024, 1, 10)));
}

// A kept date keeps its time of day. 10 January at 18:00 is refused because 8775 already lists
// that day at midnight; the date in 2300 and NaN are refused as well.
TEST(OrbProjectCalendar, AddExceptionDayKeepsTheDateAndRefusesItsDayTwiceAndFarDates) {
    const auto calendar = january2024("8775");
    calendar->addExceptionDay(local(2024, 1, 10, 18));
    calendar->addExceptionDay(local(2024, 1, 11, 18));
    calendar->addExceptionDay(local(2300, 1, 11));
    calendar->addExceptionDay(Date(std::nan("")));
    EXPECT_EQ(calendar->exceptions(), (std::vector{local(2024, 1, 10), local(2024, 1, 11, 18)}));
}

// Offsets count whole local days: 18:00 on 1999-12-29 is -2.25 days from the epoch and is written
// -3, its own day, not -2, while 18:00 on 2000-01-02 gives 1.
TEST(OrbProjectCalendar, DayBefore2000WithATimeOfDayIsWrittenAsItsOwnDay) {
    const auto calendar = january2024();
    calendar->addExceptionDay(local(1999, 12, 29, 18));
    calendar->addExceptionDay(local(2000, 1, 2, 18));
    EXPECT_EQ(calendar->rowData(), "-3;1");
    EXPECT_EQ(calendar->getExceptionDayIndexsList(), (std::vector<std::int64_t>{-3, 1}));
}

// setDayExceptionString replaces the whole list, so 8778 no longer makes Saturday 13 working. It
// also rebuilds the map at once, so Wednesday 10 stops working without a call to buildDayMappings.
TEST(OrbProjectCalendar, ReplacingExceptionsRebuildsTheMap) {
    const auto calendar = january2024("8778");
    calendar->setDayExceptionString("8775");
    EXPECT_FALSE(calendar->isWorkingDay(local(2024, 1, 13)));
    EXPECT_FALSE(calendar->isWorkingDay(local(2024, 1, 10)));

    // setDayExceptions drops the second, identical instant and keeps the given times of day; the
    // rebuilt map then reflects only the 13th and the 9th.
    calendar->setDayExceptions({local(2024, 1, 13, 9), local(2024, 1, 13, 9), local(2024, 1, 9)});
    EXPECT_EQ(calendar->exceptions(), (std::vector{local(2024, 1, 13, 9), local(2024, 1, 9)}));
    EXPECT_TRUE(calendar->isWorkingDay(local(2024, 1, 13)));
    EXPECT_TRUE(calendar->isWorkingDay(local(2024, 1, 10)));
    EXPECT_FALSE(calendar->isWorkingDay(local(2024, 1, 9)));
}

TEST(OrbProjectCalendar, ChangeWorkingDayTogglesTheDayInTheList) {
    const auto calendar = january2024("8766;8775");
    // Toggling Saturday 13 at 15:00 lists it; toggling it again at 08:00 finds the same day and
    // removes it, which restores the string as read.
    calendar->changeWorkingDay(local(2024, 1, 13, 15));
    EXPECT_TRUE(calendar->isWorkingDay(local(2024, 1, 13)));
    calendar->changeWorkingDay(local(2024, 1, 13, 8));
    EXPECT_FALSE(calendar->isWorkingDay(local(2024, 1, 13)));
    EXPECT_EQ(calendar->rowData(), "8766;8775");

    // A listed midnight is removed, then appended at the end.
    calendar->changeWorkingDay(local(2024, 1, 1, 12));
    EXPECT_TRUE(calendar->isWorkingDay(local(2024, 1, 1)));
    calendar->changeWorkingDay(local(2024, 1, 1));
    // exceptions() keeps the order of toggling, not of the dates, while rowData still writes the
    // offsets sorted.
    EXPECT_EQ(calendar->exceptions(), (std::vector{local(2024, 1, 10), local(2024, 1, 1)}));
    EXPECT_FALSE(calendar->isWorkingDay(local(2024, 1, 1)));

    // A day outside the map widens it to take the day in.
    calendar->changeWorkingDay(local(2030, 6, 4));
    EXPECT_FALSE(calendar->isWorkingDay(local(2030, 6, 4)));
    // Widening takes 2030-06-04 in and reaches a year past it.
    EXPECT_EQ(calendar->end(), local(2031, 6, 4));
}

// Each widening first takes the asked date in, then moves both ends a year further out. Asking
// about 2030-01-31 moves the start from 2023-01-01 to 2022-01-01 and the end to 2031-01-31; asking
// about 2015-03-01 then gives 2014-03-01 to 2032-01-31.
TEST(OrbProjectCalendar, QuestionsOutsideTheMapWidenItByAYearBeyond) {
    const auto calendar = january2024();
    EXPECT_TRUE(calendar->isWorkingDay(local(2030, 1, 31)));  // a Thursday
    EXPECT_EQ(calendar->start(), local(2022, 1, 1));
    EXPECT_EQ(calendar->end(), local(2031, 1, 31));

    EXPECT_FALSE(calendar->isWorkingDay(local(2015, 3, 1)));  // a Sunday
    EXPECT_EQ(calendar->start(), local(2014, 3, 1));
    EXPECT_EQ(calendar->end(), local(2032, 1, 31));
    expectConsistentMap(*calendar);
}

TEST(OrbProjectCalendar, DaysAfterASkippedMidnightKeepTheirOwnStatus) {
    const ScopedTimeZoneAndLocale pinned("America/Sao_Paulo", "en_US");
    // The map begins on 2018-11-04, whose first instant is 01:00.
    const auto fromSkippedDay =
        OrbProjectCalendar::create(local(2019, 11, 4), local(2019, 11, 4), "");
    // The day's first instant is 01:00 local time under summer time, two hours behind UTC, which
    // is 03:00 UTC.
    EXPECT_EQ(fromSkippedDay->start(), utcDate(2018, 11, 4, 3));
    EXPECT_FALSE(fromSkippedDay->isWorkingDay(local(2018, 11, 4)));  // Sunday
    EXPECT_TRUE(fromSkippedDay->isWorkingDay(local(2018, 11, 5)));   // Monday

    // A year before that day's 01:00 is not the start of 2017-11-04: the map still starts
    // at its midnight.
    const auto toSkippedDay =
        OrbProjectCalendar::create(local(2018, 11, 4), local(2018, 11, 4), "");
    EXPECT_EQ(toSkippedDay->start(), local(2017, 11, 4));
    EXPECT_EQ(toSkippedDay->end(), local(2019, 11, 4));
    EXPECT_FALSE(toSkippedDay->isWorkingDay(local(2017, 11, 5)));  // Sunday
    EXPECT_TRUE(toSkippedDay->isWorkingDay(local(2017, 11, 6)));   // Monday
    expectConsistentMap(*toSkippedDay);
}

// Zones that skipped a whole date when they crossed the date line: every day after the gap keeps
// its own weekday, working days are counted and added over it, and an exception day on the date
// that never happened stays in the string as written without flipping a neighbour.
TEST(OrbProjectCalendar, ZonesThatSkippedADateKeepEachDaysWeekday) {
    using namespace std::chrono;
    struct Case {
        const char* zone;
        year_month_day skipped;
    };
    const Case cases[] = {{"Pacific/Apia", 2011y / 12 / 30},
                          {"Pacific/Fakaofo", 2011y / 12 / 30},
                          {"Pacific/Kwajalein", 1993y / 8 / 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        const ScopedTimeZoneAndLocale pinned(c.zone, "en_US");
        const sys_days skipped(c.skipped);
        // Returns local midnight, or the given hour, of a chrono date in the pinned zone; the
        // skipped date itself, which has no instant, is never passed here.
        const auto localDay = [](sys_days day, int hour = 0) {
            const year_month_day date(day);
            return local(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                         static_cast<int>(unsigned(date.day())), hour);
        };
        // The expected weekday comes from the chrono calendar, where c_encoding gives 0 for Sunday
        // and 6 for Saturday, so after the gap a day keeps its calendar weekday rather than one
        // counted through local days.
        const auto isWeekday = [](sys_days day) {
            const unsigned number = weekday(day).c_encoding();
            return number != 0 && number != 6;
        };
        const auto calendar = OrbProjectCalendar::create(localDay(skipped - days(30)),
                                                         localDay(skipped + days(30)), "");
        std::int64_t weekdays = 0;
        // Checks noon of each of the 28 days around the gap, leaving out the skipped date.
        // weekdays sums the expected working days for the count below, whose finish day is
        // excluded just as the loop's end is.
        for (sys_days day = skipped - days(14); day < skipped + days(14); day += days(1)) {
            if (day != skipped) {
                SCOPED_TRACE(std::to_string((day - skipped).count()));
                EXPECT_EQ(calendar->isWorkingDay(localDay(day, 12)), isWeekday(day));
                weekdays += isWeekday(day) ? 1 : 0;
            }
        }
        EXPECT_EQ(calendar->countOfWorkingDays(localDay(skipped - days(14)),
                                               localDay(skipped + days(14))),
                  weekdays);

        // Three working days from the day before the gap: the finish is the day after the third.
        std::vector<sys_days> working;
        // Collects the first four weekdays from the day before the gap, stepping over the skipped
        // date.
        for (sys_days day = skipped - days(1); working.size() < 4; day += days(1)) {
            if (day != skipped && isWeekday(day)) {
                working.push_back(day);
            }
        }
        // The finish keeps the start's 09:00, while adding 3 working days from working[0] lands on
        // working[3] at midnight.
        EXPECT_EQ(
            calendar->getFinishDateFromStartDateByWorkingDays(localDay(skipped - days(1), 9), 3),
            localDay(working[2] + days(1), 9));
        EXPECT_EQ(calendar->getWorkingDayByAddWorkingDays(localDay(working[0]), 3),
                  localDay(working[3]));

        // Builds four consecutive offsets with the skipped date second among them, so the string
        // names one date that has no instant.
        const auto skippedOffset = (skipped - sys_days(2000y / 1 / 1)).count();
        std::string text;
        for (std::int64_t offset = skippedOffset - 1; offset <= skippedOffset + 2; ++offset) {
            text += (text.empty() ? "" : ";") + std::to_string(offset);
        }
        const auto excepted = OrbProjectCalendar::create(localDay(skipped - days(30)),
                                                         localDay(skipped + days(30)), text);
        // The string and a clone's string keep all four offsets, while exceptions() holds only the
        // three dates that exist.
        EXPECT_EQ(excepted->rowData(), text);
        EXPECT_EQ(excepted->clone()->rowData(), text);
        EXPECT_EQ(excepted->exceptions(),
                  (std::vector{localDay(skipped - days(1)), localDay(skipped + days(1)),
                               localDay(skipped + days(2))}));
        // Offsets -1, 1 and 2 are listed and flip their weekday rule, while 3 is unlisted and
        // keeps it, so the skipped date's entry flips no neighbour.
        for (const int offset : {-1, 1, 2, 3}) {
            const sys_days day = skipped + days(offset);
            SCOPED_TRACE(std::to_string(offset));
            EXPECT_EQ(excepted->isWorkingDay(localDay(day)), isWeekday(day) != (offset != 3));
        }
    }
}

TEST(OrbProjectCalendar, FinishAfterWorkingDaysIsTheDayAfterTheLastOne) {
    for (const char* zone : kZones) {
        SCOPED_TRACE(zone);
        const ScopedTimeZoneAndLocale pinned(zone, "en_US");
        const auto calendar = january2024();
        // From Friday 12 at 09:00, three working days are Friday, Monday and Tuesday, so the
        // finish is Wednesday 17 at 09:00. One working day finishes on Saturday 13, the day after
        // Friday; zero and negative counts leave the start as it is.
        const Date friday = local(2024, 1, 12, 9);
        EXPECT_EQ(calendar->getFinishDateFromStartDateByWorkingDays(friday, 3),
                  local(2024, 1, 17, 9));
        EXPECT_EQ(calendar->getFinishDateFromStartDateByWorkingDays(friday, 1),
                  local(2024, 1, 13, 9));
        EXPECT_EQ(calendar->getFinishDateFromStartDateByWorkingDays(friday, 0), friday);
        EXPECT_EQ(calendar->getFinishDateFromStartDateByWorkingDays(friday, -2), friday);
        // Wednesday 2018-10-31 plus five counts Oct 31 and Nov 1, 2, 5 and 6, and finishes on Nov
        // 7, across the midnight Sao Paulo skipped on the 4th.
        EXPECT_EQ(calendar->getFinishDateFromStartDateByWorkingDays(local(2018, 10, 31, 9), 5),
                  local(2018, 11, 7, 9));
        // Outside the document date range the days are calendar days.
        EXPECT_EQ(calendar->getFinishDateFromStartDateByWorkingDays(local(2300, 1, 5), 3),
                  local(2300, 1, 8));
    }
}

TEST(OrbProjectCalendar, WalksToWorkingDays) {
    const auto calendar = january2024("8775");
    const Date friday = local(2024, 1, 12, 9);
    // With 10 January off, the results are midnights. Adding 0 to Saturday 13 moves on to Monday
    // 15, -1 from Monday 15 goes back to Friday 12, and 2 from Monday 8 counts Tuesday 9 and then,
    // passing Wednesday 10, Thursday 11.
    EXPECT_EQ(calendar->getWorkingDayByAddWorkingDays(friday, 1), local(2024, 1, 15));
    EXPECT_EQ(calendar->getWorkingDayByAddWorkingDays(local(2024, 1, 13), 0), local(2024, 1, 15));
    EXPECT_EQ(calendar->getWorkingDayByAddWorkingDays(local(2024, 1, 15), -1), local(2024, 1, 12));
    EXPECT_EQ(calendar->getWorkingDayByAddWorkingDays(local(2024, 1, 8), 2), local(2024, 1, 11));

    EXPECT_EQ(calendar->getNextWorkingDayFromDateIncludeCurrent(friday), local(2024, 1, 12));
    EXPECT_EQ(calendar->getNextWorkingDayFromDateIncludeCurrent(local(2024, 1, 14)),
              local(2024, 1, 15));
    EXPECT_EQ(calendar->getPreviousWorkingDayFromDateIncludeCurrent(local(2024, 1, 14)),
              local(2024, 1, 12));
    // Wednesday 10 is listed and off, so the previous working day from its noon is Tuesday 9.
    EXPECT_EQ(calendar->getPreviousWorkingDayFromDateIncludeCurrent(local(2024, 1, 10, 12)),
              local(2024, 1, 9));
}

TEST(OrbProjectCalendar, DatesFarOutsideTheDocumentRangeNeverGrowTheMap) {
    // Both ends are clamped: the map spans the document config's minimum and maximum dates, each
    // widened by a year and cut to a whole day.
    const auto calendar = OrbProjectCalendar::create(Date(1e20), Date(-1e20), "");
    const OrbinDocumentConfig& range = OrbinDocumentConfig::shared();
    EXPECT_EQ(calendar->start(), lx::toDayOnly(range._mindate - LxYears(1)));
    EXPECT_EQ(calendar->end(), lx::toDayOnly(range._maxdate + LxYears(1)));

    // From here on the map keeps its size while dates in 3000, at ±1e20 and NaN are answered.
    // 3000-01-01 is a Wednesday, 3000-01-04 a Saturday that the toggle makes working, and the next
    // working day after Sunday 3000-01-05 is Monday 3000-01-06.
    const std::size_t size = calendar->mappings().size();
    EXPECT_TRUE(calendar->isWorkingDay(local(3000, 1, 1)));  // a Wednesday
    EXPECT_FALSE(calendar->isWorkingDay(local(3000, 1, 4)));
    calendar->changeWorkingDay(local(3000, 1, 4));
    EXPECT_TRUE(calendar->isWorkingDay(local(3000, 1, 4)));
    EXPECT_EQ(calendar->getNextWorkingDayFromDateIncludeCurrent(local(3000, 1, 5)),
              local(3000, 1, 6));
    calendar->isWorkingDay(Date(1e20));
    calendar->getNextWorkingDayFromDateIncludeCurrent(Date(1e20));
    calendar->getPreviousWorkingDayFromDateIncludeCurrent(Date(-1e20));
    calendar->isWorkingDay(Date(std::nan("")));
    EXPECT_EQ(calendar->mappings().size(), size);
    EXPECT_EQ(calendar->countOfWorkingDays(Date(std::nan("")), local(2024, 1, 1)), 0);
}

TEST(OrbProjectCalendar, CloneReachesAYearFurtherAndReadsItsDaysAgain) {
    const auto calendar = january2024("8775");
    calendar->addExceptionDay(local(2024, 1, 13, 18));
    // The clone reads its list back from rowData, so 18:00 on Saturday 13 becomes that day's
    // midnight. It builds a fresh map a year further out on each side than the original's
    // 2023-01-01 to 2025-01-31, so the added day counts in the clone although the original's map
    // was never rebuilt.
    const auto copy = calendar->clone();
    EXPECT_EQ(copy->start(), local(2022, 1, 1));
    EXPECT_EQ(copy->end(), local(2026, 1, 31));
    EXPECT_EQ(copy->exceptions(), (std::vector{local(2024, 1, 10), local(2024, 1, 13)}));
    EXPECT_TRUE(copy->isWorkingDay(local(2024, 1, 13)));

    // The copy's list is its own: removing 10 January from it leaves the original's string
    // unchanged.
    copy->changeWorkingDay(local(2024, 1, 10));
    EXPECT_EQ(calendar->rowData(), "8775;8778");
    EXPECT_EQ(copy->rowData(), "8778");
}

TEST(OrbProjectCalendar, ThreadsMayAskWhileTheMapWidens) {
    const auto calendar = january2024();
    std::vector<std::thread> threads;
    // Four threads widen the map in both directions at once. Even offsets step a year forward on
    // each pass, up to 2059, and odd ones a year back, down to 1989; each pass asks for a week's
    // count from 1 January plus the thread's offset.
    for (int offset = 0; offset < 4; ++offset) {
        threads.emplace_back([&calendar, offset] {
            for (int year = 2024; year < 2060; ++year) {
                const int sign = offset % 2 == 0 ? 1 : -1;
                const Date monday = utcDate(2024 + sign * (year - 2024), 1, 1) + LxDays(offset);
                calendar->countOfWorkingDays(monday, monday + LxDays(7));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // After all threads join, the map must still index every day consistently and count the week
    // from 2059-01-05 as 5.
    expectConsistentMap(*calendar);
    EXPECT_EQ(calendar->countOfWorkingDays(utcDate(2059, 1, 5), utcDate(2059, 1, 12)), 5);
}

}  // namespace
