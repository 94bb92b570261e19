#pragma once
// A fluent builder for the text of one SELECT statement.
//
//   SqliteQueryBuilder q;
//   q.Select("KeyValuePair").Where().Expr("key").Equals(k).End();
//   database.Query(q);   // SELECT * \nFROM KeyValuePair\nWHERE \n\tkey = 'k' \n\n
//
// Scopes (conditions, groups, joins, sub-queries) are owned by the root builder
// and handed out by reference, so a chain, or a scope kept in a variable, stays
// valid as long as the root builder lives. Each scope hands its text back to
// its parent once, at End() (or, for an expression, at its comparison).
//
// The builder only makes text: names and raw expressions are written as given
// (they are the program's SQL, never outside input); values given to the
// comparisons become literals. Where the plain reading of a chain would render
// SQL that means something else, the rendering keeps the meaning: an AND/OR
// group is one parenthesised term, a raw condition holding an OR is one
// parenthesised term, several condition clauses are joined with
// AND (each scope's text in parentheses), Not() negates LIKE, GLOB, IN and
// BETWEEN too, and a scope or group with nothing in it renders nothing.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/persistence/query/Helper.h"
#include "framework/persistence/sqlite/SqliteTypes.h"

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

enum class OrderType : int32_t { ASC = 0, DESC = 1 };
inline const char* OrderTypeName(OrderType type) { return type == OrderType::DESC ? "DESC" : "ASC"; }

// What kind of scope hands a text to its parent; the parent joins it by this.
enum class TokenSource { Expression, Scope, Group, SubQuery, Join, Fields, GroupBy, OrderBy };

// Everything the builder hands out lives in the root builder's arena.
class ScopeBase {
 public:
  virtual ~ScopeBase() = default;
};

class Arena {
 public:
  template <class X, class... A>
  X& Make(A&&... args) {
    auto item = std::make_unique<X>(std::forward<A>(args)...);
    X& ref = *item;
    items_.push_back(std::move(item));
    return ref;
  }

 private:
  std::vector<std::unique_ptr<ScopeBase>> items_;
};

template <class T, bool kHaving = false>
class ConditionalExpr;
template <class T>
using HavingExpr = ConditionalExpr<T, true>;

enum class ScopeKind { Where, Having, Join };
template <class T, ScopeKind K>
class BasicConditionalScope;
template <class T>
using ConditionalExprScope = BasicConditionalScope<T, ScopeKind::Where>;
template <class T>
using HavingExprScope = BasicConditionalScope<T, ScopeKind::Having>;
template <class T>
using JoinOrSubQueryExprScope = BasicConditionalScope<T, ScopeKind::Join>;

template <class T, bool kHaving = false>
class ConditionalExprInnerScope;
template <class T>
using HavingExprInnerScope = ConditionalExprInnerScope<T, true>;

template <class T>
class SqliteCombineQueryBuilder;
template <class T>
class SqliteSubQueryBuilder;
template <class T>
class SelectFields;
template <class T>
class SelectGroupBy;
template <class T>
class SelectOrderBy;

// The state and rendering that every SELECT (root, combined, sub-query) shares,
// and the callbacks through which scopes hand their text back.
class QueryCore : public ScopeBase, public ISqliteCommandBuilder {
 public:
  std::string GetCommandText() const override;

  void ApplySelectFields(TokenSource sender, const std::vector<std::string>& tokens);
  void ApplyConditionalExpr(TokenSource type, const std::string& token);
  void ApplyJoinOrSubQueryExpr(TokenSource sender, const std::string& token);
  void ApplySelectGroupBy(TokenSource sender, const std::string& token);
  void ApplySelectOrderBy(TokenSource sender, const std::string& token);
  void ApplyHavingExpr(TokenSource type, const std::string& token);
  void ApplyExpr(TokenSource, const std::string&) {}
  // Sub-queries attach to condition scopes, never to a builder.
  [[noreturn]] void ApplySubSelect(TokenSource sender, const std::string& query);

  const std::string& CombineKeyword() const { return combineKeyword_; }

 protected:
  QueryCore(Arena* arena, std::string combineKeyword) : combineKeyword_(std::move(combineKeyword)), arena_(arena) {}
  Arena& arena() { return *arena_; }
  void CheckNoCombinedQuery() const;
  void AddJoin(const std::string& keyword, const std::string& tableName, const std::string& asAlias,
               const std::string& expression);

