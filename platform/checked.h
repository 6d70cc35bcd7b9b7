#pragma once
// Checked containers for program-wide arrays: a bad index raises run-time error 9
// ("Subscript out of range") instead of reading or writing outside the array.
#include <array>
#include <cstddef>
#include <vector>

#include "platform/errors.h"

// A fixed array indexed Lo..Hi, as in Dim A(Lo To Hi).
template <class T, int Lo, int Hi>
class CheckedArray {
 public:
  static constexpr int Lower = Lo;
  static constexpr int Upper = Hi;
  T& operator()(long long i) { return data_[Index(i)]; }
  const T& operator()(long long i) const { return data_[Index(i)]; }
  T& operator[](long long i) { return data_[Index(i)]; }
  const T& operator[](long long i) const { return data_[Index(i)]; }
  void Fill(const T& v) { data_.fill(v); }
  bool operator==(const CheckedArray&) const = default;
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

 private:
  static std::size_t Index(long long i) {
    if (i < Lo || i > Hi) Raise(ErrSubscript);
    return static_cast<std::size_t>(i - Lo);
  }
  std::array<T, Hi - Lo + 1> data_{};
};

// A fixed two-dimensional array indexed (0..W-1, 0..H-1), as in Dim A(W-1, H-1).
template <class T, int W, int H>
class CheckedGrid {
 public:
  T& operator()(long long x, long long y) { return data_[Index(x, y)]; }
  const T& operator()(long long x, long long y) const { return data_[Index(x, y)]; }
  static bool InRange(long long x, long long y) { return x >= 0 && x < W && y >= 0 && y < H; }
  void Fill(const T& v) { data_.fill(v); }
  bool operator==(const CheckedGrid&) const = default;

 private:
  static std::size_t Index(long long x, long long y) {
    if (!InRange(x, y)) Raise(ErrSubscript);
    return static_cast<std::size_t>(y * W + x);
  }
  std::array<T, static_cast<std::size_t>(W) * H> data_{};
};

// A growing 1-based list: element 0 is present and left empty, the count is kept apart
// by the owner (MoveList / MoveCount). ReDim / ReDimPreserve set the upper bound.
template <class T>
class GrowList {
 public:
  GrowList() : data_(1) {}
  T& operator()(long long i) { return data_[Index(i)]; }
  const T& operator()(long long i) const { return data_[Index(i)]; }
  // Upper bound: the highest valid index (0 when only element 0 exists).
  long long UBound() const { return static_cast<long long>(data_.size()) - 1; }
  // ReDim List(0 To n): all elements reset.
  void ReDim(long long n) {
    if (n < 0) Raise(ErrSubscript);
    data_.assign(static_cast<std::size_t>(n) + 1, T{});
  }
  // ReDim Preserve List(0 To n): existing elements kept.
  void ReDimPreserve(long long n) {
    if (n < 0) Raise(ErrSubscript);
    data_.resize(static_cast<std::size_t>(n) + 1);
  }
  // ReDim Preserve List(0 To first + n - 1), then List(first + i) = make(i) for i in 0..n-1,
  // without clearing the new elements before they are written. first >= 1, n >= 1.
  template <class Make>
  void ReDimPreserveFill(long long first, int n, Make make) {
    if (first < 1 || n < 1) Raise(ErrSubscript);
    data_.resize(static_cast<std::size_t>(first));
    for (int i = 0; i < n; ++i) data_.push_back(make(i));
  }
  // Resets to the single empty element 0.
  void Reset() { ReDim(0); }
  bool operator==(const GrowList&) const = default;

 private:
  std::size_t Index(long long i) const {
    if (i < 0 || i >= static_cast<long long>(data_.size())) Raise(ErrSubscript);
    return static_cast<std::size_t>(i);
  }
  std::vector<T> data_;
};
