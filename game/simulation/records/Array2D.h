#pragma once
// A rectangular two-dimensional array indexed [x, y] (first index, second
// index), as the board's cell tables and the recipe tables are.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace TarvellGames::Sowmere {

template <class T>
class Array2D {
 public:
  Array2D() = default;
  Array2D(int length0, int length1, const T& fill = T{})
      : n0_(length0 < 0 ? 0 : length0), n1_(length1 < 0 ? 0 : length1),
        cells_(static_cast<size_t>(n0_) * static_cast<size_t>(n1_), fill) {}

  // The size of the first and of the second dimension.
  int GetLength(int dimension) const { return dimension == 0 ? n0_ : n1_; }
  size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }
  bool InBounds(int i, int j) const { return i >= 0 && j >= 0 && i < n0_ && j < n1_; }

  // std::out_of_range outside the array.
  T& at(int i, int j) { return cells_[Index(i, j)]; }
  const T& at(int i, int j) const { return cells_[Index(i, j)]; }
  T& operator()(int i, int j) { return at(i, j); }
  const T& operator()(int i, int j) const { return at(i, j); }

  bool operator==(const Array2D& o) const { return n0_ == o.n0_ && n1_ == o.n1_ && cells_ == o.cells_; }

 private:
  size_t Index(int i, int j) const {
    if (!InBounds(i, j))
      throw std::out_of_range("Index [" + std::to_string(i) + ", " + std::to_string(j) +
                              "] was outside the bounds of the array [" + std::to_string(n0_) + ", " +
                              std::to_string(n1_) + "].");
    return static_cast<size_t>(i) * static_cast<size_t>(n1_) + static_cast<size_t>(j);
  }
  int n0_ = 0;
  int n1_ = 0;
  std::vector<T> cells_;
};

}  // namespace TarvellGames::Sowmere
