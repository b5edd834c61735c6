#pragma once
// The one place that picks the coroutine library: older libc++ (the browser build's) ships it
// only as <experimental/coroutine>. Engine code names everything through engine::coro.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine {
namespace coro = std;
}
#elif __has_include(<experimental/coroutine>)
#include <experimental/coroutine>
namespace engine {
namespace coro = std::experimental;
}
#else
#error "no coroutine support in this standard library"
#endif
