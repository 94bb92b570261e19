/*
 * Collects the columns, grouping and ordering of a SELECT as text tokens through chained calls.
 * SelectFields opens a function or CASE scope in the arena; that scope builds one column from its
 * argument or branches and passes it back through AddColumn, which appends the alias. Field names
 * enter the SQL as given, while values go through Helper::ApplyLiteral. Fields, grouping and
 * ordering reach the parent query only at End(), so a chain left without it adds nothing. The
 * scopes keep plain pointers to their parent, which must outlive them.
 */
#pragma once
// The SELECT builder's scopes for the field list (plain fields, aggregates,
// SQLite functions, CASE), GROUP BY and ORDER BY. Each is made by the builder
// (Fields(), GroupBy(), OrderBy()), lives in the root builder's arena and hands
// its text to the parent at End().
//
//   q.Select("Orders").Fields()
//       .Count("id", "n")
//       .Sum().IfNull("price").SetExpr(0, "total").End()   // SUM(IFNULL(price, 0)) AS total
//       .Substr(1, 3).SetField("name", "short")            // SUBSTR(name, 1, 3) AS short
//       .Case<int32_t>("state", "label").When(1, 2).Else(0)
//       .End();
// Included at the end of SqliteQueryBuilder.h.
#include <stdexcept>
#include <string>
#include <vector>

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

template <class T>
class SelectFields;

