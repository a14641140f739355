// Test support: names the cases of parameterised suites after their table rows, so that
// test names read like the rows and stay the same from build to build (without it gtest
// numbers the cases and CTest shows the rows' raw bytes, padding and pointers included).
// Use: INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::ValuesIn(kRows), zvtest::ParamName());
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <concepts>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zvtest {

namespace param_names_detail {

// Letters and digits stay; a minus sign before a digit becomes 'm' (so -1 and 1 differ);
// every other run of characters becomes one '_', none at either end. A text of nothing
// else reads as "empty" or as its bytes in hex.
inline std::string identifier(std::string_view text) {
  if (text.empty()) return "empty";
  std::string out;
  bool gap = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool minus = c == '-' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]));
    if (std::isalnum(c) || minus) {
      if (gap && !out.empty()) out += '_';
      gap = false;
      out += minus ? 'm' : char(c);
    } else {
      gap = true;
    }
  }
  if (!out.empty()) return out;
  static const char kHex[] = "0123456789abcdef";
  std::string hex(1, 'x');
  for (unsigned char c : text) hex += {kHex[c >> 4], kHex[c & 15]};
  return hex;
}

inline std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) {
    if (p.empty()) continue;
    if (!out.empty()) out += '_';
    out += p;
  }
  return out;
}

template <class T>
concept Named = requires(const T& r) { std::string(r.name); };
template <class T>
concept Labelled = requires(const T& r) { std::string(r.label); };
// A PrintTo of the row's own (found as gtest finds it, next to the row type).
template <class T>
concept OwnPrintTo = requires(const T& r, std::ostream* os) { PrintTo(r, os); };
template <class T>
concept Text = std::is_convertible_v<const T&, std::string_view>;
template <class T>
concept QtText = requires(const T& t) {
  { t.toStdString() } -> std::convertible_to<std::string>;
};
template <class T>
concept Range = requires(const T& t) {
  t.begin();
  t.end();
};
// Points, sizes and rectangles: Qt's (x(), width()) and those of plain fields (x, width).
template <class T>
concept PointCalls = requires(const T& t) {
  { t.x() } -> std::convertible_to<double>;
  { t.y() } -> std::convertible_to<double>;
};
template <class T>
concept PointFields = requires(const T& t) {
  { t.x } -> std::convertible_to<double>;
  { t.y } -> std::convertible_to<double>;
};
template <class T>
concept ExtentCalls = requires(const T& t) {
  { t.width() } -> std::convertible_to<double>;
  { t.height() } -> std::convertible_to<double>;
};
template <class T>
concept ExtentFields = requires(const T& t) {
  { t.width } -> std::convertible_to<double>;
  { t.height } -> std::convertible_to<double>;
};
template <class T>
concept Geometry = !std::is_aggregate_v<T> && (PointCalls<T> || PointFields<T> || ExtentCalls<T> || ExtentFields<T>);

template <class T>
std::string geometryName(const T& g) {
  const auto text = [](auto v) { return identifier(::testing::PrintToString(v)); };
  std::vector<std::string> parts;
  if constexpr (PointCalls<T>) parts = {text(g.x()), text(g.y())};
  else if constexpr (PointFields<T>) parts = {text(g.x), text(g.y)};
  if constexpr (ExtentCalls<T>) parts.push_back(text(g.width()) + "x" + text(g.height()));
  else if constexpr (ExtentFields<T>) parts.push_back(text(g.width) + "x" + text(g.height));
  return joined(parts);
}

// Qt's variants, "none" when not set.
template <class T>
concept Variant = requires(const T& t) {
  { t.isValid() } -> std::convertible_to<bool>;
  { t.toString().toStdString() } -> std::convertible_to<std::string>;
};

template <class T>
struct IsTuple : std::false_type {};
template <class... E>
struct IsTuple<std::tuple<E...>> : std::true_type {};
template <class A, class B>
struct IsTuple<std::pair<A, B>> : std::true_type {};

// Stands for any field when counting the fields of an aggregate row.
struct AnyField {
  template <class U>
  operator U&() const;
};
template <class T, std::size_t... I>
constexpr bool bracedWith(std::index_sequence<I...>) {
  return requires { T{(void(I), AnyField{})...}; };
}
// The most initialisers the row takes (fields without a default take no fewer).
template <class T, std::size_t N = 16>
constexpr std::size_t fieldCount() {
  if constexpr (N == 0 || bracedWith<T>(std::make_index_sequence<N>{}))
    return N;
  else
    return fieldCount<T, N - 1>();
}

template <class T>
std::optional<std::string> nameOf(const T& row);

// A field's part of its row's name; pointers and anything else without a stable print
// (addresses, callables) are left out.
template <class F>
std::string fieldName(const F& f) {
  if constexpr ((std::is_pointer_v<F> && !Text<F>) || std::is_member_pointer_v<F>)
    return {};
  else
    return nameOf(f).value_or(std::string());
}

