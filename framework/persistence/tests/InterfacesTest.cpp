/*
 * Checks how a stored value's kind, its type name and its text form map to one another. One table
 * sends values of all five kinds through ValueText and back through ParseValue, and a second table
 * lists texts that must be refused. Floats get extra checks, because their usual text keeps seven
 * significant digits and so can lose information.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "framework/persistence/IDataStoreAdapter.h"
#include "framework/persistence/IPersistencyService.h"

using namespace TarvellGames::Framework::Services::Database;

namespace {

TEST(ValueKinds, TypeNamesAndTextForms) {
  EXPECT_STREQ(TypeName(ValueKind::Int), "System.Int32");
  EXPECT_STREQ(TypeName(ValueKind::Long), "System.Int64");
  EXPECT_STREQ(TypeName(ValueKind::Float), "System.Single");
  EXPECT_STREQ(TypeName(ValueKind::Text), "System.String");
  EXPECT_STREQ(TypeName(ValueKind::Bool), "System.Boolean");
  EXPECT_EQ(KindOfTypeName("System.Int64"), ValueKind::Long);
  EXPECT_EQ(KindOfTypeName("System.DateTime"), std::nullopt);
  // Names are matched with case, so a lower-case spelling gives no kind.
  EXPECT_EQ(KindOfTypeName("system.int64"), std::nullopt);

  const std::vector<std::pair<Value, std::string>> texts = {
      {Value(int32_t{-42}), "-42"},
      {Value(int64_t{1} << 40), "1099511627776"},
      {Value(true), "True"},
      {Value(false), "False"},
      {Value(std::string("a b")), "a b"},
      {Value(0.1234567891f), "0.1234568"},
      {Value(1e-5f), "1E-05"},
      {Value(12345678.0f), "1.234568E+07"},
      {Value(1234567.0f), "1234567"},
      {Value(0.5f), "0.5"},
      {Value(std::numeric_limits<float>::infinity()), "Infinity"},
      {Value(-std::numeric_limits<float>::infinity()), "-Infinity"},
      {Value(std::numeric_limits<float>::quiet_NaN()), "NaN"},
  };
  for (const auto& [value, text] : texts) {
    EXPECT_EQ(ValueText(value), text);
    auto back = ParseValue(KindOf(value), text);
    ASSERT_TRUE(back) << text;
    // Just the kind is compared: 12345678 becomes "1.234568E+07" and comes back as 12345680, and
    // NaN is unequal to itself.
    EXPECT_EQ(KindOf(*back), KindOf(value));
  }
  EXPECT_EQ(std::get<float>(*ParseValue(ValueKind::Float, "0.1234568")), 0.1234568f);
  EXPECT_TRUE(std::isnan(std::get<float>(*ParseValue(ValueKind::Float, "NaN"))));
  EXPECT_EQ(FloatTextExact(0.1f), "0.1");
  // A float cannot hold 16777217, so the literal is already 16777216. All eight digits are shown
  // here, where ValueText turns the eight-digit 12345678 into exponent form.
  EXPECT_EQ(FloatTextExact(16777217.0f), "16777216");

  // Parsing is strict: one past the int maximum, a trailing space, a comma as decimal sign and
  // lower-case "true" all give nullopt rather than a nearby value.
  for (const auto& [kind, text] : std::vector<std::pair<ValueKind, std::string>>{
           {ValueKind::Int, "2147483648"}, {ValueKind::Int, "1.5"}, {ValueKind::Int, ""}, {ValueKind::Int, "1 "},
           {ValueKind::Long, "x"}, {ValueKind::Bool, "true"}, {ValueKind::Float, "1,5"}, {ValueKind::Float, ""}})
    EXPECT_EQ(ParseValue(kind, text), std::nullopt) << text;
  EXPECT_EQ(std::get<int32_t>(*ParseValue(ValueKind::Int, "+7")), 7);
}

}  // namespace
