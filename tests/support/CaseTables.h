#pragma once
// Tables of cases for value-parameterized tests: every row type (`T<What>Case`, a plain aggregate) prints
// and names its tests through the two pieces here, so that a table needs no printer or name function of
// its own. googletest looks for a printer beside the printed type only, so a file with rows says
// `using CaseTables::operator<<;` in the namespace of its rows.

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace CaseTables {

namespace Detail {

// A row named for the reader: its Name is what a failure prints and the test is called.
template <class TRow, class = void> struct THasName : std::false_type
{
};
template <class TRow>
struct THasName<TRow, std::void_t<decltype(std::string(std::declval<const TRow&>().Name))>> : std::true_type
{
};

// Stands for any field in a brace initializer, so that a row's fields can be counted.
struct TAnyField
{
    template <class T> operator T() const;
};

template <class TRow, class TIndices, class = void> struct TTakes : std::false_type
{
};
template <class TRow, std::size_t... I>
struct TTakes<TRow, std::index_sequence<I...>, std::void_t<decltype(TRow{(void(I), TAnyField{})...})>>
    : std::true_type
{
};

template <class TRow, std::size_t Count = 0> constexpr std::size_t FieldCount()
{
    if constexpr (TTakes<TRow, std::make_index_sequence<Count + 1>>::value)
        return FieldCount<TRow, Count + 1>();
    else
        return Count;
}

template <class TRow> auto Fields(const TRow& row)
{
    constexpr std::size_t count = FieldCount<TRow>();
    static_assert(count >= 1 && count <= 10, "a row of 1 to 10 fields, none of them a C array");
    // clang-format off
    if constexpr (count == 1) { const auto& [a] = row; return std::tie(a); }
    else if constexpr (count == 2) { const auto& [a, b] = row; return std::tie(a, b); }
    else if constexpr (count == 3) { const auto& [a, b, c] = row; return std::tie(a, b, c); }
    else if constexpr (count == 4) { const auto& [a, b, c, d] = row; return std::tie(a, b, c, d); }
    else if constexpr (count == 5) { const auto& [a, b, c, d, e] = row; return std::tie(a, b, c, d, e); }
    else if constexpr (count == 6) { const auto& [a, b, c, d, e, f] = row; return std::tie(a, b, c, d, e, f); }
    else if constexpr (count == 7) { const auto& [a, b, c, d, e, f, g] = row; return std::tie(a, b, c, d, e, f, g); }
    else if constexpr (count == 8) { const auto& [a, b, c, d, e, f, g, h] = row; return std::tie(a, b, c, d, e, f, g, h); }
    else if constexpr (count == 9) { const auto& [a, b, c, d, e, f, g, h, i] = row; return std::tie(a, b, c, d, e, f, g, h, i); }
    else { const auto& [a, b, c, d, e, f, g, h, i, j] = row; return std::tie(a, b, c, d, e, f, g, h, i, j); }
    // clang-format on
}

} // namespace Detail

// A failure shows a named row by its Name, any other row as its fields in order: {"*.txt", "a.txt", true}.
template <class TRow, std::enable_if_t<std::is_class_v<TRow> && std::is_aggregate_v<TRow>, int> = 0>
std::ostream& operator<<(std::ostream& out, const TRow& row)
{
    if constexpr (Detail::THasName<TRow>::value) {
        out << row.Name;
    } else {
        const char* separator = "";
        out << '{';
        std::apply(
            [&](const auto&... fields) {
                ((out << separator << ::testing::PrintToString(fields), separator = ", "), ...);
            },
            Detail::Fields(row));
        out << '}';
    }
    return out;
}

// The tests of a table are called after their rows' Names (or the row itself where it is a string or an
// enumeration value with a printer of its names), and are numbered in the table's order where the rows
// have no name.
struct CaseName
{
    template <class TParam> std::string operator()(const ::testing::TestParamInfo<TParam>& info) const
    {
        if constexpr (Detail::THasName<TParam>::value)
            return std::string(info.param.Name);
        else if constexpr (std::is_convertible_v<TParam, std::string>)
            return std::string(info.param);
        else if constexpr (std::is_enum_v<TParam>)
            return ::testing::PrintToString(info.param);
        else
            return std::to_string(info.index);
    }
};

// The same for a table whose rows are told apart by one field, an enumeration value with a printer of its
// names: CaseTables::NamedBy(&TDirectionCase::Direction).
template <class TRow, class TField> auto NamedBy(TField TRow::*field)
{
    return [field](const ::testing::TestParamInfo<TRow>& info) {
        return ::testing::PrintToString(info.param.*field);
    };
}

} // namespace CaseTables