  // A WHERE or HAVING part: a raw expression ("AND " + text) or a scope's text.
  struct ClauseToken {
    std::string text;
    bool fromScope;
  };
  static std::string RenderConditions(const std::vector<ClauseToken>& tokens);

  std::string selectTableToken_;
  std::vector<std::string> fieldsTokens_;
  std::vector<std::string> joinTokens_;
  std::vector<ClauseToken> whereTokens_;
  std::vector<std::string> orderByTokens_;
  std::vector<std::string> groupByTokens_;
  std::vector<ClauseToken> havingTokens_;
  std::optional<int32_t> limitFirst_;
  std::optional<int32_t> limitSkip_;
  const QueryCore* combineQuery_ = nullptr;

 private:
  std::string combineKeyword_;
  Arena* arena_;
};

// The building operations of a SELECT; each returns the builder itself (Self)
// or a scope bound to it.
template <class Self>
class SelectBuilder : public QueryCore {
 public:
  Self& Select(const std::string& tableName, const std::string& asAlias = {}) {
    selectTableToken_ = Helper::ApplyTableAlias(tableName, asAlias);
    return self();
  }
  Self& Fields(const std::vector<std::string>& fields) {
    fieldsTokens_.insert(fieldsTokens_.end(), fields.begin(), fields.end());
    return self();
  }
  // The field-list scope: fields, aggregates, functions and CASE columns.
  SelectFields<Self>& Fields() { return arena().template Make<SelectFields<Self>>(&self(), &arena()); }

  Self& LeftJoin(const std::string& t, const std::string& a, const std::string& e) { return Join("LEFT JOIN", t, a, e); }
  JoinOrSubQueryExprScope<Self>& LeftJoin(const std::string& t, const std::string& a = {}) { return Join("LEFT JOIN", t, a); }
  Self& RightJoin(const std::string& t, const std::string& a, const std::string& e) { return Join("RIGHT JOIN", t, a, e); }
  JoinOrSubQueryExprScope<Self>& RightJoin(const std::string& t, const std::string& a = {}) { return Join("RIGHT JOIN", t, a); }
  Self& InnerJoin(const std::string& t, const std::string& a, const std::string& e) { return Join("INNER JOIN", t, a, e); }
  JoinOrSubQueryExprScope<Self>& InnerJoin(const std::string& t, const std::string& a = {}) { return Join("INNER JOIN", t, a); }
  Self& CrossJoin(const std::string& t, const std::string& a, const std::string& e) { return Join("CROSS JOIN", t, a, e); }
  JoinOrSubQueryExprScope<Self>& CrossJoin(const std::string& t, const std::string& a = {}) { return Join("CROSS JOIN", t, a); }
  Self& FullOuterJoin(const std::string& t, const std::string& a, const std::string& e) {
    return Join("FULL OUTER JOIN", t, a, e);
  }
  JoinOrSubQueryExprScope<Self>& FullOuterJoin(const std::string& t, const std::string& a = {}) {
    return Join("FULL OUTER JOIN", t, a);
  }

  // Each expression is raw SQL, joined to the clause with AND as one term.
  Self& Where(const std::vector<std::string>& expressions) {
    for (const auto& e : expressions) whereTokens_.push_back({"AND " + Helper::ApplyRawCondition(e), false});
    return self();
  }
  ConditionalExprScope<Self>& Where() { return arena().template Make<ConditionalExprScope<Self>>(&self(), &arena()); }

  Self& OrderBy(const std::string& fieldName, OrderType type) {
    orderByTokens_.push_back(fieldName + " " + OrderTypeName(type));
    return self();
  }
  Self& OrderBy(const std::string& fieldAlias, const std::string& fieldName, OrderType type) {
    orderByTokens_.push_back(Helper::ApplyFieldAlias(fieldName, fieldAlias) + " " + OrderTypeName(type));
    return self();
  }
  Self& GroupBy(const std::string& fieldName) {
    groupByTokens_.push_back(fieldName);
    return self();
  }
  Self& GroupBy(const std::string& fieldAlias, const std::string& fieldName) {
    groupByTokens_.push_back(Helper::ApplyFieldAlias(fieldName, fieldAlias));
    return self();
  }
  SelectGroupBy<Self>& GroupBy() { return arena().template Make<SelectGroupBy<Self>>(&self()); }
  SelectOrderBy<Self>& OrderBy() { return arena().template Make<SelectOrderBy<Self>>(&self()); }