// The argument of an opened function: a field or a literal, and the column alias.
template <class T>
class SqliteFunctionParams : public ScopeBase {
 public:
  // With two texts the second is the column alias: SetField("price", "p") gives price AS p. A
  // table alias needs the form with three arguments, whose last one may be empty.
  T& SetField(const std::string& fieldName, const std::string& asAlias = {}) { return Deliver(fieldName, asAlias); }
  T& SetField(const std::string& fieldAlias, const std::string& fieldName, const std::string& asAlias) {
    return Deliver(Helper::ApplyFieldAlias(fieldName, fieldAlias), asAlias);
  }
  // The text is a value and not SQL: SetExpr("name") yields the literal 'name'. A column has to go
  // through SetField.
  T& SetExpr(const std::string& value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  // Takes C++ string literals, which would otherwise convert to bool and pick that overload.
  T& SetExpr(const char* value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  T& SetExpr(int32_t value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  T& SetExpr(int64_t value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  T& SetExpr(float value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  T& SetExpr(double value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  T& SetExpr(bool value, const std::string& asAlias = {}) { return Deliver(Helper::ApplyLiteral(value), asAlias); }
  T& SetExpr(const DateTime& value, const std::string& asAlias = {}) {
    return Deliver(Helper::ApplyLiteral(value), asAlias);
  }

 protected:
  explicit SqliteFunctionParams(T* parent) : _parent(parent) {}
  // Receives the argument as finished SQL text; the derived class decides what is written around
  // it. It returns the parent, so the chain goes on in the field list.
  virtual T& Deliver(const std::string& argument, const std::string& asAlias) = 0;
  T* _parent;
};

// Declared ahead because the null operator and the function scope name each other. The operator's
// members that use the function are instantiated only when called, and by then both types are
// complete.
template <class T>
class SqliteAggregateFunctionParams;

// IFNULL or NULLIF around a field, inside a function: its argument is the
// operator's second one, and it returns the function scope.
template <class T>
class SqliteAggregateFunctionParamsScopeNullOpr final : public ScopeBase {
  using Function = SqliteAggregateFunctionParams<T>;

 public:
  SqliteAggregateFunctionParamsScopeNullOpr(Function* function, std::string nullOpr, std::string fieldAlias,
                                            std::string fieldName)
      : function_(function),
        _nullOpr(std::move(nullOpr)),
        _fieldName(std::move(fieldName)),
        _fieldAlias(std::move(fieldAlias)) {}

  // The chain goes back to the function scope, not to the field list, so it still needs that
  // scope's End(). The alias given here names the whole column, outer function included.
  Function& SetField(const std::string& fieldName, const std::string& asAlias = {}) { return Wrap(fieldName, asAlias); }
  Function& SetField(const std::string& fieldAlias, const std::string& fieldName, const std::string& asAlias) {
    return Wrap(Helper::ApplyFieldAlias(fieldName, fieldAlias), asAlias);
  }
  Function& SetExpr(const std::string& v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(const char* v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(int32_t v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(int64_t v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(float v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(double v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(bool v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }
  Function& SetExpr(const DateTime& v, const std::string& a = {}) { return Wrap(Helper::ApplyLiteral(v), a); }

 private:
  // For Sum().IfNull("price").SetExpr(0, "total") this passes "IFNULL(price, 0)" and "total" to
  // Receive, which wraps the text in SUM. A second setter call on the same operator throws there,
  // as the function already has its argument.
  Function& Wrap(const std::string& argument, const std::string& asAlias) {
    function_->Receive(_nullOpr + "(" + Helper::ApplyFieldAlias(_fieldName, _fieldAlias) + ", " + argument + ")",
                       asAlias);
    return *function_;
  }

  Function* function_;
  std::string _nullOpr;
  std::string _fieldName;
  std::string _fieldAlias;
};

// An opened function of the field list; it adds one column when its argument arrives.
template <class T>
class SqliteAggregateFunctionParams final : public SqliteFunctionParams<T> {
  using NullOpr = SqliteAggregateFunctionParamsScopeNullOpr<T>;

 public:
  // functionParams are the arguments besides the field, such as 1 and 3 for Substr(1, 3). They
  // stay values until Receive writes them as literals.
  SqliteAggregateFunctionParams(T* parent, Arena* arena, std::string aggregateFunction,
                                std::vector<LiteralValue> functionParams)
      : SqliteFunctionParams<T>(parent),
        arena_(arena),
        _aggregateFunction(std::move(aggregateFunction)),
        _functionParams(std::move(functionParams)) {}

  // Only opens the operator. The column is added once the operator gets its second argument, so
  // IfNull("price") with no setter after it adds nothing.
  NullOpr& IfNull(const std::string& leftValueFieldName) { return Null("IFNULL", {}, leftValueFieldName); }
  NullOpr& IfNull(const std::string& leftValueFieldAlias, const std::string& leftValueFieldName) {
    return Null("IFNULL", leftValueFieldAlias, leftValueFieldName);
  }
  NullOpr& NullIf(const std::string& leftValueFieldName) { return Null("NULLIF", {}, leftValueFieldName); }
  NullOpr& NullIf(const std::string& leftValueFieldAlias, const std::string& leftValueFieldName) {
    return Null("NULLIF", leftValueFieldAlias, leftValueFieldName);
  }
  // Back to the field list; a function ended without an argument adds no column.
  T& End() { return *this->_parent; }

  // Builds the column from its argument; a second argument throws std::logic_error.
  void Receive(const std::string& argument, const std::string& asAlias) {
    // One scope stands for one column, so a second argument is an error and not a second column.
    // The check comes before any text is built, and the column already added stays as it was.
    if (_isUsed) throw std::logic_error("This method is already used.");
    std::string column;
    // An empty name comes from Expr(): the argument is the column itself, with no call around it.
    if (_aggregateFunction.empty()) {
      column = argument;
    } else if (_aggregateFunction == "STRFTIME" && !_functionParams.empty()) {
      // STRFTIME takes its format before the time value, while the other functions take the field
      // first. Strftime("%Y", {"+1 day"}).SetField("created") gives STRFTIME('%Y', created, '+1
      // day').
      column = _aggregateFunction + "(" + Helper::ApplyLiteral(_functionParams.front()) + ", " + argument;
      for (size_t i = 1; i < _functionParams.size(); ++i) column += ", " + Helper::ApplyLiteral(_functionParams[i]);
      column += ")";
    } else {
      // The field comes first and the parameters follow in order: Replace("a",
      // "b").SetField("name") gives REPLACE(name, 'a', 'b'). With no parameters only the field is
      // inside, as in LENGTH(name).
      column = _aggregateFunction + "(" + argument;
      for (const auto& extra : _functionParams) column += ", " + Helper::ApplyLiteral(extra);
      column += ")";
    }
    _isUsed = true;
    this->_parent->AddColumn(column, asAlias);
  }

 protected:
  // Plain setters also go through Receive, so the single-use check covers both a direct argument
  // and one wrapped in IFNULL or NULLIF.
  T& Deliver(const std::string& argument, const std::string& asAlias) override {
    Receive(argument, asAlias);
    return *this->_parent;
  }

 private:
  NullOpr& Null(const char* opr, const std::string& alias, const std::string& field) {
    // Made in the arena because it is returned by reference and has to live on after this call.
    return arena_->template Make<NullOpr>(this, opr, alias, field);
  }

  Arena* arena_;
  std::string _aggregateFunction;
  std::vector<LiteralValue> _functionParams;
  bool _isUsed = false;
};

// A CASE column on one field: WHEN value THEN value ..., ELSE value.
template <class T, class K>
class SelectCaseWhenThen final : public ScopeBase {
 public:
  SelectCaseWhenThen(T* parent, std::string fieldAlias, std::string fieldName, std::string asAlias)
      : _parent(parent), _fieldName(std::move(fieldName)), _fieldAlias(std::move(fieldAlias)), _asAlias(std::move(asAlias)) {}

  // The tested value and the result share the type K, and When(1, 2) stores "WHEN 1 THEN 2".
  // Branches keep their call order, which matters because SQL takes the first one that matches.
  SelectCaseWhenThen& When(const K& value, const K& thenValue) {
    _whenTokens.push_back("WHEN " + Helper::ApplyLiteral(value) + " THEN " + Helper::ApplyLiteral(thenValue));
    return *this;
  }
  // Ends the CASE as well, so it has to be the last call: a When after it is stored but no longer
  // reaches the column. The token starts with a blank so that End() can append it directly.
  T& Else(const K& value) {
    _elseToken = " ELSE " + Helper::ApplyLiteral(value);
    return End();
  }
  T& End() {
    // Else() has already ended the scope, so a further End() must not add the same column twice.
    if (done_) return *_parent;
    done_ = true;
    std::string text;
    // With Else(0) alone the token is " ELSE 0"; cutting the 6 characters of " ELSE " leaves 0 as
    // the column.
    if (_whenTokens.empty()) {
      // SQLite has no CASE without WHEN; such a CASE would give its ELSE value, or NULL.
      text = _elseToken.empty() ? std::string("NULL") : _elseToken.substr(std::string(" ELSE ").size());
    } else {
      // Case<int32_t>("state", "label").When(1, 2).Else(0) gives "CASE state WHEN 1 THEN 2 ELSE 0
      // END", and AddColumn then appends " AS label".
      text = "CASE " + Helper::ApplyFieldAlias(_fieldName, _fieldAlias);
      for (const auto& when : _whenTokens) text += " " + when;
      text += _elseToken + " END";
    }
    _parent->AddColumn(text, _asAlias);
    return *_parent;
  }

 private:
  T* _parent;
  std::string _fieldName;
  std::string _fieldAlias;
  std::string _asAlias;
  std::vector<std::string> _whenTokens;
  std::string _elseToken;
  bool done_ = false;
};

// The field list: every column in the order added, handed over at End().
template <class T>
class SelectFields final : public ScopeBase {
  using Self = SelectFields<T>;
  using Function = SqliteAggregateFunctionParams<Self>;

 public:
  SelectFields(T* parent, Arena* arena) : _parent(parent), arena_(arena) {}

  T& Parent() { return *_parent; }

// Defines three forms for each aggregate. Count("id", "n") gives COUNT(id) AS n, Count("o", "id",
// "n") gives COUNT(o.id) AS n, and Count() opens a scope that waits for its argument. The name is
// not quoted, so Count("*") gives COUNT(*). The macro is undefined after use to keep it out of the
// files that include this header.
#define SOWMERE_AGGREGATE(NAME, SQL)                                                                     \
  Self& NAME(const std::string& fieldName, const std::string& asAlias = {}) {                            \
    return AddColumn(std::string(SQL) + "(" + fieldName + ")", asAlias);                                 \
  }                                                                                                      \
  Self& NAME(const std::string& fieldAlias, const std::string& fieldName, const std::string& asAlias) {  \
    return AddColumn(std::string(SQL) + "(" + Helper::ApplyFieldAlias(fieldName, fieldAlias) + ")", asAlias); \
  }                                                                                                      \
  Function& NAME() { return Open(SQL, {}); }
  SOWMERE_AGGREGATE(Count, "COUNT")
  SOWMERE_AGGREGATE(Sum, "SUM")
  SOWMERE_AGGREGATE(Distinct, "DISTINCT")
  SOWMERE_AGGREGATE(Avg, "AVG")
  SOWMERE_AGGREGATE(Max, "MAX")
  SOWMERE_AGGREGATE(Min, "MIN")
#undef SOWMERE_AGGREGATE

  Self& GroupConcat(const std::string& fieldName, const std::string& separator, const std::string& asAlias) {
    return AddColumn(GroupConcatText(fieldName, separator), asAlias);
  }
  Self& GroupConcat(const std::string& fieldAlias, const std::string& fieldName, const std::string& separator,
                    const std::string& asAlias) {
    return AddColumn(GroupConcatText(Helper::ApplyFieldAlias(fieldName, fieldAlias), separator), asAlias);
  }
  // The single text is the separator here, not the field; the field follows through SetField on
  // the returned scope.
  Function& GroupConcat(const std::string& separator) { return Open("GROUP_CONCAT", {separator}); }

  // SQLite counts characters from 1, so Substr(1, 3) takes the first three.
  Function& Substr(int32_t start, int32_t length) { return Open("SUBSTR", {start, length}); }
  Function& Trim(const std::string& chars) { return Open("TRIM", {chars}); }
  Function& Ltrim(const std::string& chars) { return Open("LTRIM", {chars}); }
  Function& Rtrim(const std::string& chars) { return Open("RTRIM", {chars}); }
  Function& Length() { return Open("LENGTH", {}); }
  Function& Replace(const std::string& pattern, const std::string& replacement) {
    return Open("REPLACE", {pattern, replacement});
  }
  Function& Upper() { return Open("UPPER", {}); }
  Function& Lower() { return Open("LOWER", {}); }
  Function& Instr(const std::string& substr) { return Open("INSTR", {substr}); }
  // The texts become quoted literals, not columns: Coalesce({"x", "y"}).SetField("name") gives
  // COALESCE(name, 'x', 'y'). The same holds for the right side of IfNull and NullIf below.
  Function& Coalesce(const std::vector<std::string>& expressions) {
    return Open("COALESCE", Helper::ToObjectArray(expressions));
  }
  Function& IfNull(const std::string& rightExpression) { return Open("IFNULL", {rightExpression}); }
  Function& NullIf(const std::string& rightExpression) { return Open("NULLIF", {rightExpression}); }
  Function& Date(const std::vector<std::string>& modifiers = {}) { return Open("DATE", Helper::ToObjectArray(modifiers)); }
  Function& Time(const std::vector<std::string>& modifiers = {}) { return Open("TIME", Helper::ToObjectArray(modifiers)); }
  Function& DateTime(const std::vector<std::string>& modifiers = {}) {
    return Open("DATETIME", Helper::ToObjectArray(modifiers));
  }
  Function& Strftime(const std::string& format, const std::vector<std::string>& modifiers = {}) {
    // The format has to be the first parameter, because Receive writes the front one before the
    // field and the rest after it as modifiers.
    std::vector<LiteralValue> params{format};
    for (const auto& m : modifiers) params.emplace_back(m);
    return Open("STRFTIME", std::move(params));
  }
  Self& JulianDay(const std::string& asAlias = {}) { return AddColumn("JulianDay()", asAlias); }
  Function& Abs() { return Open("Abs", {}); }
  Self& Random(const std::string& asAlias = {}) { return AddColumn("Random()", asAlias); }
  Function& Round(int32_t precision) { return Open("Round", {precision}); }

  // Adds several columns under one table alias and without column aliases: Batch("o", {"id",
  // "state"}) adds o.id and o.state. An empty list adds nothing.
  Self& Batch(const std::string& fieldAlias, const std::vector<std::string>& fieldNames) {
    for (const auto& name : fieldNames) _tokens.push_back(Helper::ApplyFieldAlias(name, fieldAlias));
    return *this;
  }

  // K cannot be deduced from the arguments, so the caller has to name it, as in Case<int32_t>.
  template <class K>
  SelectCaseWhenThen<Self, K>& Case(const std::string& fieldAlias, const std::string& fieldName,
                                    const std::string& asAlias) {
    return arena_->template Make<SelectCaseWhenThen<Self, K>>(this, fieldAlias, fieldName, asAlias);
  }
  template <class K>
  SelectCaseWhenThen<Self, K>& Case(const std::string& fieldName, const std::string& asAlias = {}) {
    // The empty first argument stands for no table alias and selects the form with three
    // parameters.
    return Case<K>({}, fieldName, asAlias);
  }

  Self& Field(const std::string& fieldName, const std::string& asAlias = {}) { return AddColumn(fieldName, asAlias); }
  Self& Field(const std::string& fieldAlias, const std::string& fieldName, const std::string& asAlias) {
    return AddColumn(Helper::ApplyFieldAlias(fieldName, fieldAlias), asAlias);
  }
  // A bare expression column: its argument alone.
  Function& Expr() { return Open("", {}); }

  // The parent appends what it gets, so the tokens are cleared to keep a second End() from adding
  // the columns again. Columns added after End() need another End() to reach the query.
  T& End() {
    _parent->ApplySelectFields(TokenSource::Fields, _tokens);
    _tokens.clear();
    return *_parent;
  }

  // Called by the function and CASE scopes with their finished column.
  Self& AddColumn(const std::string& text, const std::string& asAlias) {
    _tokens.push_back(Helper::ApplyAsAlias(text, asAlias));
    return *this;
  }

 private:
  // Adds no token yet: the column takes its place in the list when the argument arrives, not when
  // the function is opened.
  Function& Open(const char* name, std::vector<LiteralValue> params) {
    return arena_->template Make<Function>(this, arena_, name, std::move(params));
  }
  static std::string GroupConcatText(const std::string& field, const std::string& separator) {
    // Without a separator the second argument is left out, and SQLite then puts a comma between
    // the values.
    return "GROUP_CONCAT(" + field + (separator.empty() ? std::string() : ", " + Helper::ApplyLiteral(separator)) + ")";
  }

  T* _parent;
  Arena* arena_;
  std::vector<std::string> _tokens;
};

// Gathers grouping fields in call order and hands them to the query as one text joined with
// commas.
template <class T>
class SelectGroupBy final : public ScopeBase {
 public:
  explicit SelectGroupBy(T* parent) : _parent(parent) {}
  SelectGroupBy& SetField(const std::string& fieldName) {
    _tokens.push_back(fieldName);
    return *this;
  }
  // The table alias comes first here, unlike the field list's form with two texts, where the
  // second is the column alias. SetField("o", "state") gives o.state.
  SelectGroupBy& SetField(const std::string& fieldAlias, const std::string& fieldName) {
    _tokens.push_back(Helper::ApplyFieldAlias(fieldName, fieldAlias));
    return *this;
  }
  // An empty list adds nothing (GROUP BY with no field is not SQL).
  T& End() {
    if (!_tokens.empty()) _parent->ApplySelectGroupBy(TokenSource::GroupBy, Helper::Join(_tokens, ", "));
    _tokens.clear();
    return *_parent;
  }

 private:
  T* _parent;
  std::vector<std::string> _tokens;
};

// Gathers sort terms in call order. The first term is the main sort key, and later ones only
// decide between rows that are equal so far.
template <class T>
class SelectOrderBy final : public ScopeBase {
 public:
  explicit SelectOrderBy(T* parent) : _parent(parent) {}
  // The direction is attached to each term, so Asc("name").Desc("o", "id") gives "name ASC, o.id
  // DESC".
  SelectOrderBy& Asc(const std::string& fieldName) { return Add(fieldName + " ASC"); }
  SelectOrderBy& Asc(const std::string& fieldAlias, const std::string& fieldName) {
    return Add(Helper::ApplyFieldAlias(fieldName, fieldAlias) + " ASC");
  }
  SelectOrderBy& Desc(const std::string& fieldName) { return Add(fieldName + " DESC"); }
  SelectOrderBy& Desc(const std::string& fieldAlias, const std::string& fieldName) {
    return Add(Helper::ApplyFieldAlias(fieldName, fieldAlias) + " DESC");
  }
  SelectOrderBy& Random() { return Add("RANDOM()"); }
  // An empty list adds nothing.
  T& End() {
    // Clearing the tokens afterwards means that a repeated End() finds an empty list and hands
    // over nothing.
    if (!_tokens.empty()) _parent->ApplySelectOrderBy(TokenSource::OrderBy, Helper::Join(_tokens, ", "));
    _tokens.clear();
    return *_parent;
  }

 private:
  SelectOrderBy& Add(std::string token) {
    _tokens.push_back(std::move(token));
    return *this;
  }
  T* _parent;
  std::vector<std::string> _tokens;
};

}  // namespace TarvellGames::Framework::Services::Database::QueryBuilder
