#pragma once
// C++20 coroutines. The browser build's standard library (libc++ 13) still keeps the coroutine
// types under std::experimental; the compiler's support is the same, so they are named into std
// there and everything else reads <coroutine> as on every other platform.

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::coroutine_traits;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace std
#endif
