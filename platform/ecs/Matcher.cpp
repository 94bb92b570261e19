/*
 * Builds matchers from id lists or from other matchers and tests entities against them. Every
 * builder fills the raw lists of a fresh or copied matcher and then calls Finish, which brings
 * them to one sorted form and derives the joint id list and the hash. Equality and hashing rely on
 * that form, so a list must not change without another Finish.
 */
#include "platform/ecs/Matcher.h"

#include <algorithm>

#include "platform/ecs/EcsError.h"

namespace Platform::Ecs {

// Sorted without duplicates: {5, 2, 5} becomes {2, 5}, so the order and repeats a caller wrote
// make no difference.
std::vector<int> Matcher::Normalise(std::vector<int> v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

void Matcher::Finish() {
  allOf_ = Normalise(allOf_);
  anyOf_ = Normalise(anyOf_);
  noneOf_ = Normalise(noneOf_);
  std::vector<int> all = allOf_;
  all.insert(all.end(), anyOf_.begin(), anyOf_.end());
  all.insert(all.end(), noneOf_.begin(), noneOf_.end());
  indices_ = Normalise(std::move(all));
  size_t h = 17;
  auto mix = [&h](const std::vector<int>& v, size_t salt) {
    // The salt keeps the three kinds apart, so the same ids under all-of and any-of are mixed
    // differently. For all-of {1} the first step gives 17 * 31 + 1 = 528, then 528 * 131 + 1 =
    // 69169.
    h = h * 31 + salt;
    for (int i : v) h = h * 131 + static_cast<size_t>(i);
  };
  mix(allOf_, 1);
  mix(anyOf_, 2);
  mix(noneOf_, 3);
  hash_ = h;
}

Matcher Matcher::AllOf(std::initializer_list<int> indices) { return AllOf(std::vector<int>(indices)); }
Matcher Matcher::AllOf(const std::vector<int>& indices) {
  Matcher m;
  m.allOf_ = indices;
  m.Finish();
  return m;
}
Matcher Matcher::AnyOf(std::initializer_list<int> indices) { return AnyOf(std::vector<int>(indices)); }
Matcher Matcher::AnyOf(const std::vector<int>& indices) {
  Matcher m;
  m.anyOf_ = indices;
  m.Finish();
  return m;
}

std::vector<int> Matcher::Merge(std::initializer_list<Matcher> matchers,
                                std::shared_ptr<const std::vector<std::string>>& names) {
  std::vector<int> out;
  for (const auto& m : matchers) {
    // A flat id list cannot express a nested any-of or none-of condition, so such a matcher is
    // refused.
    if (!m.anyOf_.empty() || !m.noneOf_.empty())
      throw EcsError("Cannot merge the matcher " + m.ToString() + ".",
                     "Only all-of matchers can be combined into a new matcher.");
    out.insert(out.end(), m.allOf_.begin(), m.allOf_.end());
    // The first names found win, and names the caller already has are kept.
    if (!names && m.names_) names = m.names_;
  }
  return out;
}

Matcher Matcher::AllOf(std::initializer_list<Matcher> matchers) {
  Matcher m;
  m.allOf_ = Merge(matchers, m.names_);
  m.Finish();
  return m;
}
// The sources are flattened: any of AllOf(1, 2) and AllOf(3) accepts an entity with just id 1.
Matcher Matcher::AnyOf(std::initializer_list<Matcher> matchers) {
  Matcher m;
  m.anyOf_ = Merge(matchers, m.names_);
  m.Finish();
  return m;
}

Matcher Matcher::WithAnyOf(std::initializer_list<int> indices) const {
  Matcher m = *this;
  // The ids join any any-of list already there, so one id of the union is enough: AnyOf(1) with
  // {2} added accepts an entity that has only 2.
  m.anyOf_.insert(m.anyOf_.end(), indices.begin(), indices.end());
  m.Finish();
  return m;
}
Matcher Matcher::WithAnyOf(std::initializer_list<Matcher> matchers) const {
  Matcher m = *this;
  auto more = Merge(matchers, m.names_);
  m.anyOf_.insert(m.anyOf_.end(), more.begin(), more.end());
  m.Finish();
  return m;
}
Matcher Matcher::NoneOf(std::initializer_list<int> indices) const {
  Matcher m = *this;
  m.noneOf_.insert(m.noneOf_.end(), indices.begin(), indices.end());
  m.Finish();
  return m;
}
Matcher Matcher::NoneOf(std::initializer_list<Matcher> matchers) const {
  Matcher m = *this;
  auto more = Merge(matchers, m.names_);
  m.noneOf_.insert(m.noneOf_.end(), more.begin(), more.end());
  m.Finish();
  return m;
}

bool Matcher::Matches(const Entity& entity) const {
  for (int i : allOf_)
    if (!entity.HasComponent(i)) return false;
  // An empty any-of list sets no condition; without this test it would reject every entity.
  if (!anyOf_.empty()) {
    bool any = false;
    for (int i : anyOf_)
      if (entity.HasComponent(i)) {
        any = true;
        break;
      }
    if (!any) return false;
  }
  for (int i : noneOf_)
    if (entity.HasComponent(i)) return false;
  return true;
}

Matcher& Matcher::SetComponentNames(std::shared_ptr<const std::vector<std::string>> names) {
  names_ = std::move(names);
  return *this;
}

std::string Matcher::ToString() const {
  auto list = [this](const std::vector<int>& v) {
    std::string s;
    for (size_t k = 0; k < v.size(); ++k) {
      if (k) s += ", ";
      int i = v[k];
      // An id outside the names prints as its number, so a short or absent name list does no harm.
      if (names_ && i >= 0 && static_cast<size_t>(i) < names_->size())
        s += (*names_)[static_cast<size_t>(i)];
      else
        s += std::to_string(i);
    }
    return s;
  };
  std::string out;
  auto part = [&](const char* label, const std::vector<int>& v) {
    if (v.empty()) return;
    // The dot goes only between parts, and empty kinds are left out, so a matcher without ids
    // prints as an empty string.
    if (!out.empty()) out += ".";
    out += std::string(label) + "(" + list(v) + ")";
  };
  part("AllOf", allOf_);
  part("AnyOf", anyOf_);
  part("NoneOf", noneOf_);
  return out;
}

}  // namespace Platform::Ecs
