/*
 * Renders SELECT statements through the query builder's chained scopes and checks the text, then
 * runs it on an in-memory SQLite table so that a rendering SQLite would not accept also fails. The
 * cases are tables of callbacks: the loop selects from items under the alias u, the callback opens
 * scopes, fills them and closes them with End, and the loop then reads the command text. Expected
 * rows are compared where a case gives them. The last test needs no rows and checks instead that a
 * function scope refuses a second argument.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/persistence/query/SqliteQueryBuilder.h"

using namespace TarvellGames::Framework::Services::Database::QueryBuilder;

namespace {

using Any = LiteralValue;

// Runs each rendered statement on a small in-memory table.
class QueryScopes : public ::testing::Test {
 protected:
  void SetUp() override {
    // A ":memory:" database belongs to its connection, so a test starts with a fresh table and
    // leaves nothing behind.
    ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK);
    // The rows are picked so that functions give telling results. Price is NULL once, so COUNT(id)
    // is 3 but COUNT(price) is 2. Score 9 appears twice, so NULLIF(score, 9) leaves 5 as the
    // maximum. Tag x appears twice, so DISTINCT gives two values. Changing a row changes expected
    // results in several cases below.
    ASSERT_EQ(sqlite3_exec(db_,
                           "CREATE TABLE items (id INTEGER, name TEXT, price INTEGER, state INTEGER, tag TEXT,"
                           " created TEXT, score INTEGER, a INTEGER, b INTEGER, f INTEGER);"
                           "INSERT INTO items VALUES (1, ' Ann ', 10, 1, 'x', '2021-03-05 14:07:09', 5, 1, 2, 0),"
                           " (2, 'Bob', NULL, 0, 'y', '2022-01-01 00:00:00', 9, 3, 4, 1),"
                           " (3, NULL, 7, 2, 'x', '2020-06-30 12:00:00', 9, 5, 6, 2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  // SQLite refuses to close a connection that still has unfinalized statements, which is why Run
  // finalizes its statement before returning.
  void TearDown() override { sqlite3_close(db_); }

  // The rendered statement's rows, each row's columns joined by "|".
  std::vector<std::string> Run(const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3_stmt* st = nullptr;
    // On a compile error SQLite sets st to null, so the early return has nothing to finalize.
    // ADD_FAILURE is used because the ASSERT macros cannot return from a function that has a
    // result.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << " in:\n" << sql;
      return rows;
    }
    int rc;
    // The loop stops at the first code that is not a row, which may be the normal end or an error;
    // the check after it tells them apart.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(st); ++c) {
        // A null pointer here means SQL NULL, shown as NULL. Numbers are converted to text by
        // SQLite, so the average of 1, 3 and 5 reads 3.0. The pointer is valid only until the next
        // step, hence the copy into a string.
        const auto* text = sqlite3_column_text(st, c);
        row += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
    EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db_) << " in:\n" << sql;
    sqlite3_finalize(st);
    return rows;
  }
  sqlite3* db_ = nullptr;
};

// One table entry: build receives a builder that already has its table and alias, and need not
// reset anything, since the loop makes a new builder for it.
struct Case {
  const char* name;
  std::function<void(SqliteQueryBuilder&)> build;
  std::string columns;                    // the field list as rendered
  // Empty means the rows are not compared, though the statement must still run. A case therefore
  // cannot state that it expects no rows.
  std::vector<std::string> rows = {};     // checked when given
};

TEST_F(QueryScopes, FieldGroupingAndOrderingScopesRenderAndRun) {
  // Giving an opened function its argument returns to the field list, so one End is enough. A
  // function nested in another, such as IfNull in Sum, returns to the outer function and needs a
  // second End. For CASE, Else also returns to the field list, while a CASE without Else needs its
  // own End.
  const std::vector<Case> cases = {
      {"count", [](SqliteQueryBuilder& q) { q.Fields().Count("id", "n").End(); }, "COUNT(id) AS n", {"3"}},
      {"count with table alias", [](SqliteQueryBuilder& q) { q.Fields().Count("u", "id", "n").End(); }, "COUNT(u.id) AS n", {"3"}},
      {"count opened", [](SqliteQueryBuilder& q) { q.Fields().Count().SetField("price").End(); }, "COUNT(price)", {"2"}},
      {"sum of ifnull", [](SqliteQueryBuilder& q) { q.Fields().Sum().IfNull("price").SetExpr(0, "total").End().End(); },
       "SUM(IFNULL(price, 0)) AS total", {"17"}},
      {"max of nullif with alias",
       [](SqliteQueryBuilder& q) { q.Fields().Max().NullIf("u", "score").SetExpr(9, "m").End().End(); },
       "MAX(NULLIF(u.score, 9)) AS m", {"5"}},
      {"sum avg min max", [](SqliteQueryBuilder& q) { q.Fields().Sum("score").Avg("a").Min("b").Max("u", "id", "top").End(); },
       "SUM(score), AVG(a), MIN(b), MAX(u.id) AS top", {"23|3.0|2|3"}},
      {"distinct", [](SqliteQueryBuilder& q) { q.Fields().Distinct("tag").End(); q.OrderBy().Asc("tag").End(); },
       "DISTINCT(tag)", {"x", "y"}},
      {"group concat without separator", [](SqliteQueryBuilder& q) { q.Fields().GroupConcat("tag", "", "").End(); },
       "GROUP_CONCAT(tag)"},
      {"group concat with separator", [](SqliteQueryBuilder& q) { q.Fields().GroupConcat("u", "tag", ";", "tags").End(); },
       "GROUP_CONCAT(u.tag, ';') AS tags"},
      {"group concat opened", [](SqliteQueryBuilder& q) { q.Fields().GroupConcat("-").SetField("tag").End(); },
       "GROUP_CONCAT(tag, '-')"},
      {"substr", [](SqliteQueryBuilder& q) { q.Fields().Substr(1, 3).SetField("name", "short").End(); q.Where({"id = 2"}); },
       "SUBSTR(name, 1, 3) AS short", {"Bob"}},
      {"trim with a blank", [](SqliteQueryBuilder& q) { q.Fields().Trim(" ").SetField("name").End(); q.Where({"id = 1"}); },
       "TRIM(name, ' ')", {"Ann"}},
      {"ltrim rtrim", [](SqliteQueryBuilder& q) { q.Fields().Ltrim(" ").SetField("name").Rtrim(" ").SetField("name").End(); },
       "LTRIM(name, ' '), RTRIM(name, ' ')"},
      {"length upper lower",
       [](SqliteQueryBuilder& q) {
         // The string passed to SetExpr is rendered as a quoted literal, whereas SetField gives a
         // bare column name.
         q.Fields().Length().SetField("tag").Upper().SetField("tag").Lower().SetExpr("AbC").End();
         q.Where({"id = 2"});
       },
       "LENGTH(tag), UPPER(tag), LOWER('AbC')", {"1|Y|abc"}},
      {"replace and instr",
       [](SqliteQueryBuilder& q) {
         // INSTR counts from 1 and is case-sensitive, so the b in Bob is found at 3, not at the
         // capital B.
         q.Fields().Replace("o", "0").SetField("name").Instr("b").SetField("name").End();
         q.Where({"id = 2"});
       },
       "REPLACE(name, 'o', '0'), INSTR(name, 'b')", {"B0b|3"}},
      {"coalesce", [](SqliteQueryBuilder& q) { q.Fields().Coalesce({"none"}).SetField("name").End(); q.Where({"id = 3"}); },
       "COALESCE(name, 'none')", {"none"}},
      {"ifnull and nullif opened",
       [](SqliteQueryBuilder& q) { q.Fields().IfNull("-").SetField("price").NullIf("x").SetField("tag").End(); q.Where({"id = 2"}); },
       "IFNULL(price, '-'), NULLIF(tag, 'x')", {"-|y"}},
      {"date time datetime",
       [](SqliteQueryBuilder& q) {
         // The modifier list is optional: with "+1 day" the date moves from 2021-03-05 to
         // 2021-03-06, and the two functions without one leave the stored value as it is.
         q.Fields().Date({"+1 day"}).SetField("created").Time().SetField("created").DateTime().SetField("created").End();
         q.Where({"id = 1"});
       },
       "DATE(created, '+1 day'), TIME(created), DATETIME(created)", {"2021-03-06|14:07:09|2021-03-05 14:07:09"}},
      {"strftime", [](SqliteQueryBuilder& q) { q.Fields().Strftime("%Y").SetField("created").End(); q.Where({"id = 1"}); },
       "STRFTIME('%Y', created)", {"2021"}},
      {"strftime with modifiers",
       [](SqliteQueryBuilder& q) { q.Fields().Strftime("%m", {"+1 month"}).SetField("created", "m").End(); q.Where({"id = 1"}); },
       "STRFTIME('%m', created, '+1 month') AS m", {"04"}},
      {"julianday and random", [](SqliteQueryBuilder& q) { q.Fields().JulianDay("j").Random("r").End(); q.Limit(0, 0); },
       "JulianDay() AS j, Random() AS r"},
      {"abs and round", [](SqliteQueryBuilder& q) { q.Fields().Abs().SetExpr(-4).Round(1).SetExpr(2.25).End(); q.Limit(1, 0); },
       "Abs(-4), Round(2.25, 1)", {"4|2.3"}},
      {"batch", [](SqliteQueryBuilder& q) { q.Fields().Batch("u", {"a", "b"}).End(); q.Where({"id = 1"}); }, "u.a, u.b", {"1|2"}},
      {"field", [](SqliteQueryBuilder& q) { q.Fields().Field("id").Field("u", "name", "who").End(); q.Where({"id = 2"}); },
       "id, u.name AS who", {"2|Bob"}},
      {"expression", [](SqliteQueryBuilder& q) { q.Fields().Expr().SetExpr(1, "one").End(); q.Limit(1, 0); }, "1 AS one", {"1"}},
      {"case with else",
       [](SqliteQueryBuilder& q) {
         // The values compared are integers and the results are strings, so this case uses the
         // general literal type. The row with state 2 matches no WHEN and gets idle.
         q.Fields()
             .Case<Any>("state", "label")
             .When(1, std::string("on"))
             .When(0, std::string("off"))
             .Else(std::string("idle"))
             .End();
         // Without an ORDER BY, SQL promises no row order, and the expected rows are a list in id
         // order.
         q.OrderBy().Asc("id").End();
       },
       "CASE state WHEN 1 THEN 'on' WHEN 0 THEN 'off' ELSE 'idle' END AS label", {"on", "off", "idle"}},
      {"case on an aliased field",
       [](SqliteQueryBuilder& q) { q.Fields().Case<int32_t>("u", "f", "g").When(0, 10).End().End(); q.Where({"id = 1"}); },
       "CASE u.f WHEN 0 THEN 10 END AS g", {"10"}},
      // SQLite has no CASE without WHEN: the column is what it would give.
      {"case without when", [](SqliteQueryBuilder& q) { q.Fields().Case<int32_t>("f").End().End(); q.Limit(1, 0); }, "NULL", {"NULL"}},
      {"case without when with else", [](SqliteQueryBuilder& q) { q.Fields().Case<int32_t>("f").Else(3).End(); q.Limit(1, 0); },
       "3", {"3"}},
      {"no field", [](SqliteQueryBuilder& q) { q.Fields().End(); q.Where({"id = 1"}); }, "* ", {"1| Ann |10|1|x|2021-03-05 14:07:09|5|1|2|0"}},
      {"function ended without argument", [](SqliteQueryBuilder& q) { q.Fields().Sum().End().Field("id").End(); q.Limit(1, 0); },
       "id", {"1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SqliteQueryBuilder q;
    q.Select("items", "u");
    c.build(q);
    const std::string sql = q.GetCommandText();
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // It leaves out the WHERE, ORDER BY and LIMIT text that some cases add after the FROM line. A
    // mismatch ends the whole test, so later cases do not run.
    ASSERT_EQ(sql.rfind("SELECT " + c.columns + "\nFROM items u", 0), 0u) << sql;
    const auto rows = Run(sql);
    if (!c.rows.empty()) {
      EXPECT_EQ(rows, c.rows) << sql;
    }
  }
}

// Compares the whole statement, blanks and line breaks included, because the clauses after FROM
// are what is tested here.
TEST_F(QueryScopes, GroupingAndOrderingScopesJoinTheirFields) {
  struct Text {
    const char* name;
    std::function<void(SqliteQueryBuilder&)> build;
    std::string expected;
    std::vector<std::string> rows;
  };
  // The temporary vector lives until the loop ends, so the reference to its element stays valid.
  for (const Text& c : std::vector<Text>{
           {"group by and order by",
            [](SqliteQueryBuilder& q) {
              // Tag x is on rows 1 and 3 and y on row 2, giving counts 2 and 1; sorting by n
              // descending puts x first.
              q.Fields().Field("tag").Count("id", "n").End();
              q.GroupBy().SetField("u", "tag").End();
              q.OrderBy().Desc("n").Asc("u", "tag").End();
            },
            "SELECT tag, COUNT(id) AS n\nFROM items u\nGROUP BY \n\tu.tag\n \nORDER BY \n\tn DESC, u.tag ASC \n\n",
            {"x|2", "y|1"}},
           {"descending and random",
            [](SqliteQueryBuilder& q) { q.Fields().Field("score").End(); q.OrderBy().Desc("score").Random().End(); },
            "SELECT score\nFROM items u\nORDER BY \n\tscore DESC, RANDOM() \n\n", {}},
           {"two grouping fields", [](SqliteQueryBuilder& q) { q.Fields().Field("tag").End(); q.GroupBy().SetField("tag").SetField("state").End(); },
            "SELECT tag\nFROM items u\nGROUP BY \n\ttag, state\n \n\n", {}},
           {"empty scopes add nothing", [](SqliteQueryBuilder& q) { q.GroupBy().End(); q.OrderBy().End(); },
            "SELECT * \nFROM items u\n\n", {}},
       }) {
    SCOPED_TRACE(c.name);
    SqliteQueryBuilder q;
    q.Select("items", "u");
    c.build(q);
    EXPECT_EQ(q.GetCommandText(), c.expected);
    const auto rows = Run(q.GetCommandText());
    if (!c.rows.empty()) {
      EXPECT_EQ(rows, c.rows);
    }
  }
}

TEST_F(QueryScopes, AFunctionTakesOneArgument) {
  SqliteQueryBuilder q;
  // References to the scopes are kept so that the test can go back to a function that already has
  // its argument, which a plain chain would not allow.
  auto& fields = q.Select("items").Fields();
  auto& sum = fields.Sum();
  sum.SetField("price", "total");
  // Caught by hand rather than with EXPECT_THROW because the message is checked too.
  try {
    sum.SetField("score");
    FAIL() << "second argument taken";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "This method is already used.");
  }
  // A nested function counts as an argument as well, so it is refused just like a second field.
  EXPECT_THROW(sum.IfNull("price").SetExpr(0), std::logic_error);
  fields.End();
  // The refused calls left no trace: the text holds the first argument and its alias alone.
  EXPECT_EQ(q.GetCommandText(), "SELECT SUM(price) AS total\nFROM items\n\n");
}

}  // namespace
