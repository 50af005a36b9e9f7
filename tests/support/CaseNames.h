// Names for the cases of a parameterised test. Every table names its cases,
// so that test names stay readable and stay the same from run to run and when
// a row is added.
//
//     INSTANTIATE_TEST_SUITE_P(Replies, WebClassifyTest, ::testing::ValuesIn(kCases),
//                              testsupport::caseNames(&ClassifyCase::name));
//     INSTANTIATE_TEST_SUITE_P(Flags, EndFlagsTest, ::testing::Values(...),
//                              testsupport::caseNames([](const EndFlagsCase& c) { return c.hide ? "hide" : "show"; }));
//     INSTANTIATE_TEST_SUITE_P(Lists, NoServerTest, ::testing::Values("", "<servers>"), testsupport::caseNames());
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

namespace testsupport {

// A test name made of `text`: letters and digits stay, every other character
// becomes '_'; an empty text is "empty".
std::string testName(std::string_view text);

// A name generator that names each case by a text taken from it: a member
// (`&Case::name`) or a function of the case. The names of one table must
// differ.
template <class Name>
auto caseNames(Name name) {
    return [name](const auto& info) { return testName(std::invoke(name, info.param)); };
}

// A name generator for a table whose parameter is the text itself.
inline auto caseNames() {
    return [](const auto& info) { return testName(info.param); };
}

}  // namespace testsupport