  Self& Having(const std::vector<std::string>& expressions) {
    for (const auto& e : expressions) havingTokens_.push_back({"AND " + Helper::ApplyRawCondition(e), false});
    return self();
  }
  HavingExprScope<Self>& Having() { return arena().template Make<HavingExprScope<Self>>(&self(), &arena()); }

  // At most `first` rows, after skipping `skip` (a skip below 1 skips nothing).
  Self& Limit(int32_t first, int32_t skip) {
    limitFirst_ = first;
    limitSkip_ = skip;
    return self();
  }

  // The second SELECT of a combined query; End() on it returns here. A builder
  // takes one: a second call throws std::logic_error.
  SqliteCombineQueryBuilder<Self>& Union() { return Combine("UNION"); }
  SqliteCombineQueryBuilder<Self>& UnionAll() { return Combine("UNION ALL"); }
  SqliteCombineQueryBuilder<Self>& Except() { return Combine("EXCEPT"); }
  SqliteCombineQueryBuilder<Self>& Intersect() { return Combine("INTERSECT"); }

 protected:
  SelectBuilder(Arena* arena, std::string combineKeyword) : QueryCore(arena, std::move(combineKeyword)) {}
  Self& self() { return static_cast<Self&>(*this); }

 private:
  Self& Join(const char* keyword, const std::string& t, const std::string& a, const std::string& e) {
    AddJoin(keyword, t, a, e);
    return self();
  }
  JoinOrSubQueryExprScope<Self>& Join(const char* keyword, const std::string& t, const std::string& a) {
    return arena().template Make<JoinOrSubQueryExprScope<Self>>(&self(), &arena(), keyword, t, a);
  }
  SqliteCombineQueryBuilder<Self>& Combine(const char* keyword);
};

namespace detail {
struct ArenaHolder {
  std::unique_ptr<Arena> ownArena = std::make_unique<Arena>();
};
}  // namespace detail

// The root builder: it owns every scope made from it. Neither copied nor moved,
// since its scopes point at it.
class SqliteQueryBuilder final : private detail::ArenaHolder, public SelectBuilder<SqliteQueryBuilder> {
 public:
  SqliteQueryBuilder() : SelectBuilder(ownArena.get(), {}) {}
  SqliteQueryBuilder(const SqliteQueryBuilder&) = delete;
  SqliteQueryBuilder& operator=(const SqliteQueryBuilder&) = delete;
};

template <class T>
class SqliteCombineQueryBuilder final : public SelectBuilder<SqliteCombineQueryBuilder<T>> {
 public:
  SqliteCombineQueryBuilder(T* parent, Arena* arena, std::string keyword)
      : SelectBuilder<SqliteCombineQueryBuilder<T>>(arena, std::move(keyword)), parent_(parent) {}
  T& End() { return *parent_; }

 private:
  T* parent_;
};

// A nested SELECT for IN (with the tested field) or EXISTS (without).
template <class T>
class SqliteSubQueryBuilder final : public SelectBuilder<SqliteSubQueryBuilder<T>> {
 public:
  SqliteSubQueryBuilder(T* parent, Arena* arena, std::string keyword, std::string fieldName = {},
                        std::string fieldAlias = {}, bool negated = false)
      : SelectBuilder<SqliteSubQueryBuilder<T>>(arena, {}),
        Keyword(std::move(keyword)),
        parent_(parent),
        fieldName_(std::move(fieldName)),
        fieldAlias_(std::move(fieldAlias)),
        negated_(negated) {}

  T& End() {
    std::string text;
    if (!fieldName_.empty()) text = Helper::ApplyFieldAlias(fieldName_, fieldAlias_) + " ";
    if (negated_) text += "NOT ";
    text += Keyword + " (" + this->GetCommandText() + ") ";
    parent_->ApplySubSelect(TokenSource::SubQuery, text);
    return *parent_;
  }

  const std::string Keyword;

 private:
  T* parent_;
  std::string fieldName_;
  std::string fieldAlias_;
  bool negated_;
};

// One field under test. Every comparison hands the text to the parent and
// returns it. In a HAVING scope the field may be wrapped in an aggregate.
template <class T, bool kHaving>
class ConditionalExpr final : public ScopeBase {
 public:
  ConditionalExpr(T* parent, Arena* arena, std::string fieldAlias, std::string fieldName, std::string command = {})
      : parent_(parent),
        arena_(arena),
        fieldName_(std::move(fieldName)),
        fieldAlias_(std::move(fieldAlias)),
        commandName_(std::move(command)) {}