template <class T>
std::string aggregateName(const T& row) {
  constexpr std::size_t n = fieldCount<T>();
  if constexpr (n == 12) {
    const auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5), fieldName(f6), fieldName(f7), fieldName(f8), fieldName(f9), fieldName(f10), fieldName(f11)});
  } else if constexpr (n == 11) {
    const auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5), fieldName(f6), fieldName(f7), fieldName(f8), fieldName(f9), fieldName(f10)});
  } else if constexpr (n == 10) {
    const auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8, f9] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5), fieldName(f6), fieldName(f7), fieldName(f8), fieldName(f9)});
  } else if constexpr (n == 9) {
    const auto& [f0, f1, f2, f3, f4, f5, f6, f7, f8] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5), fieldName(f6), fieldName(f7), fieldName(f8)});
  } else if constexpr (n == 8) {
    const auto& [f0, f1, f2, f3, f4, f5, f6, f7] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5), fieldName(f6), fieldName(f7)});
  } else if constexpr (n == 7) {
    const auto& [f0, f1, f2, f3, f4, f5, f6] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5), fieldName(f6)});
  } else if constexpr (n == 6) {
    const auto& [f0, f1, f2, f3, f4, f5] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4), fieldName(f5)});
  } else if constexpr (n == 5) {
    const auto& [f0, f1, f2, f3, f4] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3), fieldName(f4)});
  } else if constexpr (n == 4) {
    const auto& [f0, f1, f2, f3] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2), fieldName(f3)});
  } else if constexpr (n == 3) {
    const auto& [f0, f1, f2] = row;
    return joined({fieldName(f0), fieldName(f1), fieldName(f2)});
  } else if constexpr (n == 2) {
    const auto& [f0, f1] = row;
    return joined({fieldName(f0), fieldName(f1)});
  } else if constexpr (n == 1) {
    const auto& [f0] = row;
    return joined({fieldName(f0)});
  } else {
    static_assert(n <= 12, "a table row with more fields than fieldNames reads: give it a PrintTo");
    return {};
  }
}

// The name of a row, a tuple element or a field; nothing when it has no stable print.
template <class T>
std::optional<std::string> nameOf(const T& row) {
  if constexpr (OwnPrintTo<T>) {
    return identifier(::testing::PrintToString(row));
  } else if constexpr (Labelled<T>) {
    return nameOf(row.label);
  } else if constexpr (Named<T>) {
    return nameOf(row.name);
  } else if constexpr (IsTuple<T>::value) {
    return std::apply([](const auto&... part) { return joined({fieldName(part)...}); }, row);
  } else if constexpr (Text<T>) {
    if constexpr (std::is_pointer_v<T>)
      if (row == nullptr) return "null";
    return identifier(std::string_view(row));
  } else if constexpr (QtText<T>) {
    return identifier(row.toStdString());
  } else if constexpr (Geometry<T>) {
    return geometryName(row);
  } else if constexpr (Variant<T>) {
    return row.isValid() ? identifier(row.toString().toStdString()) : std::string("none");
  } else if constexpr (std::is_enum_v<T>) {
    return identifier(std::to_string(static_cast<long long>(row)));
  } else if constexpr (std::is_same_v<T, char>) {
    return std::isalnum(static_cast<unsigned char>(row)) ? std::string(1, row) : identifier(std::to_string(int(row)));
  } else if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
    return identifier(std::to_string(int(row)));
  } else if constexpr (std::is_floating_point_v<T>) {
    char text[64];  // the shortest text that reads back as the same value
    const auto end = std::to_chars(text, text + sizeof text, row).ptr;
    if (text[0] == '-') text[0] = 'm';  // also before "inf"
    return identifier(std::string_view(text, std::size_t(end - text)));
  } else if constexpr (std::is_arithmetic_v<T>) {
    return identifier(::testing::PrintToString(row));
  } else if constexpr (Range<T>) {
    std::vector<std::string> parts;
    for (const auto& e : row) parts.push_back(fieldName(e));
    return joined(parts);
  } else if constexpr (std::is_aggregate_v<T>) {
    return aggregateName(row);
  } else {
    return std::nullopt;
  }
}

}  // namespace param_names_detail

// A row's name: what its own PrintTo prints, else its `label` or `name` field, else its
// parts joined by '_' (the elements of a ::testing::Combine tuple, the fields of a plain
// struct, the items of a container; numbers, enums, strings, points, sizes, rectangles and
// Qt's variants as they read). A row without a stable name throws when tests are listed.
template <class T>
std::string rowName(const T& row) {
  std::optional<std::string> name = param_names_detail::nameOf(row);
  if (!name || name->empty())
    throw std::logic_error("a parameter row of type " + ::testing::internal::GetTypeName<T>() +
                           " without a stable name: give it a name field or a PrintTo");
  return *name;
}

// The name generator: the fourth argument of INSTANTIATE_TEST_SUITE_P.
struct ParamName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return rowName(info.param);
  }
};

}  // namespace zvtest
