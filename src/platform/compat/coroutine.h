#pragma once
// <coroutine>, or on a library that has only <experimental/coroutine> (libc++ 13, which
// clang 14 accepts) the same names brought into std, so the code spells them one way.
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