  ConditionalExpr& Not() {
    notToken_ = true;
    return *this;
  }
  ConditionalExpr& EqualsOr() {
    equalsOr_ = true;
    return *this;
  }

  T& Equals(const std::string& v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& Equals(const char* v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& Equals(int32_t v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& Equals(float v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& Equals(double v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& Equals(const DateTime& v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& Equals(bool v) { return Compare(EqualOpr(), Helper::ApplyLiteral(v)); }
  T& GreaterThan(int32_t v) { return Compare(GreaterOpr(), Helper::ApplyLiteral(v)); }
  T& GreaterThan(float v) { return Compare(GreaterOpr(), Helper::ApplyLiteral(v)); }
  T& GreaterThan(double v) { return Compare(GreaterOpr(), Helper::ApplyLiteral(v)); }
  T& GreaterThan(const DateTime& v) { return Compare(GreaterOpr(), Helper::ApplyLiteral(v)); }
  T& LowerThan(int32_t v) { return Compare(LowerOpr(), Helper::ApplyLiteral(v)); }
  T& LowerThan(float v) { return Compare(LowerOpr(), Helper::ApplyLiteral(v)); }
  T& LowerThan(double v) { return Compare(LowerOpr(), Helper::ApplyLiteral(v)); }
  T& LowerThan(const DateTime& v) { return Compare(LowerOpr(), Helper::ApplyLiteral(v)); }

  T& In(const std::vector<std::string>& values) { return InList(Helper::ApplyLiteralList(values)); }
  T& In(const std::vector<int32_t>& values) { return InList(Helper::ApplyLiteralList(values)); }
  T& In(const std::vector<float>& values) { return InList(Helper::ApplyLiteralList(values)); }
  T& In(const std::vector<double>& values) { return InList(Helper::ApplyLiteralList(values)); }
  T& In(const std::vector<DateTime>& values) { return InList(Helper::ApplyLiteralList(values)); }
  T& In(std::initializer_list<int32_t> values) { return In(std::vector<int32_t>(values)); }
  T& In(std::initializer_list<float> values) { return In(std::vector<float>(values)); }
  T& In(std::initializer_list<double> values) { return In(std::vector<double>(values)); }
  T& In(std::initializer_list<std::string> values) { return In(std::vector<std::string>(values)); }
  // A sub-query on this field; its End() returns this expression's parent.
  SqliteSubQueryBuilder<T>& In() {
    return arena_->template Make<SqliteSubQueryBuilder<T>>(parent_, arena_, "IN", fieldName_, fieldAlias_, notToken_);
  }

  T& Like(const std::string& wildcard) { return Compare(Negation() + "LIKE", Helper::ApplyLiteral(wildcard)); }
  T& Glob(const std::string& unixWildcard) { return Compare(Negation() + "GLOB", Helper::ApplyLiteral(unixWildcard)); }

  T& Between(int32_t from, int32_t to) { return BetweenText(Helper::ApplyLiteral(from), Helper::ApplyLiteral(to)); }
  T& Between(float from, float to) { return BetweenText(Helper::ApplyLiteral(from), Helper::ApplyLiteral(to)); }
  T& Between(double from, double to) { return BetweenText(Helper::ApplyLiteral(from), Helper::ApplyLiteral(to)); }
  T& Between(const DateTime& from, const DateTime& to) {
    return BetweenText(Helper::ApplyLiteral(from), Helper::ApplyLiteral(to));
  }

  // Field against field.
  T& Equals(const std::string& alias, const std::string& fieldName) {
    return Compare(EqualOpr(), Helper::ApplyFieldAlias(fieldName, alias));
  }
  T& GreaterThan(const std::string& alias, const std::string& fieldName) {
    return Compare(GreaterOpr(), Helper::ApplyFieldAlias(fieldName, alias));
  }
  T& LowerThan(const std::string& alias, const std::string& fieldName) {
    return Compare(LowerOpr(), Helper::ApplyFieldAlias(fieldName, alias));
  }

  T& EqualsToNull() { return Deliver(Field() + " IS " + (notToken_ ? "NOT " : "") + "NULL"); }

 private:
  std::string Field() const { return Helper::ApplyFieldAlias(fieldName_, fieldAlias_); }
  std::string Tested() const { return commandName_.empty() ? Field() : commandName_ + "(" + Field() + ")"; }
  std::string Negation() const { return notToken_ ? "NOT " : ""; }
  const char* EqualOpr() const { return notToken_ ? "!=" : "="; }
  const char* GreaterOpr() const {
    if (notToken_) return equalsOr_ ? "<" : "<=";
    return equalsOr_ ? ">=" : ">";
  }
  const char* LowerOpr() const {
    if (notToken_) return equalsOr_ ? ">" : ">=";
    return equalsOr_ ? "<=" : "<";
  }
  T& Compare(const std::string& opr, const std::string& right) { return Deliver(Tested() + " " + opr + " " + right); }
  T& InList(const std::vector<std::string>& literals) {
    return Compare(Negation() + "IN", "(" + Helper::Join(literals, ", ") + ")");
  }
  T& BetweenText(const std::string& from, const std::string& to) {
    return Deliver(Tested() + " " + Negation() + "BETWEEN " + from + " AND " + to);
  }
  T& Deliver(const std::string& text) {
    if constexpr (kHaving)
      parent_->ApplyHavingExpr(TokenSource::Expression, text);
    else
      parent_->ApplyConditionalExpr(TokenSource::Expression, text);
    return *parent_;
  }

  T* parent_;
  Arena* arena_;
  std::string fieldName_;
  std::string fieldAlias_;
  std::string commandName_;
  bool notToken_ = false;
  bool equalsOr_ = false;
};

// An AND or OR group: its expressions joined by the connective, as one
// parenthesised term preceded by the connective.
template <class T, bool kHaving>
class ConditionalExprInnerScope final : public ScopeBase {
  using Self = ConditionalExprInnerScope<T, kHaving>;

 public:
  using ExprType = ConditionalExpr<Self, kHaving>;

  ConditionalExprInnerScope(T* parent, Arena* arena, std::string groupOpr)
      : parent_(parent), arena_(arena), groupOpr_(std::move(groupOpr)) {}

  ExprType& Expr(const std::string& fieldName) { return Expr({}, fieldName); }
  ExprType& Expr(const std::string& fieldAlias, const std::string& fieldName) {
    return arena_->template Make<ExprType>(this, arena_, fieldAlias, fieldName);
  }

  T& End() {
    if (!tokens_.empty()) {
      const std::string text = groupOpr_ + " (" + Helper::Join(tokens_, " " + groupOpr_ + " ") + ")";
      if constexpr (kHaving)
        parent_->ApplyHavingExpr(TokenSource::Group, text);
      else
        parent_->ApplyConditionalExpr(TokenSource::Group, text);
    }
    return *parent_;
  }

  void ApplyConditionalExpr(TokenSource, const std::string& token) { tokens_.push_back(token); }
  void ApplyHavingExpr(TokenSource, const std::string& token) { tokens_.push_back(token); }
  void ApplySubSelect(TokenSource, const std::string& token) { tokens_.push_back(Helper::LeftLogicalOprTrim(token)); }

 private:
  T* parent_;
  Arena* arena_;
  std::string groupOpr_;
  std::vector<std::string> tokens_;
};

// A WHERE, HAVING or join (ON) condition scope.
template <class T, ScopeKind K>
class BasicConditionalScope final : public ScopeBase {
  using Self = BasicConditionalScope<T, K>;
  static constexpr bool kHaving = K == ScopeKind::Having;

 public:
  using ExprType = ConditionalExpr<Self, kHaving>;
  using GroupType = ConditionalExprInnerScope<Self, kHaving>;
  using NestedType = BasicConditionalScope<Self, kHaving ? ScopeKind::Having : ScopeKind::Where>;

  BasicConditionalScope(T* parent, Arena* arena, std::string joinOpr = {}, std::string tableName = {},
                        std::string tableAlias = {})
      : parent_(parent),
        arena_(arena),
        joinOpr_(std::move(joinOpr)),
        tableName_(std::move(tableName)),
        tableAlias_(std::move(tableAlias)) {}

  // Raw SQL expressions, joined by the connective, each one term.
  Self& And(const std::vector<std::string>& expressions) {
    if (!expressions.empty()) tokens_.push_back("AND " + Helper::Join(Helper::ApplyRawConditions(expressions), " AND "));
    return *this;
  }
  Self& Or(const std::vector<std::string>& expressions) {
    if (!expressions.empty()) tokens_.push_back("OR " + Helper::Join(Helper::ApplyRawConditions(expressions), " OR "));
    return *this;
  }
  GroupType& And() { return arena_->template Make<GroupType>(this, arena_, "AND"); }
  GroupType& Or() { return arena_->template Make<GroupType>(this, arena_, "OR"); }

  ExprType& Expr(const std::string& fieldName) { return Expr({}, fieldName); }
  ExprType& Expr(const std::string& fieldAlias, const std::string& fieldName) {
    return arena_->template Make<ExprType>(this, arena_, fieldAlias, fieldName);
  }

  // A nested scope of the same kind, joined as AND ( ... ).
  NestedType& Batch() { return arena_->template Make<NestedType>(this, arena_); }
  SqliteSubQueryBuilder<Self>& Exists() { return arena_->template Make<SqliteSubQueryBuilder<Self>>(this, arena_, "EXISTS"); }

  // Aggregates of a HAVING scope.
  ExprType& Count(const std::string& f) requires kHaving { return Aggregate("COUNT", {}, f); }
  ExprType& Count(const std::string& a, const std::string& f) requires kHaving { return Aggregate("COUNT", a, f); }
  ExprType& Sum(const std::string& f) requires kHaving { return Aggregate("SUM", {}, f); }
  ExprType& Sum(const std::string& a, const std::string& f) requires kHaving { return Aggregate("SUM", a, f); }
  ExprType& Avg(const std::string& f) requires kHaving { return Aggregate("AVG", {}, f); }
  ExprType& Avg(const std::string& a, const std::string& f) requires kHaving { return Aggregate("AVG", a, f); }
  ExprType& Max(const std::string& f) requires kHaving { return Aggregate("MAX", {}, f); }
  ExprType& Max(const std::string& a, const std::string& f) requires kHaving { return Aggregate("MAX", a, f); }
  ExprType& Min(const std::string& f) requires kHaving { return Aggregate("MIN", {}, f); }
  ExprType& Min(const std::string& a, const std::string& f) requires kHaving { return Aggregate("MIN", a, f); }

  T& End() {
    const std::string text = Helper::Join(tokens_, " ");
    if constexpr (K == ScopeKind::Join) {
      std::string token = joinOpr_ + " " + Helper::ApplyTableAlias(tableName_, tableAlias_);
      if (!tokens_.empty()) token += " ON (" + Helper::LeftLogicalOprTrim(text) + ")";
      parent_->ApplyJoinOrSubQueryExpr(TokenSource::Join, token + " ");
    } else if (!tokens_.empty()) {
      if constexpr (kHaving)
        parent_->ApplyHavingExpr(TokenSource::Scope, text);
      else
        parent_->ApplyConditionalExpr(TokenSource::Scope, text);
    }
    return *parent_;
  }

  void ApplyConditionalExpr(TokenSource type, const std::string& token) { Receive(type, token); }
  void ApplyHavingExpr(TokenSource type, const std::string& token) { Receive(type, token); }
  void ApplySubSelect(TokenSource, const std::string& token) { Receive(TokenSource::SubQuery, token); }

 private:
  ExprType& Aggregate(const char* command, const std::string& alias, const std::string& field) {
    return arena_->template Make<ExprType>(this, arena_, alias, field, command);
  }
  void Receive(TokenSource type, const std::string& token) {
    switch (type) {
      case TokenSource::Expression:
        tokens_.push_back(tokens_.empty() ? token : "AND " + token);
        break;
      case TokenSource::Scope:
        tokens_.push_back("AND (" + Helper::LeftLogicalOprTrim(token) + ")");
        break;
      case TokenSource::Group:
        tokens_.push_back(token);
        break;
      default:
        tokens_.push_back("AND " + token);
        break;
    }
  }

  T* parent_;
  Arena* arena_;
  std::string joinOpr_;
  std::string tableName_;
  std::string tableAlias_;
  std::vector<std::string> tokens_;
};

template <class Self>
SqliteCombineQueryBuilder<Self>& SelectBuilder<Self>::Combine(const char* keyword) {
  CheckNoCombinedQuery();
  auto& combined = arena().template Make<SqliteCombineQueryBuilder<Self>>(&self(), &arena(), keyword);
  combineQuery_ = &combined;
  return combined;
}

}  // namespace TarvellGames::Framework::Services::Database::QueryBuilder

#include "framework/persistence/query/SelectScopes.h"

namespace TarvellGames::Framework::Services::Database {
using QueryBuilder::SqliteQueryBuilder;
}
