#pragma once
// Matchers select entities by component ids: all of, any of, none of. Two
// matchers on the same ids are equal (and hash alike), so a pool keeps one
// group per distinct matcher. A matcher carries the component names only to
// print itself readably.
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ecs/Entity.h"

namespace Platform::Ecs {

class Matcher {
 public:
  Matcher() = default;

  static Matcher AllOf(std::initializer_list<int> indices);
  static Matcher AllOf(const std::vector<int>& indices);
  static Matcher AnyOf(std::initializer_list<int> indices);
  static Matcher AnyOf(const std::vector<int>& indices);
  // Merges the all-of ids of single-kind matchers (GameMatcher.X): AllOf(View, Position).
  static Matcher AllOf(std::initializer_list<Matcher> matchers);
  static Matcher AnyOf(std::initializer_list<Matcher> matchers);

  // Narrowing: this matcher and also any of (WithAnyOf) / none of (NoneOf) these.
  Matcher WithAnyOf(std::initializer_list<int> indices) const;
  Matcher WithAnyOf(std::initializer_list<Matcher> matchers) const;
  Matcher NoneOf(std::initializer_list<int> indices) const;
  Matcher NoneOf(std::initializer_list<Matcher> matchers) const;

  const std::vector<int>& allOfIndices() const { return allOf_; }
  const std::vector<int>& anyOfIndices() const { return anyOf_; }
  const std::vector<int>& noneOfIndices() const { return noneOf_; }
  // Every id the matcher names, sorted.
  const std::vector<int>& indices() const { return indices_; }

  bool Matches(const Entity& entity) const;

  Matcher& SetComponentNames(std::shared_ptr<const std::vector<std::string>> names);
  const std::shared_ptr<const std::vector<std::string>>& componentNames() const { return names_; }
  // "AllOf(View, Position).NoneOf(Destroy)"; ids without names print as numbers.
  std::string ToString() const;

  bool operator==(const Matcher& o) const {
    return allOf_ == o.allOf_ && anyOf_ == o.anyOf_ && noneOf_ == o.noneOf_;
  }
  bool operator!=(const Matcher& o) const { return !(*this == o); }
  size_t hash() const { return hash_; }

 private:
  static std::vector<int> Normalise(std::vector<int> v);
  static std::vector<int> Merge(std::initializer_list<Matcher> matchers,
                                std::shared_ptr<const std::vector<std::string>>& names);
  void Finish();

  std::vector<int> allOf_, anyOf_, noneOf_, indices_;
  std::shared_ptr<const std::vector<std::string>> names_;
  size_t hash_ = 0;
};

}  // namespace Platform::Ecs

template <>
struct std::hash<Platform::Ecs::Matcher> {
  size_t operator()(const Platform::Ecs::Matcher& m) const { return m.hash(); }
};
