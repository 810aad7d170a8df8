// The state and ZIP checks: which State and Zip pairs warn, and with which message.
#include "lists/validation.h"

#include <gtest/gtest.h>

#include <string>

#include "core/mailing_list.h"
#include "core/program_state.h"
#include "support/program_fixture.h"
#include "tui/keys.h"

namespace {

class Validation : public ProgramFixture {
protected:
    // The message the check showed in the error box, "" when it showed none. With no key
    // scripted, a box ends the run while it waits; the box's text row is screen row 11.
    std::string warning_of(const char* state, const char* zip, bool check_state_too) {
        field_set(app().working_record, kState, state);
        field_set(app().working_record, kZip, zip);
        const bool returned = run([&] {
            if (check_state_too) check_state();
            else EXPECT_EQ(check_zip(key::kEnter), key::kEnter);
        });
        if (returned) return "";
        std::string text = text_at(11, 16, 50);
        const size_t first = text.find_first_not_of(' ');
        const size_t last = text.find_last_not_of(' ');
        return first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }
};

constexpr const char* kBadState = "Warning.  Not a valid state abbreviation.";
constexpr const char* kNoMatch = "Warning.  Zip code does not match state.";

TEST_F(Validation, StateWarnings) {
    struct Case {
        const char* state;
        const char* warning;
    };
    const Case cases[] = {
        {"KS", ""},        {"ks", ""},       {"Ks", ""},
        {"KX", kBadState}, {"K", ""},  // a letter of the list
        {"E-", ""},                    // a pair across a "-" of the list
        {"GW", ""},        {"WT", ""},       {"PR", ""},
        {"UT", ""},        {"MO", ""},       {"ON", kBadState},
        {"  ", kBadState}, {"Q", kBadState}, {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(warning_of(c.state, "", true), c.warning) << "'" << c.state << "'";
}

TEST_F(Validation, ZipWarnings) {
    struct Case {
        const char* state;
        const char* zip;
        const char* warning;
    };
    const Case
        cases[] =
            {
                {"KS", "66101-", ""},
                {"ks", "66101-1234", ""},
                {"MO", "66101-", kNoMatch},
                {"ME", "03901-", ""},
                {"ME", "04988-", ""},
                {"NH", "03901-", kNoMatch},
                {"NY", "00501-", kNoMatch},
                {"PR", "00601-", ""},
                {"FL", "34601-", ""},
                {"FL", "34501-", kNoMatch},
                {"GW", "96910-", ""},
                {"AK", "99950-", ""},
                {"KS", "", kNoMatch},         // an empty Zip reads as prefix 0: no state there
                {"ON", "K1A-0B1", kNoMatch},  // a Canadian code reads as prefix 0 too
                {"", "K1A-0B1", ""},          // no State: no check
                {"", "12345-", ""},
                {"KS", "-12-345", kNoMatch},  // a negative prefix is no state's, never outside the table
                {"KS", "-99", kNoMatch},
                {"KS", " 66", kNoMatch},  // leading blank skipped: prefix 66 is CT
                {"CT", " 66", ""},
                {"K", "66101-", kNoMatch},  // one letter never matches an entry
            };
    for (const Case& c : cases)
        EXPECT_EQ(warning_of(c.state, c.zip, false), c.warning)
            << "'" << c.state << "' '" << c.zip << "'";
}

TEST_F(Validation, PrefixTableBoundariesFollowTheRanges) {
    struct Case {
        int prefix;
        const char* state;
    };
    const Case cases[] = {
        {0, "  "},   {5, "  "},   {6, "PR"},   {9, "PR"},    {10, "MA"},  {27, "MA"},  {28, "RI"},
        {38, "NH"},  {39, "ME"},  {49, "ME"},  {50, "VT"},   {89, "NJ"},  {90, "NY"},  {149, "NY"},
        {150, "PA"}, {196, "PA"}, {197, "DE"}, {205, "DC"},  {206, "MD"}, {268, "WV"}, {269, "  "},
        {270, "NC"}, {342, "FL"}, {343, "  "}, {346, "FL"},  {349, "  "}, {350, "AL"}, {398, "  "},
        {400, "KY"}, {459, "  "}, {529, "  "}, {569, "  "},  {579, "  "}, {589, "  "}, {599, "MT"},
        {659, "  "}, {660, "KS"}, {693, "NE"}, {699, "  "},  {715, "  "}, {716, "AR"}, {799, "TX"},
        {817, "  "}, {839, "  "}, {849, "  "}, {869, "  "},  {888, "  "}, {889, "NV"}, {899, "  "},
        {966, "CA"}, {967, "HI"}, {968, "HI"}, {969, "GW"},  {970, "OR"}, {994, "WA"}, {995, "AK"},
        {999, "AK"}, {-1, "  "},  {-99, "  "}, {1000, "  "},
    };
    for (const Case& c : cases) EXPECT_STREQ(zip_prefix_state(c.prefix), c.state) << c.prefix;
}

}  // namespace
