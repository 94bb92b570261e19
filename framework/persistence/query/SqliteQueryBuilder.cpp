/*
 * Gathers clause tokens from the scopes and renders them as one SELECT. Clauses come out in SQL's
 * fixed order, whatever order the scopes ended in, and those without tokens are left out. The
 * Apply methods that store tokens only append, so several scopes of one kind add up.
 * GetCommandText changes nothing and can be called again.
 */
#include "framework/persistence/query/SqliteQueryBuilder.h"

namespace TarvellGames::Framework::Services::Database::QueryBuilder {

void QueryCore::ApplySelectFields(TokenSource, const std::vector<std::string>& tokens) {
  fieldsTokens_.insert(fieldsTokens_.end(), tokens.begin(), tokens.end());
}

void QueryCore::ApplyConditionalExpr(TokenSource, const std::string& token) {
  // An empty token must not get in: a single entry is enough for GetCommandText to write WHERE.
  // The flag marks the text as coming from a scope, which RenderConditions treats apart.
  if (!token.empty()) whereTokens_.push_back({token, true});
}

void QueryCore::ApplyJoinOrSubQueryExpr(TokenSource, const std::string& token) { joinTokens_.push_back(token); }
void QueryCore::ApplySelectGroupBy(TokenSource, const std::string& token) { groupByTokens_.push_back(token); }
void QueryCore::ApplySelectOrderBy(TokenSource, const std::string& token) { orderByTokens_.push_back(token); }

void QueryCore::ApplyHavingExpr(TokenSource, const std::string& token) {
  if (!token.empty()) havingTokens_.push_back({token, true});
}

void QueryCore::ApplySubSelect(TokenSource, const std::string&) {
  throw std::logic_error("The method or operation is not implemented.");
}

void QueryCore::CheckNoCombinedQuery() const {
  // A query links to at most one combined query.
  if (combineQuery_ != nullptr) throw std::logic_error("Cannot use combined Query second time.");
}

void QueryCore::AddJoin(const std::string& keyword, const std::string& tableName, const std::string& asAlias,
                        const std::string& expression) {
  joinTokens_.push_back(keyword + " " + Helper::ApplyTableAlias(tableName, asAlias) + " ON (" + expression + ")");
}

std::string QueryCore::RenderConditions(const std::vector<ClauseToken>& tokens) {
  // One scope renders as it is; several clauses must all hold, so each scope's
  // text becomes one parenthesised term joined with AND.
  const bool several = tokens.size() > 1;
  std::vector<std::string> parts;
  parts.reserve(tokens.size());
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!tokens[i].fromScope) {
      // Taken as given, with no AND added, so after the first place such a token has to bring its
      // own connective.
      parts.push_back(tokens[i].text);
      continue;
    }
    // The leading connective has to go before the parentheses are added, since "(AND a = 1)" is
    // not SQL.
    std::string body = Helper::LeftLogicalOprTrim(tokens[i].text);
    if (several) body = "(" + body + ")";
    // The scopes "AND a = 1 OR b = 2" and "c = 3" become "(a = 1 OR b = 2)" and "AND (c = 3)".
    parts.push_back(i == 0 ? body : "AND " + body);
  }
  return Helper::LeftLogicalOprTrim(Helper::Join(parts, "\n\t"));
}

std::string QueryCore::GetCommandText() const {
  std::string text = "SELECT ";
  text += fieldsTokens_.empty() ? "* " : Helper::Join(fieldsTokens_, ", ");
  text += "\nFROM " + selectTableToken_;
  for (const auto& join : joinTokens_) text += "\n" + join + " ";
  if (!whereTokens_.empty()) text += "\nWHERE \n\t" + RenderConditions(whereTokens_) + " ";
  if (!groupByTokens_.empty()) text += "\nGROUP BY \n\t" + Helper::Join(groupByTokens_, ", ") + "\n ";
  if (!havingTokens_.empty()) text += "\nHAVING \n\t" + RenderConditions(havingTokens_) + " ";
  if (!orderByTokens_.empty()) text += "\nORDER BY \n\t" + Helper::Join(orderByTokens_, ", ") + " ";
  if (limitFirst_) {
    text += "\nLIMIT ";
    // In SQLite's comma form the offset comes first: skipping 20 rows and taking 10 gives "LIMIT
    // 20, 10". A skip below 1 is left out, and a skip without a row count writes nothing.
    if (limitSkip_ && *limitSkip_ >= 1)
      text += std::to_string(*limitSkip_) + ", " + std::to_string(*limitFirst_);
    else
      text += std::to_string(*limitFirst_);
  }
  text += "\n";
  // The keyword is asked of the combined query, not of this one, and that query may link to a
  // further one in turn.
  if (combineQuery_ != nullptr) text += combineQuery_->CombineKeyword() + "\n" + combineQuery_->GetCommandText();
  text += "\n";
  return text;
}

}  // namespace TarvellGames::Framework::Services::Database::QueryBuilder
