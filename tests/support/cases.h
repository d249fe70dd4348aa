// One loop for a table of cases (struct Case { input; expected; }): every
// failure inside the check names the case it came from: by the case's
// `what` or `name` when it has one, else by what `label(c)` gives, else by
// its place in the table. An ASSERT in the check ends that case and goes on with the
// next.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>

template <class Cases, class Label, class Check>
void for_each_case(const Cases& cases, Label&& label, Check&& check) {
    for (const auto& c : cases) {
        std::ostringstream name;
        name << label(c);
        SCOPED_TRACE(name.str());
        check(c);
    }
}

// A key code or an attribute as a label: hex digits, e.g. "1C0D".
inline std::string hex_label(unsigned value, int digits = 4) {
    std::ostringstream text;
    text << std::uppercase << std::hex;
    text.width(digits);
    text.fill('0');
    text << value;
    return text.str();
}

template <class Cases, class Check>
void for_each_case(const Cases& cases, Check&& check) {
    size_t index = 0;
    for_each_case(
        cases,
        [&index](const auto& c) {
            std::ostringstream name;
            if constexpr (requires { name << c.what; })
                name << c.what;
            else if constexpr (requires { name << c.name; })
                name << c.name;
            else
                name << "case " << index;
            ++index;
            return name.str();
        },
        check);
}
