#pragma once
// The one place that picks the coroutine library: older libc++ (the browser build's) ships it
// only as <experimental/coroutine>. Engine code names everything through engine::coro.
#if __has_include(<coroutine>)
#define SAWDUST_COROUTINE_HEADER <coroutine>
#define SAWDUST_COROUTINE_NAMESPACE std
#elif __has_include(<experimental/coroutine>)
#define SAWDUST_COROUTINE_HEADER <experimental/coroutine>
#define SAWDUST_COROUTINE_NAMESPACE std::experimental
#else
#error "no coroutine support in this standard library"
#endif

#include SAWDUST_COROUTINE_HEADER

namespace engine {
namespace coro = SAWDUST_COROUTINE_NAMESPACE;
}

#undef SAWDUST_COROUTINE_HEADER
#undef SAWDUST_COROUTINE_NAMESPACE
