/*
 * Checks the SQL query builder in two ways: the QueryBuilderText tests compare rendered text
 * character by character, and the QueryBuilderOnSqlite test runs rendered statements on an
 * in-memory database and compares the rows. Statements are built by chained calls in which
 * Where(), Having(), a join without a condition, a group or a sub-query opens a scope. End()
 * closes the innermost scope, hands its text to the enclosing one and returns there, so a chain
 * needs one End() for each scope it opened. Calls given raw conditions add them at once and open
 * nothing.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/persistence/query/SqliteQueryBuilder.h"

using namespace TarvellGames::Framework::Services::Database::QueryBuilder;

namespace {

// One expected rendering. `render` builds a new statement when called, so cases share no state,
// and `name` identifies the case in a failure message.
struct TextCase {
  const char* name;
  std::function<std::string()> render;
  std::string expected;
};

// Each case builds its own statement and renders it.
template <class F>
std::function<std::string()> Build(F f) {
  // The callable is captured by copy because the returned function outlives this call.
  return [f] {
    SqliteQueryBuilder q;
    f(q);
    return q.GetCommandText();
  };
}

TEST(QueryBuilderText, RendersTheFixedForms) {
  // Whitespace is part of the expectation: "SELECT * " keeps a space before its newline, a field
  // list does not, and a simple statement ends with a blank line. Limit takes the count first and
  // the skip second, but SQLite's comma form has the offset first, so Limit(10, 20) becomes "LIMIT
  // 20, 10". A skip of zero or less leaves the offset out.
  const std::vector<TextCase> cases = {
      {"shadow store read",
       Build([](SqliteQueryBuilder& q) { q.Select("KeyValuePair").Where().Expr("key").Equals("k").End(); }),
       "SELECT * \nFROM KeyValuePair\nWHERE \n\tkey = 'k' \n\n"},
      {"shadow store key test",
       Build([](SqliteQueryBuilder& q) {
         q.Select("KeyValuePair").Fields({"key"}).Where().Expr("key").Equals("k").End();
       }),
       "SELECT key\nFROM KeyValuePair\nWHERE \n\tkey = 'k' \n\n"},
      {"shadow store key listing", Build([](SqliteQueryBuilder& q) { q.Select("KeyValuePair").Fields({"key"}); }),
       "SELECT key\nFROM KeyValuePair\n\n"},
      {"nothing set", Build([](SqliteQueryBuilder&) {}), "SELECT * \nFROM \n\n"},
      {"raw where", Build([](SqliteQueryBuilder& q) { q.Select("T").Where({"a = 1", "b = 2"}); }),
       "SELECT * \nFROM T\nWHERE \n\ta = 1\n\tAND b = 2 \n\n"},
      {"raw having", Build([](SqliteQueryBuilder& q) { q.Select("T").Having({"a = 1", "b = 2"}); }),
       "SELECT * \nFROM T\nHAVING \n\ta = 1\n\tAND b = 2 \n\n"},
      {"limit without skip", Build([](SqliteQueryBuilder& q) { q.Select("T").Limit(10, 0); }),
       "SELECT * \nFROM T\nLIMIT 10\n\n"},
      {"limit with skip", Build([](SqliteQueryBuilder& q) { q.Select("T").Limit(10, 20); }),
       "SELECT * \nFROM T\nLIMIT 20, 10\n\n"},
      {"limit negative skip", Build([](SqliteQueryBuilder& q) { q.Select("T").Limit(10, -5); }),
       "SELECT * \nFROM T\nLIMIT 10\n\n"},
      {"order by",
       Build([](SqliteQueryBuilder& q) { q.Select("T").OrderBy("name", OrderType::DESC).OrderBy("id", OrderType::ASC); }),
       "SELECT * \nFROM T\nORDER BY \n\tname DESC, id ASC \n\n"},
      {"aliases",
       Build([](SqliteQueryBuilder& q) {
         // Argument order differs between calls: Select takes the table and then its alias, while
         // GroupBy and OrderBy take the alias and then the field.
         q.Select("users", "u").Fields({"u.id"}).GroupBy("u", "id").OrderBy("u", "id", OrderType::ASC);
       }),
       "SELECT u.id\nFROM users u\nGROUP BY \n\tu.id\n \nORDER BY \n\tu.id ASC \n\n"},
      {"clause order is fixed",
       Build([](SqliteQueryBuilder& q) {
         // The calls run almost backwards, with Select last. The builder keeps each clause apart
         // until rendering and emits them in the order SQL demands.
         q.Limit(1, 0).OrderBy("a", OrderType::ASC).Having({"COUNT(a) > 1"}).GroupBy("a").Where({"a > 0"}).Select("T");
       }),
       "SELECT * \nFROM T\nWHERE \n\ta > 0 \nGROUP BY \n\ta\n \nHAVING \n\tCOUNT(a) > 1 \nORDER BY \n\ta ASC \nLIMIT 1\n\n"},
      {"direct join", Build([](SqliteQueryBuilder& q) { q.Select("users", "u").LeftJoin("orders", "o", "o.userId = u.id"); }),
       "SELECT * \nFROM users u\nLEFT JOIN orders o ON (o.userId = u.id) \n\n"},
      {"join scope",
       Build([](SqliteQueryBuilder& q) {
         // Equals with two names compares with the column u.id, left unquoted, where a single text
         // would become a quoted literal. The scope form leaves one more space after the
         // parenthesis than the direct join above.
         q.Select("users", "u").LeftJoin("orders", "o").Expr("o", "userId").Equals("u", "id").End();
       }),
       "SELECT * \nFROM users u\nLEFT JOIN orders o ON (o.userId = u.id)  \n\n"},
      {"having count",
       Build([](SqliteQueryBuilder& q) { q.Select("T").Having().Count("id").GreaterThan(5).End(); }),
       "SELECT * \nFROM T\nHAVING \n\tCOUNT(id) > 5 \n\n"},
      {"in sub-query",
       Build([](SqliteQueryBuilder& q) {
         // In() without values opens a sub-query. The first End() returns from it to the WHERE
         // scope, and the second closes that scope. The nested statement keeps its own trailing
         // newlines inside the parentheses.
         q.Select("users").Where().Expr("id").In().Select("orders").Fields({"userId"}).End().End();
       }),
       "SELECT * \nFROM users\nWHERE \n\tid IN (SELECT userId\nFROM orders\n\n) \n\n"},
      {"exists sub-query",
       Build([](SqliteQueryBuilder& q) { q.Select("users").Where().Exists().Select("orders").End().End(); }),
       "SELECT * \nFROM users\nWHERE \n\tEXISTS (SELECT * \nFROM orders\n\n) \n\n"},
      {"union chain",
       Build([](SqliteQueryBuilder& q) {
         // Each Union() opens a builder nested in the one before, so C sits inside B and B inside
         // A, and two End() calls lead back out. Each level adds one newline: a plain statement
         // ends with two, this chain with four.
         q.Select("A").Union().Select("B").Union().Select("C").End().End();
       }),
       "SELECT * \nFROM A\nUNION\nSELECT * \nFROM B\nUNION\nSELECT * \nFROM C\n\n\n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.render(), c.expected) << c.name;
}

// The text a WHERE scope hands to the builder for one expression.
std::string Where(const std::function<void(ConditionalExprScope<SqliteQueryBuilder>&)>& build) {
  SqliteQueryBuilder q;
  // The scope is held by reference, so the caller's expressions and End() act on the one that
  // Where() opened, not on a copy.
  auto& scope = q.Select("T").Where();
  build(scope);
  scope.End();
  const std::string text = q.GetCommandText();
  const std::string head = "SELECT * \nFROM T\nWHERE \n\t";
  // An empty scope renders no WHERE at all. Returning the whole text then gives a readable
  // mismatch instead of a cut at a wrong offset.
  if (text.rfind(head, 0) != 0) return "<no where: " + text + ">";
  return text.substr(head.size(), text.size() - head.size() - 3);  // without " \n\n"
}

// Not() and EqualsOr() only set how the next comparison is written. Not() turns the finished
// operator into its complement: with EqualsOr() and GreaterThan the operator is ">=", and negated
// it becomes "<". On Equals, EqualsOr() changes nothing.
TEST(QueryBuilderText, Comparisons) {
  using S = ConditionalExprScope<SqliteQueryBuilder>;
  struct Case {
    std::function<void(S&)> build;
    std::string expected;
  };
  // Literals follow SQLite's rules: a quote inside a text is doubled, bools become 1 and 0, and
  // infinity is written as 9e999, a number too large for a double that SQLite reads as infinity.
  // The float 0.1f must print as 0.1, not with the extra digits it gains when widened to double.
  // Time fields left out of a DateTime count as zero. A string literal has to reach a text
  // overload, since C++ prefers converting a pointer to bool over building a std::string.
  const std::vector<Case> cases = {
      {[](S& s) { s.Expr("f").Equals(1); }, "f = 1"},
      {[](S& s) { s.Expr("f").Not().Equals(1); }, "f != 1"},
      {[](S& s) { s.Expr("f").EqualsOr().Equals(1); }, "f = 1"},
      {[](S& s) { s.Expr("f").Not().EqualsOr().Equals(1); }, "f != 1"},
      {[](S& s) { s.Expr("f").GreaterThan(5); }, "f > 5"},
      {[](S& s) { s.Expr("f").Not().GreaterThan(5); }, "f <= 5"},
      {[](S& s) { s.Expr("f").EqualsOr().GreaterThan(5); }, "f >= 5"},
      {[](S& s) { s.Expr("f").Not().EqualsOr().GreaterThan(5); }, "f < 5"},
      {[](S& s) { s.Expr("f").LowerThan(5); }, "f < 5"},
      {[](S& s) { s.Expr("f").Not().LowerThan(5); }, "f >= 5"},
      {[](S& s) { s.Expr("f").EqualsOr().LowerThan(5); }, "f <= 5"},
      {[](S& s) { s.Expr("f").Not().EqualsOr().LowerThan(5); }, "f > 5"},
      {[](S& s) { s.Expr("t", "f").Equals("t2", "g"); }, "t.f = t2.g"},
      {[](S& s) { s.Expr("f").GreaterThan("t", "g"); }, "f > t.g"},
      {[](S& s) { s.Expr("f").Not().LowerThan("t", "g"); }, "f >= t.g"},
      {[](S& s) { s.Expr("f").EqualsToNull(); }, "f IS NULL"},
      {[](S& s) { s.Expr("f").Not().EqualsToNull(); }, "f IS NOT NULL"},
      {[](S& s) { s.Expr("f").Equals(true); }, "f = 1"},
      {[](S& s) { s.Expr("f").Equals(false); }, "f = 0"},
      {[](S& s) { s.Expr("f").Equals("O'Brien"); }, "f = 'O''Brien'"},
      {[](S& s) { s.Expr("f").Equals(std::string()); }, "f = ''"},
      {[](S& s) { s.Expr("f").Equals(0.1f); }, "f = 0.1"},
      {[](S& s) { s.Expr("f").Equals(0.1); }, "f = 0.1"},
      {[](S& s) { s.Expr("f").Equals(1e300); }, "f = 1e+300"},
      {[](S& s) { s.Expr("f").LowerThan(std::numeric_limits<float>::infinity()); }, "f < 9e999"},
      {[](S& s) { s.Expr("f").Equals(DateTime{2021, 3, 5, 14, 7, 9}); }, "f = '2021-03-05 14:07:09'"},
      {[](S& s) { s.Expr("f").In({1, 2, 3}); }, "f IN (1, 2, 3)"},
      {[](S& s) { s.Expr("f").In(std::vector<std::string>{"a", "b"}); }, "f IN ('a', 'b')"},
      {[](S& s) { s.Expr("f").In(std::vector<float>{1.5f}); }, "f IN (1.5)"},
      {[](S& s) { s.Expr("f").Between(1, 10); }, "f BETWEEN 1 AND 10"},
      {[](S& s) { s.Expr("f").Between(DateTime{2020, 1, 2}, DateTime{2020, 12, 31, 23, 59, 59}); },
       "f BETWEEN '2020-01-02 00:00:00' AND '2020-12-31 23:59:59'"},
      {[](S& s) { s.Expr("f").Like("a%"); }, "f LIKE 'a%'"},
      {[](S& s) { s.Expr("f").Glob("a*"); }, "f GLOB 'a*'"},
      // Not() is never dropped.
      {[](S& s) { s.Expr("f").Not().Like("a%"); }, "f NOT LIKE 'a%'"},
      {[](S& s) { s.Expr("f").Not().Glob("a*"); }, "f NOT GLOB 'a*'"},
      {[](S& s) { s.Expr("f").Not().In({1, 2}); }, "f NOT IN (1, 2)"},
      {[](S& s) { s.Expr("f").Not().Between(1, 2); }, "f NOT BETWEEN 1 AND 2"},
      {[](S& s) { s.Expr("f").Not().In().Select("T2").Fields({"g"}).End(); }, "f NOT IN (SELECT g\nFROM T2\n\n)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Where(c.build), c.expected);
}

TEST(QueryBuilderText, ConditionScopesJoinTheirParts) {
  using S = ConditionalExprScope<SqliteQueryBuilder>;
  struct Case {
    const char* name;
    std::function<void(S&)> build;
    std::string expected;
  };
  // Expressions in a scope are joined with AND, while raw conditions use the connective of the
  // call that adds them. The first part of a scope or group has no connective in front, so a
  // leading one is cut off. That cut must not touch a quoted text, even one that holds a newline
  // followed by AND or OR.
  const std::vector<Case> cases = {
      {"expressions are and-ed", [](S& s) { s.Expr("a").Equals(1).Expr("b").GreaterThan(2); }, "a = 1 AND b > 2"},
      {"raw and/or",
       [](S& s) { s.Expr("a").Equals(1).And({"b = 2", "c = 3"}).Or({"d = 4", "e = 5"}); },
       "a = 1 AND b = 2 AND c = 3 OR d = 4 OR e = 5"},
      // The whole-clause example, with its OR group as one term.
      {"whole clause",
       [](S& s) {
         s.Expr("a").Equals(1).Expr("b").GreaterThan(2);
         // Or() without arguments opens a group and sets two connectives: the one before the
         // parenthesis and the one between its members. This line yields "OR (c = 3 OR d = 4)".
         s.Or().Expr("c").Equals(3).Expr("d").Equals(4).End();
         // Batch() groups with AND in front and the usual AND between expressions; the OR inside
         // comes from the raw Or call. This line yields "AND (e = 5 OR f = 6)".
         s.Batch().Expr("e").Equals(5).Or({"f = 6"}).End();
       },
       "a = 1 AND b > 2 OR (c = 3 OR d = 4) AND (e = 5 OR f = 6)"},
      {"and group", [](S& s) { s.Expr("a").Equals(1).And().Expr("b").Equals(2).Expr("c").Equals(3).End(); },
       "a = 1 AND (b = 2 AND c = 3)"},
      {"group first", [](S& s) { s.Or().Expr("a").Equals(1).Expr("b").Equals(2).End(); }, "(a = 1 OR b = 2)"},
      {"batch first", [](S& s) { s.Batch().Expr("a").Equals(1).End().Expr("b").Equals(2); }, "(a = 1) AND b = 2"},
      {"nested batches", [](S& s) { s.Batch().Batch().Expr("a").Equals(1).End().End(); }, "((a = 1))"},
      {"sub-query in a group",
       [](S& s) { s.Or().Expr("a").Equals(1).Expr("b").In().Select("T2").Fields({"c"}).End().End(); },
       "(a = 1 OR b IN (SELECT c\nFROM T2\n\n))"},
      {"quoted text is not trimmed", [](S& s) { s.Expr("f").Equals("x\nAND y"); }, "f = 'x\nAND y'"},
      {"quoted text is not trimmed in a batch", [](S& s) { s.Batch().Expr("f").Equals("\nOR y").End(); },
       "(f = '\nOR y')"},
  };
  for (const auto& c : cases) EXPECT_EQ(Where(c.build), c.expected) << c.name;
}

TEST(QueryBuilderText, EmptyScopesAndSeveralClauses) {
  {
    SqliteQueryBuilder q;
    // A scope closed without any expression adds nothing, so neither keyword appears.
    q.Select("T").Where().End().Having().End();
    // An empty group inside an otherwise empty scope leaves no "()" behind either, which would be
    // a syntax error.
    q.Where().Or().End().End();
    q.Where().Batch().End().End();
    EXPECT_EQ(q.GetCommandText(), "SELECT * \nFROM T\n\n");
  }
  {
    SqliteQueryBuilder q;
    // Once there are several WHERE clauses, each scope is put in parentheses. Otherwise "a = 1 OR
    // b = 2 AND c = 3" would mean a = 1 OR (b = 2 AND c = 3), because AND binds tighter. The raw
    // condition "d = 4" holds no OR and stays bare.
    q.Select("T").Where().Expr("a").Equals(1).Or({"b = 2"}).End();
    q.Where().Expr("c").Equals(3).End();
    q.Where({"d = 4"});
    EXPECT_EQ(q.GetCommandText(), "SELECT * \nFROM T\nWHERE \n\t(a = 1 OR b = 2)\n\tAND (c = 3)\n\tAND d = 4 \n\n");
  }
  {
    SqliteQueryBuilder q;
    // The inner parentheses come from the Or() group, the outer ones from the scope being one of
    // two WHERE clauses.
    q.Select("T").Where({"x = 0"}).Where().Or().Expr("a").Equals(1).Expr("b").Equals(2).End().End();
    EXPECT_EQ(q.GetCommandText(), "SELECT * \nFROM T\nWHERE \n\tx = 0\n\tAND ((a = 1 OR b = 2)) \n\n");
  }
  {
    SqliteQueryBuilder q;
    q.Select("T").Having().Sum("t", "v").GreaterThan(1).Avg("v").LowerThan(2.5).End();
    q.Having().Max("v").EqualsToNull().End();
    EXPECT_EQ(q.GetCommandText(),
              "SELECT * \nFROM T\nHAVING \n\t(SUM(t.v) > 1 AND AVG(v) < 2.5)\n\tAND (v IS NULL) \n\n");
  }
  {
    // An ON scope that begins with a group, and an empty ON scope.
    SqliteQueryBuilder q;
    // The ON condition brings its own parentheses and the group adds a second pair. The first
    // End() closes the group, the next one the ON scope.
    q.Select("a").InnerJoin("b").Or().Expr("x").Equals(1).Expr("y").Equals(2).End().End();
    // Without any condition the ON keyword is left out together with its parentheses.
    q.CrossJoin("c").End();
    EXPECT_EQ(q.GetCommandText(), "SELECT * \nFROM a\nINNER JOIN b ON ((x = 1 OR y = 2))  \nCROSS JOIN c  \n\n");
  }
}

TEST(QueryBuilderText, CombinedQueriesAndFailures) {
  SqliteQueryBuilder q;
  // A builder can hold one combined query. Here B takes that place, so the UnionAll() below has to
  // throw.
  q.Select("A").Union().Select("B").End();
  try {
    q.UnionAll();
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "Cannot use combined Query second time.");
  }
  // The refused call must leave no trace: the text is still the plain union of A and B.
  EXPECT_EQ(q.GetCommandText(), "SELECT * \nFROM A\nUNION\nSELECT * \nFROM B\n\n\n");
  {
    SqliteQueryBuilder other;
    // Further combinations are chained on the newest builder, not on the first. D is therefore
    // nested three deep, needs three End() calls and ends with five newlines.
    other.Select("A").UnionAll().Select("B").Except().Select("C").Intersect().Select("D").End().End().End();
    EXPECT_EQ(other.GetCommandText(),
              "SELECT * \nFROM A\nUNION ALL\nSELECT * \nFROM B\nEXCEPT\nSELECT * \nFROM C\nINTERSECT\n"
              "SELECT * \nFROM D\n\n\n\n\n");
  }
  EXPECT_THROW(q.ApplySubSelect(TokenSource::SubQuery, "x"), std::logic_error);
  // Neither the refused sub-query nor rendering changed the statement.
  EXPECT_EQ(q.GetCommandText(), "SELECT * \nFROM A\nUNION\nSELECT * \nFROM B\n\n\n");
}

// A raw condition that holds an OR stays one term among AND-joined ones.
TEST(QueryBuilderText, RawConditionsWithAnOrAreOneTerm) {
  // Without the added parentheses, "a = 1 OR b = 2 AND c = 3" would let every row with a = 1
  // through, whatever c is. Lower-case "or" counts too, the position in the list does not matter,
  // and a condition standing alone is wrapped as well.
  const std::vector<TextCase> cases = {
      {"where", Build([](SqliteQueryBuilder& q) { q.Select("T").Where({"a = 1 OR b = 2", "c = 3"}); }),
       "SELECT * \nFROM T\nWHERE \n\t(a = 1 OR b = 2)\n\tAND c = 3 \n\n"},
      {"having", Build([](SqliteQueryBuilder& q) { q.Select("T").Having({"c = 3", "a = 1 or b = 2"}); }),
       "SELECT * \nFROM T\nHAVING \n\tc = 3\n\tAND (a = 1 or b = 2) \n\n"},
      {"scope and", Build([](SqliteQueryBuilder& q) { q.Select("T").Where().Expr("x").Equals(0).And({"a = 1 OR b = 2", "c = 3"}).End(); }),
       "SELECT * \nFROM T\nWHERE \n\tx = 0 AND (a = 1 OR b = 2) AND c = 3 \n\n"},
      {"scope or", Build([](SqliteQueryBuilder& q) { q.Select("T").Where().Expr("x").Equals(0).Or({"a = 1 OR b = 2"}).End(); }),
       "SELECT * \nFROM T\nWHERE \n\tx = 0 OR (a = 1 OR b = 2) \n\n"},
      // OR inside parentheses, quotes or a longer word is no connective.
      {"no top-level or",
       Build([](SqliteQueryBuilder& q) {
         // None of these gets extra parentheses. The OR is already enclosed, sits in a text or a
         // quoted or bracketed name, or is only part of a word, as in ORDER_NO and color. The next
         // case shows why a leading parenthesis is not enough to skip wrapping: in "(a = 1) OR b =
         // 2" the group closes before the OR.
         q.Select("T").Where({"(a = 1 OR b = 2)", "name = 'x OR y'", "\"or\" = 1", "ORDER_NO = 2", "color = 3", "[a or b] = 4"});
       }),
       "SELECT * \nFROM T\nWHERE \n\t(a = 1 OR b = 2)\n\tAND name = 'x OR y'\n\tAND \"or\" = 1\n\tAND ORDER_NO = 2"
       "\n\tAND color = 3\n\tAND [a or b] = 4 \n\n"},
      {"or after a closed group", Build([](SqliteQueryBuilder& q) { q.Select("T").Where({"(a = 1) OR b = 2"}); }),
       "SELECT * \nFROM T\nWHERE \n\t((a = 1) OR b = 2) \n\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.render(), c.expected) << c.name;
}

TEST(QueryBuilderText, Helpers) {
  EXPECT_EQ(Helper::ApplyAsAlias("COUNT(id)", "n"), "COUNT(id) AS n");
  EXPECT_EQ(Helper::ApplyAsAlias("id", ""), "id");
  EXPECT_EQ(Helper::ApplyFieldAlias("id", "u"), "u.id");
  EXPECT_EQ(Helper::ApplyTableAlias("users", "u"), "users u");
  // An optional text without a value becomes an empty SQL text, whereas a default LiteralValue on
  // the next line becomes NULL.
  EXPECT_EQ(Helper::ApplyLiteral(std::optional<std::string>()), "''");
  EXPECT_EQ(Helper::ApplyLiteral(LiteralValue{}), "NULL");
  // 2 to the power of 40 does not fit in 32 bits, so this fails if the value is narrowed on its
  // way to text.
  EXPECT_EQ(Helper::ApplyLiteral(LiteralValue{int64_t{1} << 40}), "1099511627776");
  EXPECT_EQ(Helper::ApplyLiteral(LiteralValue{std::string("a'b")}), "'a''b'");
  // SQL has no literal for NaN, and SQLite itself treats NaN as NULL.
  EXPECT_EQ(Helper::ApplyLiteral(std::numeric_limits<double>::quiet_NaN()), "NULL");
  // The elements of std::vector<bool> are proxy objects rather than real bools, so the list
  // version needs to render them as 1 and 0 all the same.
  EXPECT_EQ(Helper::ApplyLiteralList(std::vector<bool>{true, false}), (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(Helper::ToObjectArray(std::vector<int32_t>{1, 2}).size(), 2u);
  // The trim removes one leading AND or OR with the whitespace around it. It has to be a whole
  // upper-case word, so ANDROID and "and" stay, and a connective further inside is left alone.
  EXPECT_EQ(Helper::LeftLogicalOprTrim("  AND a = 1 "), "a = 1");
  EXPECT_EQ(Helper::LeftLogicalOprTrim("OR\ta"), "a");
  EXPECT_EQ(Helper::LeftLogicalOprTrim("ANDROID = 1"), "ANDROID = 1");
  EXPECT_EQ(Helper::LeftLogicalOprTrim("and a"), "and a");
  EXPECT_EQ(Helper::LeftLogicalOprTrim("a\n\tAND b"), "a\n\tAND b");
}

// A small in-memory database to run the rendered statements on.
class QueryBuilderOnSqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    // An in-memory database belongs to its connection, so each test gets fresh tables. A fatal
    // failure in SetUp keeps the test body from running on a database that is not ready.
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // The rows carry the awkward values the queries need: a name with a quote, a NULL name, a name
    // with a line break followed by AND, and a key with a quote.
    Exec(
        "CREATE TABLE users (id INTEGER PRIMARY KEY, name TEXT, age INTEGER);"
        "INSERT INTO users VALUES (1, 'Ann', 30), (2, 'O''Brien', 41), (3, 'Cy', 25), (4, NULL, 19),"
        "  (5, 'Dee' || char(10) || 'AND more', 33);"
        "CREATE TABLE orders (id INTEGER PRIMARY KEY, userId INTEGER, amount INTEGER);"
        "INSERT INTO orders VALUES (1, 1, 10), (2, 1, 5), (3, 2, 7);"
        "CREATE TABLE KeyValuePair (key TEXT PRIMARY KEY, stringValue TEXT);"
        "INSERT INTO KeyValuePair VALUES ('k', 'v'), ('k''2', 'w');");
  }
  // TearDown runs even when SetUp failed; closing a null handle does nothing in SQLite.
  void TearDown() override { sqlite3_close(db_); }
  void Exec(const char* sql) { ASSERT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_); }

  // The first column of every row, as text; the whole text must be one valid statement.
  std::vector<std::string> Rows(const TarvellGames::Framework::Services::Database::ISqliteCommandBuilder& q) {
    const std::string sql = q.GetCommandText();
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    std::vector<std::string> out;
    // SQLite compiles only the first statement in the text and points `tail` at the rest.
    // ADD_FAILURE is used because the ASSERT macros work only in functions returning void.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, &tail) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << " in:\n" << sql;
      return out;
    }
    // Only whitespace may follow the statement; otherwise leftover text would be ignored silently
    // and the rows could still match.
    EXPECT_EQ(std::string(tail).find_first_not_of(" \n\t"), std::string::npos) << sql;
    while (sqlite3_step(st) == SQLITE_ROW) {
      // The pointer is null for an SQL NULL and valid only until the next step, so the text is
      // copied into `out` right away.
      const auto* text = sqlite3_column_text(st, 0);
      out.push_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    // Needed before TearDown, because sqlite3_close refuses to close a connection that still has
    // open statements.
    sqlite3_finalize(st);
    return out;
  }
  sqlite3* db_ = nullptr;
};

using V = std::vector<std::string>;

TEST_F(QueryBuilderOnSqlite, StatementsSelectTheExpectedRows) {
  {
    SqliteQueryBuilder q;
    q.Select("KeyValuePair").Fields({"stringValue"}).Where().Expr("key").Equals("k'2").End();
    EXPECT_EQ(Rows(q), V{"w"});
  }
  {
    // A group followed by AND keeps its meaning: age < 20 OR ((Ann or O'Brien) AND age > 35).
    SqliteQueryBuilder q;
    auto& where = q.Select("users").Fields({"id"}).Where();
    where.Expr("age").LowerThan(20).Or().Expr("name").Equals("Ann").Expr("name").Equals("O'Brien").End();
    where.And({"age > 35"}).End();
    q.OrderBy("id", OrderType::ASC);
    // User 4 is 19 and passes on the first term alone. Of the two named users only O'Brien, at 41,
    // is over 35; Ann is 30. The ORDER BY makes the row order dependable.
    EXPECT_EQ(Rows(q), (V{"2", "4"}));
  }
  {
    // Two WHERE scopes must both hold.
    SqliteQueryBuilder q;
    // This scope alone matches user 2 (41) and user 4 (19). The name in the second scope leaves
    // only 2; without parentheses around the first, 4 would remain too.
    q.Select("users").Fields({"id"}).Where().Expr("age").LowerThan(20).Or({"age > 40"}).End();
    q.Where().Expr("name").Equals("O'Brien").End();
    EXPECT_EQ(Rows(q), V{"2"});
  }
  {
    SqliteQueryBuilder q;
    // User 4 is missing from the result because NOT LIKE on a NULL name gives NULL, which WHERE
    // does not accept as true.
    q.Select("users").Fields({"id"}).Where().Expr("name").Not().Like("A%").End().OrderBy("id", OrderType::ASC);
    EXPECT_EQ(Rows(q), (V{"2", "3", "5"}));
  }
  {
    SqliteQueryBuilder q;
    // The first condition leaves users 3, 4 and 5. User 3 is 25, inside the excluded range, so 4
    // (19) and 5 (33) remain.
    q.Select("users").Fields({"id"}).Where().Expr("id").Not().In({1, 2}).Expr("age").Not().Between(20, 30).End();
    q.OrderBy("id", OrderType::ASC);
    EXPECT_EQ(Rows(q), (V{"4", "5"}));
  }
  {
    SqliteQueryBuilder q;
    q.Select("users").Fields({"id"}).Where().Expr("name").Equals("Dee\nAND more").End();
    EXPECT_EQ(Rows(q), V{"5"});
  }
  {
    SqliteQueryBuilder q;
    // Skips one row and takes two; swapped arguments would return only user 3.
    q.Select("users").Fields({"id"}).OrderBy("id", OrderType::ASC).Limit(2, 1);
    EXPECT_EQ(Rows(q), (V{"2", "3"}));
  }
  {
    SqliteQueryBuilder q;
    q.Select("users", "u").Fields({"u.id", "COUNT(o.id)"});
    q.LeftJoin("orders", "o").Expr("o", "userId").Equals("u", "id").End();
    // COUNT(o.id) ignores the NULLs a left join produces, so users without orders count 0. Ann has
    // two orders and O'Brien one, so only Ann exceeds 1.
    q.GroupBy("u", "id").Having().Count("o", "id").GreaterThan(1).End();
    EXPECT_EQ(Rows(q), V{"1"});
  }
  {
    SqliteQueryBuilder q;
    q.Select("users").Fields({"id"}).Where().Expr("id").In().Select("orders").Fields({"userId"}).End().End();
    q.OrderBy("id", OrderType::ASC);
    EXPECT_EQ(Rows(q), (V{"1", "2"}));
  }
  {
    SqliteQueryBuilder q;
    // The sub-query refers to u.id of the outer statement, so it is evaluated for each user. The
    // orders of 10 and 7 pass the amount test and the one of 5 does not, but Ann still qualifies
    // through her larger order.
    q.Select("users", "u").Fields({"u.id"}).Where().Exists().Select("orders", "o").Where({"o.userId = u.id", "o.amount > 6"}).End().End();
    q.OrderBy("u", "id", OrderType::ASC);
    EXPECT_EQ(Rows(q), (V{"1", "2"}));
  }
  {
    // (id = 1 OR id = 2) AND age > 35: only O'Brien, not Ann as well.
    SqliteQueryBuilder q;
    q.Select("users").Fields({"id"}).Where({"id = 1 OR id = 2", "age > 35"});
    EXPECT_EQ(Rows(q), V{"2"});
    SqliteQueryBuilder scoped;
    // The same rule for a raw condition added inside a scope: it must be wrapped there as well, or
    // user 1 would slip in.
    scoped.Select("users").Fields({"id"}).Where().Expr("age").GreaterThan(35).And({"id = 1 OR id = 2"}).End();
    EXPECT_EQ(Rows(scoped), V{"2"});
  }
  {
    SqliteQueryBuilder q;
    // The Where before Union() belongs to the first query and the one after it to the second, as
    // Union() continues on a builder of its own.
    q.Select("users").Fields({"id"}).Where({"id = 1"}).Union().Select("users").Fields({"id"}).Where({"id = 3"}).End();
    EXPECT_EQ(Rows(q), (V{"1", "3"}));
  }
}

}  // namespace
